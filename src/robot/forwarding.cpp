/*
 * Picks the files in the forwarding directory that belong to this run, queues each for its nodes
 * and, when a template is set, writes a notice to the node. ForwardNewFiles searches and filters,
 * then calls ForwardFile for each file and node, which parses the address and has the notice
 * built. The ForwardRun passed along carries the queue, the names just moved in, the template and
 * the notice numbering, so one object must serve the whole run. Flow lines are only queued here;
 * RunFileRobot applies them afterwards and decides whether the new cut-off stands.
 */
#include "robot/forwarding.h"

#include <optional>
#include <tuple>
#include <vector>

#include "netmail/netmail_name.h"
#include "netmail/outbound.h"
#include "netmail/stamps.h"
#include "platform/dos.h"
#include "platform/dos_names.h"
#include "robot/forward_steps.h"
#include "robot/robot_names.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

// A DOS search leaves out hidden, system and directory entries unless their bits are given.
constexpr uint8_t kSearchEverything =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive | kAttrDirectory;
// Room for the longest address with its letter, such as 32767/32767H; ForwardFile cuts longer text
// before parsing it.
constexpr size_t kMaxNodeText = 12;
constexpr size_t kReportPathColumns = 30;
// The empty line and the tear line always fit behind the template.
constexpr int16_t kMaxTemplateLines = kMaxNetmailLines - 2;

// C:\FWD\NEW.ZIP gives NEW.ZIP; a path without a backslash comes back whole.
std::string BareName(std::string_view path) {
  size_t backslash = path.rfind('\\');
  return std::string(backslash == std::string_view::npos ? path : path.substr(backslash + 1));
}

// The template's lines as they stand, before $fl is put in: as many as a notice takes.
std::vector<std::string> ReadTemplateLines(RunContext& run) {
  std::vector<std::string> lines;
  TextFile file;
  run.dos.OpenText(file, run.settings.FORWARDMSG);
  std::string line;
  // The count is tested before the read, so no line beyond the limit is taken from the file.
  while (lines.size() < static_cast<size_t>(kMaxTemplateLines) && run.dos.ReadLine(file, &line))
    lines.push_back(line);
  if (file.is_open()) run.dos.Close(file);
  run.dos.DropFileError("an unreadable template still gives a notice");
  return lines;
}

}  // namespace

// Splits net/node text with an optional flavour letter in either case: 2/5c gives net 2, node 5,
// flavour C and extension CLO. An address that does not parse ends in FatalError.
ForwardNode ParseForwardNode(RunContext& run, std::string_view node_text) {
  ForwardNode node;
  std::string address(node_text);
  static constexpr struct {
    char letter;
    const char* extension;
  } kFlavours[] = {{'H', "HLO"}, {'C', "CLO"}, {'D', "DLO"}, {'N', "FLO"}};
  // Empty text gives 0, which matches no flavour, and is then refused for its missing slash.
  char last = address.empty() ? 0 : UpperText(address.substr(address.size() - 1))[0];
  node.Extension = "HLO";  // no letter: served on hold
  for (const auto& flavour : kFlavours) {
    if (last != flavour.letter) continue;
    node.Flavour = last;
    node.Extension = flavour.extension;
    address.pop_back();
    break;
  }
  size_t slash = address.find('/');
  std::string net_text = slash == std::string::npos ? "" : address.substr(0, slash);
  std::optional<int16_t> net = WholeNumber(net_text);
  // The code below reads net and number without another test, so it relies on FatalError not
  // returning. Text without a slash is reported as an empty net.
  if (slash == std::string::npos || !net) {
    FatalError(run, "THE SPECIFIED NET \"" + net_text + "\" IS INVALID");
  }
  std::string node_part = address.substr(slash + 1);
  std::optional<int16_t> number = WholeNumber(node_part);
  if (!number) FatalError(run, "THE SPECIFIED NODE \"" + node_part + "\" IS INVALID");
  node.Net = *net;
  node.Node = *number;
  return node;
}

// Compares from the year down to the second and is strict, so an equal stamp is not newer. With a
// cut-off of 12:00:03, a file of 12:00:04 passes and one of 12:00:02 does not.
bool IsNewerThan(uint32_t dos_time, const RunStamp& stamp) {
  DosDateTime t = UnpackDosTime(dos_time);
  return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second) >
         std::make_tuple(int{stamp.Year}, int{stamp.Month}, int{stamp.Day}, int{stamp.Hour},
                         int{stamp.Minute}, int{stamp.Second});
}

std::unique_ptr<NetmailMessage> BuildForwardNotice(RunContext& run, ForwardRun* state,
                                                   const ForwardNode& node,
                                                   std::string_view file_name) {
  auto notice = std::make_unique<NetmailMessage>();
  notice->FromName = run.bbs_config.SysopName.substr(0, kNetmailNameWidth);
  notice->ToName = "SysOp";
  notice->Subject = "Net file";
  notice->OriginNet = run.bbs_config.OwnNet;
  notice->OriginNode = run.bbs_config.OwnNode;
  notice->DestinationNet = node.Net;
  notice->DestinationNode = node.Node;
  notice->Attributes = KillSentBit | LocalBit;
  // The bits follow the letter only: a node without one is held but gets neither.
  if (node.Flavour == 'H') SetAttribute(&notice->Attributes, HoldBit, true);
  if (node.Flavour == 'C') SetAttribute(&notice->Attributes, CrashBit, true);
  notice->DateTimeText = FidoDateText(ReadClock(run.dos));
  NoteIoError(run);
  // Read for the first notice and kept for the rest; an empty result is kept too, so an unreadable
  // template is not tried again.
  if (!state->TemplateLines) state->TemplateLines = ReadTemplateLines(run);
  // Each line is copied, because the kept template must still hold $fl for the next file.
  for (std::string line : *state->TemplateLines) {
    ReplaceAll(&line, "$fl", file_name);
    AppendNetmailLine(notice.get(), line);
  }
  AppendNetmailLine(notice.get(), "");
  AppendNetmailLine(notice.get(), "--- Quorvane " + run.VersionText);
  return notice;
}

