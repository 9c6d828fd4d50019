#include "areamgr/hub_messages.h"

#include <optional>
#include <string>

#include "areamgr/area_list.h"
#include "areamgr/conferences.h"
#include "areamgr/node_text.h"
#include "areamgr/passwords.h"
#include "netmail/stamps.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr std::string_view kRequestOrder = "\x01QVREQ";
constexpr std::string_view kLinkedOrder = "\x01QVLINK";
constexpr std::string_view kFailedOrder = "\x01QVFAIL";
// The control byte, five letters and the colon make 7. The answers have six letters and a blank
// behind the colon, which makes 9.
constexpr size_t kRequestNameAt = 7;  // behind ^AQVREQ:
constexpr size_t kAnswerNameAt = 9;   // behind ^AQVLINK: and ^AQVFAIL:
// The label "^AQVPATH:" alone has 8 characters; a blank and at least one more bring it to 10.
constexpr size_t kShortestPath = 10;  // a path line that still holds an address

// The path line split at its last blank: the next hop and the rest.
struct PathLine {
  std::string rest;
  std::string last;  // empty when the line has no blank
};

PathLine SplitPath(const std::string& path) {
  size_t blank = path.rfind(' ');
  if (blank == std::string::npos) return {path, ""};
  return {path.substr(0, blank), path.substr(blank + 1)};
}

// The text from position at on; empty when the text is shorter.
std::string From(const std::string& text, size_t at) {
  // substr throws when at lies beyond the end, which an order cut off after its prefix would
  // cause.
  return at < text.size() ? text.substr(at) : std::string();
}

// number is 1-based. A message with too few lines yields an empty order, which matches no prefix
// in HubMessage and is ignored.
std::string LineOf(const NetmailMessage& msg, int16_t number) {
  return msg.LineCount >= number ? msg.Lines[number - 1] : std::string();
}

void AddControlLines(NetmailMessage* msg, std::string_view order, std::string_view path) {
  AppendNetmailLine(msg, order);
  AppendNetmailLine(msg, path);
  AppendNetmailLine(msg, "");
}

// Sends msg to address from this system (own); a malformed address sends nothing.
void SendTo(RunContext& run, NetmailMessage* msg, std::string_view address,
            const NodeAddress& own) {
  std::optional<NodeAddress> to = ParseNodeText(address);
  if (!to) return;
  msg->DestinationNet = to->Net;
  msg->DestinationNode = to->Node;
  msg->OriginNet = own.Net;
  msg->OriginNode = own.Node;
  WriteNewNetmail(run, *msg);
}

void HandleRequestOrder(AreaSession& session, const std::string& order, const std::string& path,
                        const NodeAddress& own) {
  RunContext& run = session.run;
  // Cut before the check, so an overlong name is shortened instead of refused.
  std::string name = UpperText(From(order, kRequestNameAt)).substr(0, kMaxAreaName);
  if (!IsSafeAreaName(name)) return;
  PathLine hops = SplitPath(path);
  std::unique_ptr<NetmailMessage> answer = HubHeader(run, name);
  size_t line = FindArea(session.areas, name);
  // An order is no way around NOENTER: such a conference is refused as not found.
  if (line != 0 && IsNoEnter(run.settings, name)) {
    // The answer carries the path without the hop it is sent to: for "2/9 2/1" it goes to 2/1 with
    // just "2/9" left. HubHeader filled in the hub's password, so Subject is replaced by the one
    // for that link.
    AddControlLines(answer.get(), "\x01QVFAIL: " + From(order, kRequestNameAt), hops.rest);
    answer->Subject = LinkPassword(run.settings.PasswordList, hops.last);
    SendTo(run, answer.get(), hops.last, own);
  } else if (line != 0) {
    JoinNode(session, line, name, JoinNotice::kQuiet);
    AddControlLines(answer.get(), "\x01QVLINK: " + name, hops.rest);
    answer->Subject = LinkPassword(run.settings.PasswordList, hops.last);
    SendTo(run, answer.get(), hops.last, own);
  } else if (run.settings.HubNet != 0) {
    // Going up, the path grows: at 3/10, "2/9 2/1" becomes "2/9 2/1 3/10", so the hub's answer
    // comes here first. Subject keeps the hub password from HubHeader.
    AddControlLines(answer.get(), "\x01QVREQ:" + name, path + " " + NodeText(own.Net, own.Node));
    SendTo(run, answer.get(), NodeText(run.settings.HubNet, run.settings.HubNode), own);
  } else {
    AddControlLines(answer.get(), "\x01QVFAIL: " + From(order, kRequestNameAt), hops.rest);
    answer->Subject = LinkPassword(run.settings.PasswordList, hops.last);
    SendTo(run, answer.get(), hops.last, own);
  }
}

enum class Answer { kLinked, kFailed };

