/*
 * Answers one netmail request by working through its lines and building a reply. AnswerRequest
 * sets up the headers, sorts the lines into kinds and passes the commands to TakeCommand. Joins
 * and leaves are handed on at once, whereas PASSWORD, AREAS and RESCAN mostly leave marks in the
 * session's state. EndReply turns those marks into text after the last command, runs the rescan
 * and sends the reply. The notification to the sysop grows alongside but is sent by a separate
 * call to SendNotification.
 */
#include "areamgr/requests.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "areamgr/area_list.h"
#include "areamgr/conferences.h"
#include "areamgr/passwords.h"
#include "msgbase/records.h"
#include "netmail/stamps.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr std::string_view kSubject = "Changes in the echo-mail";
constexpr size_t kCommandWord = 20;  // a + or - word, sign included
constexpr size_t kPasswordAt = 9;    // behind "PASSWORD" and one character
constexpr size_t kRescanNameAt = 7;  // behind "RESCAN" and one character
constexpr size_t kMaxNewPassword = 80;
constexpr std::string_view kOriginStart = " * ORIGIN:";

constexpr std::string_view kInstructions[] = {
    "Instructions of use:",
    "+netname            Join a conference.",
    "-netname            Leave a conference.",
    "PASSWORD password   Change your password.",
    "AREAS               List of the areas I know",
    "RESCAN netname n    Re-scan the n last msgs. in area netname",
};

// The word that starts at position at, up to the next blank.
std::string WordAt(const std::string& line, size_t at) {
  // A position behind the end gives an empty word, where substr would throw. With no further
  // blank, find returns npos, and the resulting huge length simply takes the rest of the line.
  if (at >= line.size()) return {};
  return line.substr(at, line.find(' ', at) - at);
}

// The cap is applied after each digit, so the value stays at or below 1000009 even in between and
// a long run of digits cannot overflow. A sign is not a digit and makes the word no number.
std::optional<long> DecimalNumber(std::string_view word) {
  if (word.empty()) return std::nullopt;
  long value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min(value * 10 + (c - '0'), 100000L);  // beyond any board's count
  }
  return value;
}

// Must run before the first Reply or Notify, because StartMessage empties the message. One header
// serves both: StartMessage copies it, after which the fields that differ are overwritten for the
// notification. The reply leaves from this system's own address, the notification from the address
// the request was sent to.
void FillHeaders(AreaSession& session) {
  RunContext& run = session.run;
  const NetmailMessage& request = *session.request;
  NetmailMessage header;
  header.FromName = "Quorvane " + run.VersionText;
  header.Subject = std::string(kSubject);
  header.DateTimeText = FidoDateText(ReadClock(run.dos));
  header.ToName = request.FromName;
  header.DestinationNet = request.OriginNet;
  header.DestinationNode = request.OriginNode;
  header.OriginNet = run.bbs_config.OwnNet;
  header.OriginNode = run.bbs_config.OwnNode;
  StartMessage(session.reply.get(), header);
  if (!session.notify) return;
  header.ToName = "SysOp";
  header.DestinationNet = run.settings.NotifyNet;
  header.DestinationNode = run.settings.NotifyNode;
  header.OriginNet = request.DestinationNet;
  header.OriginNode = request.DestinationNode;
  StartMessage(session.notify.get(), header);
}

void UnknownCommand(AreaSession& session, const std::string& taken) {
  Reply(session, "Sorry, but I don't know how to " + taken);
  // Several unknown lines each get their apology, but the instructions appear once per request
  // state.
  if (session.state.InstructionsGiven) return;
  for (std::string_view line : kInstructions) Reply(session, line);
  Reply(session, "");
  session.state.InstructionsGiven = true;
}

