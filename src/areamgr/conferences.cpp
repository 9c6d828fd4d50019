/*
 * Edits the node lists of AREAS.BBS lines for a request's sender and records what was done.
 * ConferenceCommand looks up the name, answers in the session's reply and leaves the list work to
 * JoinNode or LeaveNode; an unknown name with a plus can go on to HubRequest. The lists are
 * packed: a full entry such as "2/5" sets the net for the short ones behind it, so both edits must
 * keep short entries behind their own net. Line numbers are 1-based, with 0 for a name not found.
 */
#include "areamgr/conferences.h"

#include <memory>
#include <string>

#include "areamgr/hub_messages.h"
#include "areamgr/node_text.h"
#include "areamgr/passwords.h"
#include "run/run_context.h"

namespace quorvane {

namespace {

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Where a node number for net goes: the end of the group of the first full
// entry of that net (an entry such as "2/" counts), or npos when there is none.
size_t GroupEnd(std::string_view line, std::string_view net) {
  std::vector<LineWord> words = SplitWords(line);
  // Nodes start at word 2, behind the line's first word and the conference name. For net "2" in "1
  // ECHO 2/5 7 3/1" the group runs from "2/5" to "7", and the result is 12, just behind the "7".
  // The whole net is compared, so "12/5" is no match.
  for (size_t i = 2; i < words.size(); ++i) {
    std::string_view word = words[i].text;
    size_t slash = word.find('/');
    if (slash == std::string_view::npos || word.substr(0, slash) != net) continue;
    size_t last = i;
    while (last + 1 < words.size() && words[last + 1].text.find('/') == std::string_view::npos) {
      ++last;
    }
    return words[last].position + words[last].text.size();
  }
  return std::string_view::npos;
}

}  // namespace

void ConferenceCommand(AreaSession& session, std::string_view word) {
  RunContext& run = session.run;
  char sign = word.empty() ? ' ' : word[0];
  std::string name(word.substr(word.empty() ? 0 : 1));
  size_t line = FindArea(session.areas, name);
  if (line == 0) {
    Reply(session, "Unknown netname " + Quoted(name));
    if (sign == '+' && run.settings.HubNet != 0) HubRequest(session, name);
    return;
  }
  if (sign == '+') {
    if (IsNoEnter(run.settings, name)) {
      Reply(session, "Sorry, but it is not possible to enter " + Quoted(name) + " automatically.");
      return;
    }
    JoinNode(session, line, name, JoinNotice::kNotify);
    Reply(session, "Conference " + Quoted(name) + " added.");
    return;
  }
  // Leaving is allowed for NOENTER conferences too.
  LeaveNode(session, line, name);
  // Sent even when the sender was not linked, as LeaveNode does not tell whether it changed the
  // line.
  Reply(session, "Conference " + Quoted(name) + " dropped.");
}

void JoinNode(AreaSession& session, size_t line, std::string_view name, JoinNotice notice) {
  RunContext& run = session.run;
  std::string text = session.areas.Lines[line - 1];
  const std::string& sender = session.sender;
  // A sender already listed, in full or short form, leaves the line and the console alone; the
  // notification below still goes out.
  if (FindNode(text, sender).listing == NodeListing::kNotListed) {
    run.dos.ConsoleLine(sender + " has joined " + std::string(name));
    size_t slash = sender.find('/');
    size_t end = GroupEnd(text, std::string_view(sender).substr(0, slash));
    // Lines are not cut at 255: a cut would drop the entries at the line's end.
    if (end != std::string_view::npos)
      text.insert(end, " " + sender.substr(slash + 1));
    else
      text += " " + sender;
    SetAreaLine(&session.areas, line, std::move(text));
  }
  if (notice == JoinNotice::kNotify) Notify(session, "Conference " + Quoted(name) + " added.");
}

void LeaveNode(AreaSession& session, size_t line, std::string_view name) {
  std::string text = session.areas.Lines[line - 1];
  NodePlace place = FindNode(text, session.sender);
  if (place.listing == NodeListing::kNotListed) return;
  ReportLater(session, session.sender + " has left " + std::string(name));
  // The blanks behind an entry go with it: in "1 ECHO 2/5   3/1" the entry ends at 10 and the next
  // word starts at 13, so erasing from 7 up to 13 gives "1 ECHO 3/1".
  size_t entry_end = text.find(' ', place.position);
  if (entry_end == std::string::npos) entry_end = text.size();
  size_t next_word = text.find_first_not_of(' ', entry_end);
  if (next_word == std::string::npos) next_word = text.size();
  if (place.listing == NodeListing::kListedShort) {
    text.erase(place.position, next_word - place.position);
    SetAreaLine(&session.areas, line, std::move(text));
    return;
  }
  // At the end of the line following is empty and has no slash, so the net is kept there too: "3/1
  // 2/5" becomes "3/1 2/".
  size_t next_end = text.find(' ', next_word);
  std::string_view following = std::string_view(text).substr(
      next_word, next_end == std::string::npos ? std::string::npos : next_end - next_word);
  if (following.find('/') != std::string_view::npos) {
    text.erase(place.position, next_word - place.position);
  } else {
    // Short entries behind it still need the net: keep "2/".
    size_t node_start = text.find('/', place.position) + 1;
    text.erase(node_start, entry_end - node_start);
  }
  SetAreaLine(&session.areas, line, std::move(text));
  Notify(session, "Conference " + Quoted(name) + " dropped.");
  session.state.NotifyNeeded = true;
}

void HubRequest(AreaSession& session, std::string_view name) {
  RunContext& run = session.run;
  Reply(session, "But i'll try to find it for you");
  const NetmailMessage& request = *session.request;
  std::unique_ptr<NetmailMessage> order = HubHeader(run, name);
  order->DestinationNet = run.settings.HubNet;
  order->DestinationNode = run.settings.HubNode;
  order->OriginNet = request.DestinationNet;
  order->OriginNode = request.DestinationNode;
  AppendNetmailLine(order.get(), "\x01QVREQ:" + std::string(name));
  AppendNetmailLine(order.get(), "\x01QVPATH: " + session.sender + " " +
                                     NodeText(request.DestinationNet, request.DestinationNode));
  AppendNetmailLine(order.get(), "");
  WriteNewNetmail(run, *order);
}

}  // namespace quorvane
