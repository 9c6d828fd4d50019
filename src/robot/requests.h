// The day's file requests (GETFILE) and timed sends (SENDFILE): lines in the
// node's normal flow file and request list; the mailer does the transfer.
#ifndef QUORVANE_ROBOT_REQUESTS_H_
#define QUORVANE_ROBOT_REQUESTS_H_

namespace quorvane {

struct RunContext;
struct OutboundQueue;

// Each GETFILE entry kept for today: the name goes into the node's REQ file,
// and the REQ file's full name into its FLO file. Nothing at all when none.
void RequestFiles(RunContext& run, OutboundQueue* queue);

// Each SENDFILE entry kept for today: its path goes into the node's FLO file,
// whether the file exists or not. Nothing at all when none.
void SendTimedFiles(RunContext& run, OutboundQueue* queue);

}  // namespace quorvane

#endif  // QUORVANE_ROBOT_REQUESTS_H_
