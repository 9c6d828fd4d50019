#include "robot/outbound_queue.h"

#include <optional>

#include "netmail/busy_flag.h"
#include "netmail/outbound.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

// Each change is two lines: "A net node file" (append the next line) or
// "E net node file" (make the file exist; the next line is empty), then the
// line. Names and lines hold no CR or LF, and files no blank.
void WriteChange(RunContext& run, TextFile& file, const OutboundChange& change) {
  run.dos.WriteLine(file, std::string(change.AppendLine ? "A " : "E ") +
                              std::to_string(change.Net) + " " + std::to_string(change.Node) + " " +
                              change.File);
  run.dos.WriteLine(file, change.Line);
}

// The text before the first blank, taken off the front of *text.
std::string TakeWord(std::string* text) {
  const size_t blank = text->find(' ');
  std::string word = text->substr(0, blank);
  text->erase(0, blank == std::string::npos ? text->size() : blank + 1);
  return word;
}

std::optional<OutboundChange> ParseChange(std::string head, std::string line) {
  OutboundChange change;
  const std::string kind = TakeWord(&head);
  const std::optional<int16_t> net = WholeNumber(TakeWord(&head));
  const std::optional<int16_t> node = WholeNumber(TakeWord(&head));
  if ((kind != "A" && kind != "E") || !net || !node || head.empty()) return std::nullopt;
  change.Net = *net;
  change.Node = *node;
  change.File = head;
  change.AppendLine = kind == "A";
  change.Line = std::move(line);
  return change;
}

std::string Address(const OutboundChange& change) {
  return std::to_string(change.Net) + "/" + std::to_string(change.Node);
}

}  // namespace

void QueueFlowLine(OutboundQueue* queue, int16_t net, int16_t node, std::string_view file,
                   std::string_view line) {
  queue->Changes.push_back({net, node, std::string(file), true, std::string(line)});
}

void QueueFlowFile(OutboundQueue* queue, int16_t net, int16_t node, std::string_view file) {
  queue->Changes.push_back({net, node, std::string(file), false, ""});
}

void LoadPendingChanges(RunContext& run, OutboundQueue* queue) {
  NoteIoError(run);
  TextFile file;
  run.dos.OpenText(file, kPendingFile);
  std::vector<OutboundChange> pending;
  std::string head, line;
  while (run.dos.ReadLine(file, &head)) {
    if (!run.dos.ReadLine(file, &line)) line.clear();
    std::optional<OutboundChange> change = ParseChange(head, line);
    if (change) pending.push_back(std::move(*change));
  }
  if (file.is_open()) run.dos.Close(file);
  run.dos.DropFileError("no pending file: nothing was left");
  queue->Changes.insert(queue->Changes.begin(), pending.begin(), pending.end());
}

void ApplyOutboundChanges(RunContext& run, const OutboundQueue& queue) {
  std::vector<OutboundChange> left;
  std::vector<bool> done(queue.Changes.size(), false);
  for (size_t first = 0; first < queue.Changes.size(); ++first) {
    if (done[first]) continue;
    const OutboundChange& lead = queue.Changes[first];
    NodeBusyFlag flag(run, lead.Net, lead.Node);
    if (!flag.taken()) {
      // A flag that cannot be made is a write that fails: the unit goes back.
      if (flag.refused() != kNoError) run.dos.NoteRefusedWrite(flag.name(), flag.refused());
      const std::string text = NotTakenLine(flag, Address(lead), "outbound files");
      run.dos.ConsoleLine(text);
      ReportLine(run, text);
    }
    for (size_t i = first; i < queue.Changes.size(); ++i) {
      const OutboundChange& change = queue.Changes[i];
      if (done[i] || change.Net != lead.Net || change.Node != lead.Node) continue;
      done[i] = true;
      if (!flag.taken()) {
        left.push_back(change);
      } else if (change.AppendLine) {
        AppendFlowLine(run, change.File, change.Line);
      } else {
        EnsureFlowFile(run, change.File);
      }
    }
  }
  NoteIoError(run);
  if (left.empty()) {
    run.dos.platform().Erase(kPendingFile);  // none there is fine
  } else {
    TextFile file;
    run.dos.CreateText(file, kPendingFile);
    for (const OutboundChange& change : left) WriteChange(run, file, change);
    run.dos.Close(file);
  }
  run.dos.DropFileError("the pending file is best effort, like the mailer's files");
}

}  // namespace quorvane
