#include "robot/requests.h"

#include <string>
#include <vector>

#include "netmail/outbound.h"
#include "platform/dos.h"
#include "robot/outbound_queue.h"
#include "robot/robot_names.h"
#include "run/run_context.h"

namespace quorvane {

namespace {

std::string Address(const TimedFileEntry& entry) {
  return std::to_string(entry.Net) + "/" + std::to_string(entry.Node);
}

std::string Plural(const std::vector<TimedFileEntry>& list) { return list.size() > 1 ? "s" : ""; }

// A control character would split or bend a line of the mailer's files.
bool Refused(RunContext& run, const TimedFileEntry& entry) {
  if (!HasControlCharacter(entry.FileName)) return false;
  run.dos.ConsoleLine("Not queuing \"" + Printable(entry.FileName) + "\" for node " +
                      Address(entry) + ": not a file name");
  return true;
}

}  // namespace

void RequestFiles(RunContext& run, OutboundQueue* queue) {
  const std::vector<TimedFileEntry>& list = run.settings.GetFileList;
  if (list.empty()) return;
  run.dos.ConsoleLine("Making File Request" + Plural(list));
  for (const TimedFileEntry& entry : list) {
    if (Refused(run, entry)) continue;
    run.dos.ConsoleLine("Requesting \"" + entry.FileName + "\" from node " + Address(entry));
    ReportLine(run, "Requested " + entry.FileName + " from " + Address(entry));
    // Kept whole even behind a long OUTBOUND: a cut name would point elsewhere.
    std::string request_list = OutboundFile(run, entry.Net, entry.Node, "REQ");
    QueueFlowLine(queue, entry.Net, entry.Node, request_list, entry.FileName);
    // The mailer sends the request list by itself; a flow line naming it would
    // send it twice. The flow file is still made, so that the mailer calls.
    QueueFlowFile(queue, entry.Net, entry.Node, OutboundFile(run, entry.Net, entry.Node, "FLO"));
  }
}

void SendTimedFiles(RunContext& run, OutboundQueue* queue) {
  const std::vector<TimedFileEntry>& list = run.settings.SendFileList;
  if (list.empty()) return;
  run.dos.ConsoleLine("Forwarding Time Specified File" + Plural(list));
  for (const TimedFileEntry& entry : list) {
    if (Refused(run, entry)) continue;
    run.dos.ConsoleLine("Sending \"" + entry.FileName + "\" to node " + Address(entry));
    ReportLine(run, "Sent " + entry.FileName + " to " + Address(entry));
    QueueFlowLine(queue, entry.Net, entry.Node, OutboundFile(run, entry.Net, entry.Node, "FLO"),
                  entry.FileName);
  }
}

}  // namespace quorvane
