// Queuing the new files of the forwarding directory for the nodes of their
// FORWARD entries, with a netmail notice to each receiving SysOp.
#ifndef QUORVANE_ROBOT_FORWARDING_H_
#define QUORVANE_ROBOT_FORWARDING_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "netmail/netmail.h"
#include "robot/outbound_queue.h"
#include "run/run_state.h"

namespace quorvane {

struct RunContext;

// What one robot run remembers while it forwards.
struct ForwardRun {
  bool AnythingForwarded = false;
  // Names (upper case) this run moved in from the inbound: forwarded now,
  // whatever their stamp.
  std::set<std::string> Moved;
  // The flow lines found, made by the robot run once all are known.
  OutboundQueue Queue;
  // The notice template's lines, read at the first notice of the run.
  std::optional<std::vector<std::string>> TemplateLines;
  // A notice has been numbered: the later ones follow it in one count.
  bool NoticeNumbered = false;
};

// A FORWARD node text taken apart: 2/5C is net 2, node 5, crash.
struct ForwardNode {
  int16_t Net = 0;
  int16_t Node = 0;
  char Flavour = 0;       // H, C, D, N, or 0 when the text has no letter
  std::string Extension;  // HLO, CLO, DLO, FLO; HLO without a letter
};

// Splits off the flavour letter and reads net and node; a part that is no
// number ends the run with the NET or NODE message.
ForwardNode ParseForwardNode(RunContext& run, std::string_view node_text);

// True when the DOS time is later than the stamp, field by field from the year.
bool IsNewerThan(uint32_t dos_time, const RunStamp& stamp);

// The notice for one file to one node; the template is read at the run's
// first notice and kept in state.
std::unique_ptr<NetmailMessage> BuildForwardNotice(RunContext& run, ForwardRun* state,
                                                   const ForwardNode& node,
                                                   std::string_view file_name);

// Queues file_path (FORWARDDIR\NAME) for one node text in state's queue, shows
// and reports it, and writes the notice when FORWARDMSG is set.
void ForwardFile(RunContext& run, ForwardRun* state, std::string_view node_text,
                 std::string_view file_path);

// The forwarding scan of a robot run: every file that a FORWARD entry names,
// newer than LastRunStamp and not stamped in the 2-second steps the scan ran
// in, or moved in by this run, goes to each of its nodes. Leaves the next
// run's cut-off in the run state: the last second before the scan's step.
void ForwardNewFiles(RunContext& run, ForwardRun* state);

}  // namespace quorvane

#endif  // QUORVANE_ROBOT_FORWARDING_H_