MessageInfo ReadMessageInfo(RunContext& run) {
  Dos& dos = run.dos;
  // The code is taken only after the close, so one left by the open, the read or the close ends
  // the run.
  DropIoError(run, "an earlier step's code is not this read's");
  RecordFile file;
  dos.OpenRecords(file, kMsgInfoFile, kMessageInfoSize, OpenMode::kRead);
  MessageInfoBytes bytes{};
  bool read = file.is_open() && dos.ReadRecord(file, bytes);
  if (file.is_open()) dos.Close(file);
  // Counters that could not be read would make every skip count wrong.
  if (TakeIoError(run) != kNoError || !read) FatalError(run, "MSGINFO.BBS NOT FOUND");
  return DecodeMessageInfo(bytes);
}

// The name and the count are found by position, which relies on TakeRequestLine having made the
// blanks single. In "RESCAN ECHO 25 " the name starts at 7 and the count at 7 + 4 + 1 = 12. The
// uncut word gives that offset; a name shortened to kMaxAreaName would point into its own tail.
void RescanCommand(AreaSession& session, const std::string& taken) {
  RunContext& run = session.run;
  const std::string word = WordAt(taken, kRescanNameAt);
  const std::string netname = word.substr(0, kMaxAreaName);
  // Without an outbound directory the packet would land in the drive's root.
  if (IsNoEnter(run.settings, netname) || run.settings.OUTBOUND.empty()) {
    Reply(session, "Sorry, AUTOMATIC ReScan of \"" + netname + "\" is NOT possible");
    return;
  }
  std::optional<long> count = DecimalNumber(WordAt(taken, kRescanNameAt + word.size() + 1));
  if (!count) return;
  // The board is limited to 1000 before the cast to int, so that a very large number cannot wrap
  // round into the valid range.
  std::optional<long> board = FindBoard(session.areas, netname);
  // Boards outside 1-200 have no entry in the counters or the table.
  if (!board || !IsBoard(static_cast<int>(std::min(*board, 1000L)))) {
    Reply(session, "THE NETNAME \"" + netname + "\" IS UNKNOWN");
    return;
  }
  RequestState& state = session.state;
  // The first valid RESCAN loads the counters and creates the table; later ones in the same
  // request add to them.
  if (!state.rescan) {
    state.info = ReadMessageInfo(run);
    state.rescan = std::make_unique<RescanTable>();
  }
  // Boards count from 1 and the table from 0. A second RESCAN of the same board overwrites the
  // first.
  RescanEntry& entry = (*state.rescan)[*board - 1];
  entry.Requested = true;
  entry.AreaName = netname;
  // The export is told how many messages to pass over, not how many to send: 120 active and 25
  // wanted give 95. Asking for more than there are gives 0, which means all of them.
  entry.SkipCount = static_cast<int16_t>(std::max(0L, state.info.BoardActive[*board - 1] - *count));
}

void TakeCommand(AreaSession& session, const std::string& taken) {
  RequestState& state = session.state;
  // The line has at least one character, since TakeRequestLine appends a blank. An empty line
  // arrives as a single blank and is passed over here, as is an indented one.
  if (taken[0] == ' ') return;
  if (taken[0] == '+' || taken[0] == '-') {
    ConferenceCommand(session, WordAt(taken, 0).substr(0, kCommandWord));
  } else if (taken.starts_with("PASSWORD")) {
    // A bare PASSWORD arrives as nine characters, so position 9 is behind its end and the password
    // is empty. That is stored too and means no change; with several PASSWORD lines the last
    // accepted one counts.
    std::string password = WordAt(taken, kPasswordAt).substr(0, kMaxNewPassword);
    // The password goes into a control-file line: it must read back as one word.
    if (!password.empty() && !IsSafePassword(password))
      UnknownCommand(session, taken);
    else
      state.NewPassword = password;
  } else if (taken.starts_with("AREAS")) {
    state.AreasWanted = true;
  } else if (taken.starts_with("RESCAN")) {
    RescanCommand(session, taken);
  } else {
    UnknownCommand(session, taken);
  }
}

