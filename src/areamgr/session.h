// What one area maintenance run works on: the area list, the request in
// memory with its sender, the reply and notification being built, and the
// state of the current request.
#ifndef QUORVANE_AREAMGR_SESSION_H_
#define QUORVANE_AREAMGR_SESSION_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "areamgr/area_list.h"
#include "msgbase/rescan.h"
#include "netmail/netmail.h"

namespace quorvane {

struct RunContext;

// A message that goes on in a further message with the same header when the
// next line would not fit (300 lines, or 8191 bytes of text with line ends),
// so a long reply is split instead of cut or refused by WriteNetmail. The
// full parts wait for SendMessage: a message that is never sent (a notice no
// leave asked for, a request stopped by a fatal error) leaves nothing behind.
struct OutgoingMessage {
  NetmailMessage msg;
  size_t text_bytes = 0;
  std::vector<NetmailMessage> full_parts;
  std::vector<size_t> part_bytes;  // the text bytes of each full part
  size_t sent_bytes = 0;           // of every part sent since it was made, headers included
};

// Clears the message and takes header's fields; its lines are not taken.
void StartMessage(OutgoingMessage* out, const NetmailMessage& header);
void AddLine(OutgoingMessage* out, std::string_view line);
// Sets KillSentBit and LocalBit and writes every part, in order, under the next free
// numbers of MATRIX.
void SendMessage(RunContext& run, OutgoingMessage* out);

// Writes msg under the next free number of MATRIX; failures stay pending.
void WriteNewNetmail(RunContext& run, const NetmailMessage& msg);

struct RequestState {
  std::string NewPassword;  // 80
  bool AreasWanted = false;
  bool InstructionsGiven = false;
  bool NotifyNeeded = false;
  std::unique_ptr<RescanTable> rescan;  // made at the first accepted RESCAN
  MessageInfo info;                     // read with it
};

struct AreaSession {
  explicit AreaSession(RunContext& run_in);
  bool NotifyConfigured() const;

  RunContext& run;
  AreaList areas;
  std::unique_ptr<NetmailMessage> request;
  std::string sender;  // NodeText of the request's origin
  std::unique_ptr<OutgoingMessage> reply;
  std::unique_ptr<OutgoingMessage> notify;  // only when a NOTIFY node is configured
  RequestState state;
  // Report lines of the requests of the current unit, written when it is
  // stored: a unit given up (and perhaps done again) reports nothing.
  std::vector<std::string> held_report;
  // Senders whose busy flag the mailer kept through a whole wait: their
  // later rescan requests of this run wait for the next one at once.
  std::vector<std::string> busy_senders;
};

// A line for the sender's reply; one for the notice, when a NOTIFY node is configured.
void Reply(AreaSession& session, std::string_view line);
void Notify(AreaSession& session, std::string_view line);
// A line for the run's report, held until the request's unit is stored.
void ReportLater(AreaSession& session, std::string line);

}  // namespace quorvane

#endif  // QUORVANE_AREAMGR_SESSION_H_
