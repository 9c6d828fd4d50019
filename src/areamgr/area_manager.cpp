#include "areamgr/area_manager.h"

#include <optional>
#include <string>
#include <vector>

#include "areamgr/hub_messages.h"
#include "areamgr/node_text.h"
#include "areamgr/passwords.h"
#include "areamgr/requests.h"
#include "areamgr/session.h"
#include "netmail/busy_flag.h"
#include "netmail/stamps.h"
#include "run/run_context.h"
#include "util/coding.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr std::string_view kRobotName = "QUORVANE";
constexpr size_t kMaxSenderText = 12;
constexpr uint64_t kAttributesOffset = 186;  // in a netmail file's header

bool StartsWithRobotName(std::string_view name) {
  return UpperText(name.substr(0, kRobotName.size())) == kRobotName;
}

// Writes the received bit back so that the request is never handled twice.
// When the message cannot be written whole (its text grew past the format's
// limit with its line ends, say), the bit is set in the stored header alone.
void MarkReceived(RunContext& run, const std::string& path, NetmailMessage* msg) {
  SetAttribute(&msg->Attributes, NetReceivedBit, true);
  WriteNetmail(run, path, *msg);
  if (TakeIoError(run) == kNoError) return;
  RecordFile file;
  run.dos.OpenRecords(file, path, 1, OpenMode::kReadWrite);
  if (file.is_open()) {
    uint8_t word[2];
    EncodeU16(word, msg->Attributes);
    run.dos.Seek(file, kAttributesOffset);
    run.dos.WriteRecord(file, std::span<const uint8_t>(word, 1));
    run.dos.WriteRecord(file, std::span<const uint8_t>(word + 1, 1));
    run.dos.Close(file);
  }
  DropIoError(run, "a bit that cannot be set is not reported");
}

enum class Outcome { kGoOn, kStop };

Outcome HandleFile(AreaSession& session, const std::string& path) {
  RunContext& run = session.run;
  NetmailMessage& msg = *session.request;
  session.state = RequestState{};
  ReadNetmail(run, path, &msg);
  if (TakeIoError(run) != kNoError || !IsRequest(run, msg)) return Outcome::kGoOn;

  session.sender = NodeText(msg.OriginNet, msg.OriginNode).substr(0, kMaxSenderText);
  std::vector<PasswordEntry>& table = run.settings.PasswordList;
  if (!PasswordMatches(table, session.sender, msg.Subject)) {
    MarkReceived(run, path, &msg);
    return Outcome::kGoOn;
  }
  if (!session.areas.Loaded) {
    run.dos.ConsoleLine("Found a message : Reading AREAS.BBS");
    if (!LoadAreaList(run, &session.areas)) {
      run.dos.ConsoleLine("THE FILE AREAS.BBS COULD NOT BE OPENED --- EXITING");
      return Outcome::kStop;
    }
  }
  MarkAreaList(&session.areas);  // what a fatal stop in this request goes back to

  const bool from_robot = StartsWithRobotName(msg.FromName);
  // A rescan writes the sender's packet: only while no other program (the
  // mailer in a session with him) holds his busy flag. Otherwise the whole
  // request waits, unmarked, for the next run.
  std::optional<NodeBusyFlag> flag;
  if (!from_robot && !run.settings.OUTBOUND.empty() && AsksForRescan(msg)) {
    flag.emplace(run, msg.OriginNet, msg.OriginNode);
    if (!flag->taken()) {
      const std::string text =
          "Node " + session.sender + " is busy: its request is left for the next run";
      run.dos.ConsoleLine(text);
      ReportLine(run, text);
      return Outcome::kGoOn;
    }
  }
  if (from_robot)
    HubMessage(session);
  else
    AnswerRequest(session);

  if (!session.state.NewPassword.empty()) {
    for (PasswordEntry& entry : table) {
      if (entry.Node != session.sender) continue;
      entry.Password = session.state.NewPassword;
      session.PasswordsChanged = true;
      break;
    }
  }
  if (session.notify && session.state.NotifyNeeded) SendNotification(session);
  MarkReceived(run, path, &msg);
  return Outcome::kGoOn;
}

bool SamePasswords(const std::vector<PasswordEntry>& a, const std::vector<PasswordEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].Node != b[i].Node || a[i].Password != b[i].Password) return false;
  }
  return true;
}

// One file as one unit: the reply, the notices, the received mark, the
// rescan packet, AREAS.BBS and the control file's passwords reach the disk
// together, so no node is told of a change that was not stored. A unit that
// cannot be written leaves the request as it was, for the next run, and
// names the file.
Outcome HandleFileAsUnit(AreaSession& session, const std::string& path) {
  RunContext& run = session.run;
  std::vector<PasswordEntry>& table = run.settings.PasswordList;
  const std::vector<PasswordEntry> passwords_before = table;
  const bool was_loaded = session.areas.Loaded;
  if (was_loaded) MarkAreaList(&session.areas);
  run.dos.BeginUnit("the area manager's request " + path);
  run.dos.ClearRefusedWrite();
  Outcome outcome;
  try {
    outcome = HandleFile(session, path);
  } catch (const FatalStop&) {
    run.dos.AbandonUnit();  // the requests before this one are stored already
    throw;
  }
  if (outcome == Outcome::kStop) {
    run.dos.AbandonUnit();
    return outcome;
  }
  const AreaList& areas = session.areas;
  bool passwords_changed = !SamePasswords(table, passwords_before);
  // Saved with the first request that reads it, and with every request that changes it.
  bool save_areas = areas.Loaded &&
                    (!was_loaded || !areas.undo.empty() || areas.Lines.size() != areas.marked_size);
  if (save_areas) SaveAreaList(run, session.areas);
  if (passwords_changed) RewritePasswordLines(run);
  bool stored = false;
  if (run.dos.refused_write().empty()) {
    stored = CommitUnit(run);
  } else {
    std::string line = "COULD NOT WRITE " + run.dos.refused_write() + " (ERROR " +
                       std::to_string(run.dos.refused_code()) + "): " + path +
                       " IS LEFT FOR THE NEXT RUN";
    run.dos.AbandonUnit();
    run.dos.ConsoleLine(line);
    ReportLine(run, line);
  }
  DropIoError(run, "what failed in the unit is named above; the next request starts clean");
  if (!stored) {
    if (!was_loaded)
      session.areas = AreaList{};
    else if (session.areas.Loaded)
      RollBackAreaList(&session.areas);
    table = passwords_before;
  }
  return outcome;
}

}  // namespace

bool IsRequest(const RunContext& run, const NetmailMessage& msg) {
  return StartsWithRobotName(msg.ToName) && (msg.Attributes & NetReceivedBit) == 0 &&
         msg.DestinationNode == run.bbs_config.OwnNode &&
         msg.DestinationNet == run.bbs_config.OwnNet;
}

void RunAreaManager(RunContext& run) {
  const std::string& matrix = run.settings.MATRIX;
  run.dos.ConsoleLine("Scanning \"" + UpperText(matrix) + "\" for messages to Quorvane");
  AreaSession session(run);
  std::vector<DirEntry> entries;
  run.dos.FindFiles(matrix + "\\*.MSG", kAttrAnyFile, &entries);  // none found: nothing to do
  for (const DirEntry& entry : entries) {
    if ((entry.attributes & (kAttrDirectory | kAttrVolumeId)) != 0) continue;
    if (HandleFileAsUnit(session, matrix + "\\" + entry.name) == Outcome::kStop) return;
  }
}

}  // namespace quorvane