// Runs after all commands, so the lists show the links as the request has left them.
void EndReply(AreaSession& session) {
  RunContext& run = session.run;
  RequestState& state = session.state;
  if (!state.NewPassword.empty()) {
    Reply(session, "Your password has been changed to \"" + state.NewPassword + "\"");
    Reply(session, "");
  }
  Reply(session, "Here follows a list of the conferences to which you are currently linked:");
  Reply(session, "");
  Notify(session, "Here follows a list of the conferences to which " + session.sender +
                      " is currently linked:");
  Notify(session, "");
  for (size_t line : LinesListing(session.areas, session.sender)) {
    std::string_view name = NetNameOf(session.areas.Lines[line]);
    Reply(session, name);
    Notify(session, name);
  }
  if (state.AreasWanted) {
    // This list is not limited to the sender's links, unlike the one above.
    for (const std::string& line : session.areas.Lines) {
      std::string_view name = NetNameOf(line);
      if (BoardNumber(line) && !name.empty()) Reply(session, name);
    }
  }
  if (state.rescan) {
    // The export takes the whole table in one call, so it has to wait until the RESCAN lines have
    // all been read.
    RescanExport(run, *session.request, *state.rescan);
    Reply(session, "You are getting a RESCAN of the following:");
    for (const RescanEntry& entry : *state.rescan) {
      if (entry.Requested) Reply(session, entry.AreaName);
    }
    // RescanCommand reads the counters anew when there is no table, so dropping it here keeps old
    // marks out of a later rescan.
    state.rescan.reset();
  }
  for (std::string_view line :
       {"", "Hope to hear from you again some time.", "", "Quorvane   (at your service)", ""}) {
    Reply(session, line);
  }
  SendMessage(run, session.reply.get());
}

}  // namespace

// The blank is added before runs are shortened, so a line that already ends in one does not get
// two: "rescan  echo 25 " becomes "RESCAN ECHO 25 ".
std::string TakeRequestLine(std::string_view line) {
  std::string taken = UpperText(line) + " ";
  ReplaceAll(&taken, "  ", " ");
  return taken;
}

RequestLineKind KindOfRequestLine(std::string_view line) {
  if (!line.empty() && line[0] == '\x01') return RequestLineKind::kKludge;
  // This has to be decided before commands are matched, because a tear line starts with a minus
  // sign and would be taken as a leave.
  if (line.starts_with("---")) return RequestLineKind::kEnd;
  if (UpperText(line.substr(0, kOriginStart.size())) == kOriginStart) return RequestLineKind::kEnd;
  return RequestLineKind::kCommand;
}

// Walks the lines by the same rules as AnswerRequest and must be kept in step with it. It looks
// only at the keyword, so a RESCAN that is later refused also counts.
bool AsksForRescan(const NetmailMessage& request) {
  for (int16_t i = 0; i < request.LineCount; ++i) {
    RequestLineKind kind = KindOfRequestLine(request.Lines[i]);
    if (kind == RequestLineKind::kEnd) break;
    if (kind == RequestLineKind::kCommand &&
        TakeRequestLine(request.Lines[i]).starts_with("RESCAN")) {
      return true;
    }
  }
  return false;
}

void AnswerRequest(AreaSession& session) {
  FillHeaders(session);
  const NetmailMessage& request = *session.request;
  for (int16_t i = 0; i < request.LineCount; ++i) {
    // Editors and tossers add kludges, a tear line and an origin line around
    // what the sender wrote; none of them is a command.
    RequestLineKind kind = KindOfRequestLine(request.Lines[i]);
    if (kind == RequestLineKind::kEnd) break;
    if (kind == RequestLineKind::kKludge) continue;
    TakeCommand(session, TakeRequestLine(request.Lines[i]));
  }
  EndReply(session);
}

void SendNotification(AreaSession& session) {
  if (!session.notify) return;
  Notify(session, "");
  Notify(session, "This message was created by Quorvane " + session.run.VersionText);
  Notify(session, "");
  SendMessage(session.run, session.notify.get());
}

}  // namespace quorvane
