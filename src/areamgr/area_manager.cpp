#include "areamgr/area_manager.h"

#include <algorithm>
#include <optional>
#include <span>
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
// Requests answered together in one unit: the commit and the AREAS.BBS
// write are shared by many, while the changes a unit holds in memory until
// its commit stay bounded.
constexpr size_t kRequestsPerUnit = 100;
// And the messages a unit sends, which its commit holds too: a request for
// the AREAS list of a large AREAS.BBS sends some 100 KB.
constexpr size_t kBytesPerUnit = 2 * 1024 * 1024;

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

// Reads the file into the session's request; true when it is a request to handle.
bool ReadRequest(AreaSession& session, const std::string& path) {
  RunContext& run = session.run;
  session.state = RequestState{};
  ReadNetmail(run, path, session.request.get());
  return TakeIoError(run) == kNoError && IsRequest(run, *session.request);
}

// A rescan writes the sender's packet under his busy flag, and may end the
// run when the message base is missing: such a request is a unit alone.
bool NeedsUnitOfItsOwn(const AreaSession& session) {
  const NetmailMessage& msg = *session.request;
  return !StartsWithRobotName(msg.FromName) && AsksForRescan(msg);
}

// Handles the request read by ReadRequest.
Outcome HandleRequest(AreaSession& session, const std::string& path) {
  RunContext& run = session.run;
  NetmailMessage& msg = *session.request;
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

  const bool from_robot = StartsWithRobotName(msg.FromName);
  // A rescan writes the sender's packet: only while no other program (the
  // mailer in a session with him) holds his busy flag. Otherwise the whole
  // request waits, unmarked, for the next run.
  std::optional<NodeBusyFlag> flag;
  if (!from_robot && !run.settings.OUTBOUND.empty() && AsksForRescan(msg)) {
    std::vector<std::string>& busy = session.busy_senders;
    const bool known_busy = std::find(busy.begin(), busy.end(), session.sender) != busy.end();
    if (!known_busy) flag.emplace(run, msg.OriginNet, msg.OriginNode);
    if (known_busy || !flag->taken()) {
      const std::string text = known_busy ? BusyNodeLine(session.sender, "request")
                                          : NotTakenLine(*flag, session.sender, "request");
      if (!known_busy && flag->refused() == kNoError) busy.push_back(session.sender);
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

// What the memory of the session goes back to when a unit is not stored.
struct SessionMark {
  std::vector<PasswordEntry> passwords;
  bool areas_loaded = false;
};

SessionMark MarkSession(AreaSession& session) {
  SessionMark mark{session.run.settings.PasswordList, session.areas.Loaded};
  if (mark.areas_loaded) MarkAreaList(&session.areas);
  session.held_report.clear();
  return mark;
}

void RollBackSession(AreaSession& session, const SessionMark& mark) {
  if (!mark.areas_loaded)
    session.areas = AreaList{};
  else
    RollBackAreaList(&session.areas);
  session.run.settings.PasswordList = mark.passwords;
  session.held_report.clear();
  // The numbers the unit gave are free again: the next message lists the
  // folder anew rather than go on behind them and leave a gap.
  session.run.NetmailNumbers.clear();
}

// Where a unit that was not stored failed.
struct UnitFailure {
  std::string path;
  int16_t code = 0;
};

// Writes AREAS.BBS and the control file as the unit left them and commits the
// unit; on a failure the unit is given up. AREAS.BBS is saved by the unit
// that reads it and by every unit that changes it.
std::optional<UnitFailure> StoreUnit(AreaSession& session, const SessionMark& mark) {
  RunContext& run = session.run;
  const AreaList& areas = session.areas;
  const bool save_areas = areas.Loaded && (!mark.areas_loaded || !areas.undo.empty() ||
                                           areas.Lines.size() != areas.marked_size);
  if (save_areas) SaveAreaList(run, areas);
  if (!SamePasswords(run.settings.PasswordList, mark.passwords)) RewritePasswordLines(run);
  std::optional<UnitFailure> failure;
  if (!run.dos.refused_write().empty()) {
    failure = UnitFailure{run.dos.refused_write(), run.dos.refused_code()};
    run.dos.AbandonUnit();
  } else {
    UnitFailure commit;
    if (!run.dos.CommitUnit(&commit.path, &commit.code)) failure = commit;
  }
  DropIoError(run, "what failed in the unit is named by the caller; the next unit starts clean");
  return failure;
}

void SayFailure(RunContext& run, const UnitFailure& failure, std::string_view what) {
  std::string line = "COULD NOT WRITE " + failure.path + " (ERROR " + std::to_string(failure.code) +
                     "): " + std::string(what);
  run.dos.ConsoleLine(line);
  ReportLine(run, line);
}

void WriteHeldReport(AreaSession& session) {
  for (const std::string& line : session.held_report) ReportLine(session.run, line);
  session.held_report.clear();
}

// One file as one unit: the reply, the notices, the received mark, the
// rescan packet, AREAS.BBS and the control file's passwords reach the disk
// together, so no node is told of a change that was not stored. A unit that
// cannot be written leaves the request as it was, for the next run, and
// names the file.
Outcome HandleFileAsUnit(AreaSession& session, const std::string& path) {
  RunContext& run = session.run;
  const SessionMark mark = MarkSession(session);
  run.dos.BeginUnit("the area manager's request " + path);
  run.dos.ClearRefusedWrite();
  Outcome outcome = Outcome::kGoOn;
  try {
    if (ReadRequest(session, path)) outcome = HandleRequest(session, path);
  } catch (const FatalStop&) {
    run.dos.AbandonUnit();  // the requests before this one are stored already
    throw;
  }
  if (outcome == Outcome::kStop) {
    run.dos.AbandonUnit();
    return outcome;
  }
  if (std::optional<UnitFailure> failure = StoreUnit(session, mark)) {
    SayFailure(run, *failure, path + " IS LEFT FOR THE NEXT RUN");
    RollBackSession(session, mark);  // the report tells no leave that was not stored
  }
  WriteHeldReport(session);
  return outcome;
}

Outcome HandleOneByOne(AreaSession& session, std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    if (HandleFileAsUnit(session, path) == Outcome::kStop) return Outcome::kStop;
  }
  return Outcome::kGoOn;
}

// The bytes of the messages the session has sent: a unit holds them until its commit.
size_t SentBytes(const AreaSession& session) {
  return session.reply->sent_bytes + (session.notify ? session.notify->sent_bytes : 0);
}

Outcome HandleBatch(AreaSession& session, std::span<const std::string> paths);

// A batch of requests as one unit: one commit and at most one AREAS.BBS and
// control-file write for all of them, where each request alone costs its
// own. All or nothing, as one request. The unit ends early, after the request
// that brings its messages to kBytesPerUnit; *taken says how many requests it
// took. A unit that cannot be stored whole is given up and its requests are
// done again in smaller units, so that in the end each request is answered
// or left as if it had come alone.
Outcome HandleBatchUnit(AreaSession& session, std::span<const std::string> paths, size_t* taken) {
  *taken = paths.size();
  if (paths.size() <= 1) return HandleOneByOne(session, paths);
  RunContext& run = session.run;
  const SessionMark mark = MarkSession(session);
  const size_t bytes_before = SentBytes(session);
  run.dos.BeginUnit("the area manager's requests from " + paths.front());
  run.dos.ClearRefusedWrite();
  enum class Ended { kWhole, kStopped, kRefused, kFatal };
  Ended ended = Ended::kWhole;
  size_t at = 0;
  try {
    for (; at < paths.size(); ++at) {
      if (!ReadRequest(session, paths[at])) continue;
      if (HandleRequest(session, paths[at]) == Outcome::kStop) {
        ended = Ended::kStopped;
        break;
      }
      if (!run.dos.refused_write().empty()) {
        ended = Ended::kRefused;
        break;
      }
      if (SentBytes(session) - bytes_before >= kBytesPerUnit) {
        *taken = at + 1;
        break;
      }
    }
  } catch (const FatalStop&) {
    ended = Ended::kFatal;  // done again one by one, it comes back where it belongs
  }
  const std::span<const std::string> mine = paths.first(*taken);
  if (ended == Ended::kWhole) {
    std::optional<UnitFailure> failure = StoreUnit(session, mark);
    if (!failure) {
      WriteHeldReport(session);
      return Outcome::kGoOn;
    }
    SayFailure(run, *failure,
               "THE " + std::to_string(mine.size()) + " REQUESTS ARE ANSWERED ONE BY ONE");
  } else {
    run.dos.AbandonUnit();
    DropIoError(run, "the batch is done again in smaller units");
  }
  RollBackSession(session, mark);
  switch (ended) {
    case Ended::kStopped:
      // AREAS.BBS did not open at the first accepted request, and that was
      // said: the requests before it (only marked) are done again, then the run ends.
      HandleBatch(session, paths.first(at));
      return Outcome::kStop;
    case Ended::kRefused:  // the request that could not be written is left alone
      if (HandleBatch(session, paths.first(at)) == Outcome::kStop) return Outcome::kStop;
      if (HandleFileAsUnit(session, paths[at]) == Outcome::kStop) return Outcome::kStop;
      return HandleBatch(session, paths.subspan(at + 1));
    default:
      return HandleOneByOne(session, mine);
  }
}

// The requests in as few units as HandleBatchUnit makes of them.
Outcome HandleBatch(AreaSession& session, std::span<const std::string> paths) {
  while (!paths.empty()) {
    size_t taken = 0;
    if (HandleBatchUnit(session, paths, &taken) == Outcome::kStop) return Outcome::kStop;
    paths = paths.subspan(taken);
  }
  return Outcome::kGoOn;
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
  std::vector<std::string> batch;
  for (const DirEntry& entry : entries) {
    if ((entry.attributes & (kAttrDirectory | kAttrVolumeId)) != 0) continue;
    const std::string path = matrix + "\\" + entry.name;
    // Read once before its unit to see whether it is a request and which kind.
    if (!ReadRequest(session, path)) continue;
    if (NeedsUnitOfItsOwn(session)) {
      if (HandleBatch(session, batch) == Outcome::kStop) return;
      batch.clear();
      if (HandleFileAsUnit(session, path) == Outcome::kStop) return;
      continue;
    }
    batch.push_back(path);
    if (batch.size() < kRequestsPerUnit) continue;
    if (HandleBatch(session, batch) == Outcome::kStop) return;
    batch.clear();
  }
  HandleBatch(session, batch);
}

}  // namespace quorvane