void TellSysop(RunContext& run, std::string_view name, Answer answer) {
  std::unique_ptr<NetmailMessage> note = HubHeader(run, name);
  // The note has its own wording and goes to the local SysOp, so the standard text and the hub
  // password from HubHeader are removed first.
  for (std::string& line : note->Lines) line.clear();
  note->LineCount = 0;
  note->ToName = "SysOp";
  note->Subject.clear();
  const std::string quoted = "\"" + std::string(name) + "\"";
  AppendNetmailLine(note.get(), "Dear SysOp");
  AppendNetmailLine(note.get(), "");
  if (answer == Answer::kLinked) {
    AppendNetmailLine(note.get(), "You have now been linked to the conference " + quoted);
    AppendNetmailLine(note.get(), "as requested.");
  } else {
    AppendNetmailLine(note.get(), "Your request for " + quoted);
    AppendNetmailLine(note.get(),
                      "has failed. You may want to contact your boss/hub, to make him find");
    AppendNetmailLine(note.get(), "it for you manually.");
  }
  AppendNetmailLine(note.get(), "");
  WriteNewNetmail(run, *note);
}

void HandleAnswer(AreaSession& session, const std::string& order, const std::string& path,
                  const NodeAddress& own, Answer kind) {
  RunContext& run = session.run;
  // Answers come back from the hub that the order went to; from anyone else
  // they would link nodes or add conferences nobody asked for.
  if (run.settings.HubNet == 0 ||
      session.sender != NodeText(run.settings.HubNet, run.settings.HubNode)) {
    return;
  }
  std::string name = From(order, kAnswerNameAt).substr(0, kMaxAreaName);
  // The name may go into AREAS.BBS: a blank or a control character there
  // would add entries or break the line.
  if (!IsSafeAreaName(name)) return;
  PathLine hops = SplitPath(path);
  if (kind == Answer::kLinked) {
    if (size_t line = FindArea(session.areas, name); line != 0) {
      JoinNode(session, line, name, JoinNotice::kQuiet);
    } else {
      // With the hub at 3/10 and a path ending in 2/9, the new line reads "P NEWECHO 3/10 2/9".
      // The second node is left out when the path names no valid address.
      std::string added = "P " + name + " " + session.sender;
      if (ParseNodeText(hops.last)) added += " " + hops.last;
      AddAreaLine(&session.areas, std::move(added));
    }
  }
  // The path length shows whether anyone is still waiting. "^AQVPATH: 2/9" has 12 characters, so
  // the answer goes on to 2/9; there the bare label of 8 arrives, which means that system made the
  // request and its own SysOp is told.
  if (path.size() < kShortestPath) {
    TellSysop(run, name, kind);
    return;
  }
  std::unique_ptr<NetmailMessage> answer = HubHeader(run, name);
  AddControlLines(answer.get(), order, hops.rest);
  SendTo(run, answer.get(), hops.last, own);
}

}  // namespace

// Origin and destination are left to the caller. The text must stay at exactly five lines, since
// HubMessage finds the control lines by number, and so do the systems that receive them.
std::unique_ptr<NetmailMessage> HubHeader(RunContext& run, std::string_view name) {
  auto msg = std::make_unique<NetmailMessage>();
  msg->FromName = "Quorvane";
  msg->ToName = "Quorvane";
  msg->Subject = run.settings.HubPassword.substr(0, kNetmailSubjectWidth);
  msg->Attributes = KillSentBit | LocalBit;
  msg->DateTimeText = FidoDateText(ReadClock(run.dos));
  AppendNetmailLine(msg.get(), "Dear SysOp.");
  AppendNetmailLine(msg.get(), "");
  AppendNetmailLine(msg.get(),
                    "Please ignore this message, it is a message created by Quorvane, to find");
  AppendNetmailLine(msg.get(), "a conference named \"" + std::string(name) + "\".");
  AppendNetmailLine(msg.get(), std::string(78, '-'));
  return msg;
}

void HubMessage(AreaSession& session) {
  const NetmailMessage& msg = *session.request;
  const std::string order = LineOf(msg, 6);
  const std::string path = LineOf(msg, 7);
  // The address the message was sent to becomes the origin of whatever goes out, and the hop added
  // to a forwarded path.
  const NodeAddress own{msg.DestinationNet, msg.DestinationNode};
  if (order.starts_with(kRequestOrder)) {
    HandleRequestOrder(session, order, path, own);
  } else if (order.starts_with(kLinkedOrder)) {
    HandleAnswer(session, order, path, own, Answer::kLinked);
  } else if (order.starts_with(kFailedOrder)) {
    HandleAnswer(session, order, path, own, Answer::kFailed);
  }
}

bool IsSafeAreaName(std::string_view name) {
  if (name.empty() || name.size() > kMaxAreaName) return false;
  for (char c : name) {
    // Unsigned, so the bounds mean the same whether or not plain char is signed. Bytes 0x21 to
    // 0x7E pass; blanks, control characters and anything from 0x7F up are refused.
    auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7F) return false;
  }
  return true;
}

}  // namespace quorvane
