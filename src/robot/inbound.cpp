#include "robot/inbound.h"

#include <cstdint>
#include <vector>

#include "netmail/outbound.h"
#include "platform/dos.h"
#include "platform/dos_names.h"
#include "robot/file_copy.h"
#include "robot/robot_names.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr uint8_t kSearchEverything =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive | kAttrDirectory;
constexpr int16_t kCatalogueNameColumns = 13;

bool IsListed(RunContext& run, const std::string& catalogue, std::string_view name) {
  NoteIoError(run);  // an older code must not read as this file's failure
  TextFile file;
  run.dos.OpenText(file, catalogue);
  bool listed = false;
  std::string line;
  while (!listed && run.dos.ReadLine(file, &line)) listed = CatalogueLineLists(line, name);
  if (file.is_open()) run.dos.Close(file);
  run.dos.DropFileError("a missing catalogue is simply one that lists nothing");
  return listed;
}

void Adopt(RunContext& run, std::string_view name) {
  const Settings& s = run.settings;
  std::string catalogue = s.FORWARDDIR + "\\FILES.BBS";
  if (IsListed(run, catalogue, name)) return;
  AppendFlowLine(run, catalogue, AdoptedCatalogueLine(name, s.FORWARDADOPT));
}

std::string MoveLine(const Settings& s, std::string_view name, std::string_view verb) {
  return std::string(name) + std::string(verb) + s.INBOUND + " to " + s.FORWARDDIR;
}

// True when the file now lives at target. The source is erased only after a
// complete copy; a rename either happens whole or leaves the file in place.
bool MoveFile(RunContext& run, std::string_view name, const std::string& source,
              const std::string& target) {
  Platform& platform = run.dos.platform();
  if (platform.Rename(source, target) == kNoError) return true;
  switch (CopyFile(run, source, target)) {
    case CopyOk:
      platform.Erase(source);  // a failed erase leaves a copy behind, never a loss
      return true;
    case TargetNotCreated:
    case WriteFailed:
      // The forwarding directory cannot take files: the rest of the run cannot work.
      ReportLine(run, MoveLine(run.settings, name, " could not be moved from "));
      FatalError(run, "THE FILE \"" + target + "\" COULD NOT BE WRITTEN");
    case SourceNotOpened:
    case ReadFailed:
      break;
  }
  return false;
}

void MoveMatch(RunContext& run, const DirEntry& entry, uint32_t stamp,
               std::set<std::string>* moved) {
  const Settings& s = run.settings;
  if ((entry.attributes & (kAttrDirectory | kAttrVolumeId)) != 0) return;
  if (!IsPlainFileName(entry.name)) {
    run.dos.ConsoleLine("Not moving \"" + Printable(entry.name) + "\": not a plain file name");
    return;
  }
  std::string source = s.INBOUND + "\\" + entry.name;
  std::string target = s.FORWARDDIR + "\\" + entry.name;
  // The move, its new date and its catalogue line are one unit.
  run.dos.BeginUnit("moving " + source);
  bool done = false;
  try {
    done = MoveFile(run, entry.name, source, target);
  } catch (const FatalStop&) {
    run.dos.AbandonUnit();
    throw;
  }
  if (done) {
    run.dos.platform().SetFileTime(target, stamp);  // not reported
    if (s.ForwardAdoptGiven) Adopt(run, entry.name);
  }
  std::string failed;
  int16_t code = kNoError;
  if (!done) {
    run.dos.AbandonUnit();
  } else if (!run.dos.CommitUnit(&failed, &code)) {
    // As when the copy itself fails: the rest of the run cannot work.
    ReportLine(run, MoveLine(s, entry.name, " could not be moved from "));
    FatalError(run, "THE FILE \"" + failed + "\" COULD NOT BE WRITTEN");
  }
  std::string line = MoveLine(s, entry.name, done ? " moved from " : " could not be moved from ");
  ReportLine(run, line);
  run.dos.ConsoleLine(line);
  if (done) moved->insert(UpperText(entry.name));
}

}  // namespace

std::string AdoptedCatalogueLine(std::string_view name, std::string_view description) {
  int16_t blanks = static_cast<int16_t>(kCatalogueNameColumns - static_cast<int16_t>(name.size()));
  return std::string(name) + RepeatChar(blanks < 1 ? 1 : blanks, ' ') + std::string(description);
}

bool CatalogueLineLists(std::string_view line, std::string_view name) {
  if (line.size() < name.size()) return false;
  return UpperText(line.substr(0, name.size())) == UpperText(name);
}

void MoveInboundFiles(RunContext& run, uint32_t stamp, std::set<std::string>* moved) {
  const Settings& s = run.settings;
  run.dos.ConsoleLine("Scanning \"" + s.INBOUND + "\" for files to move to \"" + s.FORWARDDIR +
                      "\"");
  if (UpperText(s.INBOUND) == UpperText(s.FORWARDDIR)) {
    // Moving a file onto itself would restamp and forward it again on every run.
    run.dos.ConsoleLine("Nothing moved: the inbound directory is the forwarding directory");
    return;
  }
  for (const ForwardEntry& forward : s.ForwardList) {
    if (!IsBareFileMask(forward.FileSpec)) continue;  // refused by RunFileRobot
    std::vector<DirEntry> matches;
    run.dos.FindFiles(s.INBOUND + "\\" + forward.FileSpec, kSearchEverything, &matches);
    for (const DirEntry& entry : matches) MoveMatch(run, entry, stamp, moved);
  }
}

}  // namespace quorvane
