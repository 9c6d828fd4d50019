// Answering one accepted request: every command line in order, then the
// lists, the rescan and the closing lines of the reply.
#ifndef QUORVANE_AREAMGR_REQUESTS_H_
#define QUORVANE_AREAMGR_REQUESTS_H_

#include <string>
#include <string_view>

#include "areamgr/session.h"

namespace quorvane {

// A request line as the commands are matched: upper case, one blank added at
// its end, runs of blanks made single.
std::string TakeRequestLine(std::string_view line);

// What a request line is, judged as read: a kludge (it begins with the byte
// 1), the end of the commands (a tear line "---..." or an origin line
// " * Origin:" in any case), or a line to take as a command.
enum class RequestLineKind { kCommand, kKludge, kEnd };
RequestLineKind KindOfRequestLine(std::string_view line);

// Whether the request has a RESCAN line among its commands: answering it
// writes the sender's mail packet in the outbound.
bool AsksForRescan(const NetmailMessage& request);

// Builds and writes the reply to the session's request, and the notification
// text (written by the caller when a leave needs it). Ends the run through
// FatalError when a rescan finds no MSGINFO.BBS.
void AnswerRequest(AreaSession& session);

// Closes and writes the notification of the current request.
void SendNotification(AreaSession& session);

}  // namespace quorvane

#endif  // QUORVANE_AREAMGR_REQUESTS_H_
