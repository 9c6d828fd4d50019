// The robot's changes to the nodes' outbound files, held until the run has
// found them all, then made node by node under each node's busy flag. A node
// whose flag another program keeps (the mailer in a session with it) keeps
// its changes in QUORVANE.PND for the next robot run, so they are neither
// lost nor made twice.
#ifndef QUORVANE_ROBOT_OUTBOUND_QUEUE_H_
#define QUORVANE_ROBOT_OUTBOUND_QUEUE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct RunContext;

inline constexpr char kPendingFile[] = "QUORVANE.PND";

struct OutboundChange {
  int16_t Net = 0;
  int16_t Node = 0;
  std::string File;        // OUTBOUND\NNNNnnnn.EXT
  bool AppendLine = true;  // false: only make the file exist
  std::string Line;
};

struct OutboundQueue {
  std::vector<OutboundChange> Changes;  // in the order they were found
};

void QueueFlowLine(OutboundQueue* queue, int16_t net, int16_t node, std::string_view file,
                   std::string_view line);
void QueueFlowFile(OutboundQueue* queue, int16_t net, int16_t node, std::string_view file);

// Puts the changes a previous run left in QUORVANE.PND at the front.
void LoadPendingChanges(RunContext& run, OutboundQueue* queue);

// Makes every node's changes, in their order, while holding its busy flag; a
// node whose flag stays held gets a console and report line, and its changes
// go into QUORVANE.PND (which is erased when nothing is left).
void ApplyOutboundChanges(RunContext& run, const OutboundQueue& queue);

}  // namespace quorvane

#endif  // QUORVANE_ROBOT_OUTBOUND_QUEUE_H_