void ForwardFile(RunContext& run, ForwardRun* state, std::string_view node_text,
                 std::string_view file_path) {
  std::string shown(node_text.substr(0, kMaxNodeText));
  std::string path(file_path);
  state->AnythingForwarded = true;
  // Shown before the address is parsed, so if a bad one stops the run the console already names
  // the entry.
  run.dos.ConsoleLine("FORWARDING \"" + path + "\" TO \"" + shown + "\"");
  std::string padded = path;
  // Pads but never cuts: the 14 characters of C:\FWD\NEW.ZIP get 16 spaces, while a longer path
  // pushes the rest to the right.
  if (padded.size() < kReportPathColumns) padded.resize(kReportPathColumns, ' ');
  ReportLine(run, padded + " TO " + shown + ".");

  ForwardNode node = ParseForwardNode(run, shown);
  QueueFlowLine(&state->Queue, node.Net, node.Node,
                OutboundFile(run, node.Net, node.Node, node.Extension), path);
  // Without a template the file is still queued, just not announced.
  if (run.settings.FORWARDMSG.empty()) return;
  std::unique_ptr<NetmailMessage> notice = BuildForwardNotice(run, state, node, BareName(path));
  const std::string& matrix = run.settings.MATRIX;
  std::string name =
      state->NoticeNumbered ? FollowingNetmailName(run, matrix) : NextNetmailName(run, matrix);
  state->NoticeNumbered = true;
  WriteNetmail(run, name, *notice);
  DropIoError(run, "a notice that could not be written is not reported");
}

void ForwardNewFiles(RunContext& run, ForwardRun* state) {
  const Settings& s = run.settings;
  run.dos.ConsoleLine("Looking for files to forward in \"" + s.FORWARDDIR + "\"");
  state->AnythingForwarded = false;
  ReportLine(run, "I've forwarded the following:");
  const RunStamp cutoff = run.run_state.LastRunStamp;
  // Files stamped from the step the scan begins in to the step it ends in may
  // have come after the search saw the directory: the next run takes them.
  const ForwardSteps first = StepsAt(run.dos.ReadClock());
  struct Match {
    const ForwardEntry* forward;
    DirEntry entry;
  };
  // Matches are gathered first and judged later, since the step the scan ends in is known only
  // after the last search. They point into ForwardList, which must not change meanwhile. A file
  // that fits two masks is listed twice, once for each entry's nodes.
  std::vector<Match> found;
  for (const ForwardEntry& forward : s.ForwardList) {
    if (!IsBareFileMask(forward.FileSpec)) continue;  // refused by RunFileRobot
    std::vector<DirEntry> matches;
    run.dos.FindFiles(s.FORWARDDIR + "\\" + forward.FileSpec, kSearchEverything, &matches);
    for (DirEntry& entry : matches) found.push_back({&forward, std::move(entry)});
  }
  const uint32_t last_step = StepsAt(run.dos.ReadClock()).ScanStep;
  for (const Match& match : found) {
    const DirEntry& entry = match.entry;
    // A directory cannot be sent; the mailer would only log it missing.
    if ((entry.attributes & (kAttrDirectory | kAttrVolumeId)) != 0) continue;
    // Packed DOS times keep the date in the high bits, so they compare as plain numbers. For a
    // scan from 12:00:05 to 12:00:08, stamps from 12:00:04 to 12:00:08 wait.
    const bool running = entry.dos_time >= first.ScanStep && entry.dos_time <= last_step;
    // Moved files skip the stamp tests. When two runs fall in the step 12:00:00, the second has
    // the cut-off 11:59:59 and stamps its moved files 11:59:58, which would fail. The lookup is in
    // upper case, so Moved must hold its names that way.
    const bool moved = state->Moved.contains(UpperText(entry.name));
    if (!moved && (running || !IsNewerThan(entry.dos_time, cutoff))) continue;
    if (!IsPlainFileName(entry.name)) {
      run.dos.ConsoleLine("Not forwarding \"" + Printable(entry.name) +
                          "\": not a plain file name");
      continue;
    }
    std::string path = s.FORWARDDIR + "\\" + entry.name;
    for (const std::string& node_text : match.forward->Nodes) {
      // An empty node ends the list; later ones are not looked at.
      if (node_text.empty()) break;
      ForwardFile(run, state, node_text, path);
    }
  }
  if (!state->AnythingForwarded) ReportLine(run, "  <<<  NOTHING  >>>");
  // Taken from the start of the scan, not its end, so the files held back above are newer than it
  // next time. RunFileRobot puts the old cut-off back if the unit is not committed.
  run.run_state.NextCutoff = first.NextCutoff;
  run.run_state.HasNextCutoff = true;
}

}  // namespace quorvane
