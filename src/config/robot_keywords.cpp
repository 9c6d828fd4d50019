// Keywords of the file forwarding robot and the area maintenance robot.
#include "config/robot_keywords.h"

#include <algorithm>
#include <array>

#include "config/control_file.h"
#include "config/date_matches.h"
#include "config/keywords.h"
#include "run/directory.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

// OUTBOUND, INBOUND, FORWARDDIR, MATRIX: one line each, naming a directory
// that can be entered; stored without a trailing backslash.
void ReadDirectory(RunContext& run, std::string* value, std::string* dir, size_t width,
                   std::string_view once_message, std::string_view before, std::string_view after) {
  // An empty string stands for "not given yet", so a second line for the same keyword ends the run
  // even when it names the same directory.
  if (!dir->empty()) FatalError(run, once_message);
  *dir = Cut(FirstWord(value), width);
  if (DirectoryExists(run, dir) != kNoError) {
    FatalError(run, std::string(before) + *dir + std::string(after));
  }
}

void DoForwardAdopt(RunContext& run, std::string* value) {
  Settings& s = run.settings;
  // A flag, not the text, records that the keyword was given, because a bare FORWARDADOPT is valid
  // and stores an empty text.
  if (s.ForwardAdoptGiven) FatalError(run, "YOU MAY ONLY SPECIFY ONE \"FORWARDADOPT\"");
  s.FORWARDADOPT = Cut(RestWithoutLast(*value), 80);
  s.ForwardAdoptGiven = true;
}

void DoOutbound(RunContext& run, std::string* value) {
  ReadDirectory(run, value, &run.settings.OUTBOUND, 255,
                "YOU MAY ONLY SPECIFY ONE \"OUTBOUND\"-DIR", "THE SPECIFIED \"OUTBOUND\"-DIR \"",
                "\"IS INVALID");
}

void DoInbound(RunContext& run, std::string* value) {
  ReadDirectory(run, value, &run.settings.INBOUND, 255, "YOU MAY ONLY SPECIFY ONE \"INBOUND\"-DIR",
                "THE SPECIFIED \"INBOUND\"-DIR \"", "\" IS INVALID");
}

void DoForwardDir(RunContext& run, std::string* value) {
  ReadDirectory(run, value, &run.settings.FORWARDDIR, 67, "YOU MAY ONLY SPECIFY ONE FORWARDDIR",
                "THE FORWARDDIR \"", "\" IS INVALID");
}

void DoMatrix(RunContext& run, std::string* value) {
  ReadDirectory(run, value, &run.settings.MATRIX, 67, "YOU MAY ONLY SPECIFY ONE \"MATRIX\"-DIR",
                "THE SPECIFIED MATRIX-DIR \"", "\" COULD NOT BE FOUND");
}

void DoForwardMsg(RunContext& run, std::string* value) {
  std::string& name = run.settings.FORWARDMSG;
  if (!name.empty()) FatalError(run, "YOU MAY ONLY SPECIFY ONE \"FORWARDMSG\"");
  // The whole rest of the line is the name, not just its first word. A bare FORWARDMSG gives an
  // empty name, which fails the test below.
  name = Cut(RestWithoutLast(*value), 67);
  if (!FileOpens(run, name)) FatalError(run, "THE FORWARDMSG \"" + name + "\" COULD NOT BE FOUND");
}

void DoForward(RunContext& run, std::string* value) {
  std::vector<ForwardEntry>& list = run.settings.ForwardList;
  // Tested before the line is taken apart: the 200th entry is stored, and the 201st line ends the
  // run whatever it holds. The message spells the number out, so it has to change along with
  // kMaxForwards.
  if (list.size() >= kMaxForwards) {
    FatalError(run, "YOU MAY SPECIFY A MAXIMUM OF 200 \"FORWARD\"'S");
  }
  ForwardEntry entry;
  // A longer name is cut without a message: VERYLONGNAME.ZIP is stored as VERYLONGNAME.
  entry.FileSpec = Cut(FirstWord(value), 12);
  // The node texts are checked where the robot uses them.
  for (size_t count = 0; !value->empty(); ++count) {
    // Reached only while text is left, so 20 nodes pass and a 21st stops here before it is written
    // past the end of Nodes. kMaxForwardNodes must not exceed the 20 places of that array.
    if (count == kMaxForwardNodes) {
      FatalError(run, "YOU MAY SPECIFY A MAXIMUM OF 20 NODES TO FORWARD A FILE TO");
    }
    entry.Nodes[count] = Cut(FirstWord(value), 14);
  }
  // An entry without nodes is stored too; CheckRobotSettings refuses it later.
  list.push_back(entry);
}

// GETFILE and SENDFILE: kept only when the date pattern names today.
void ReadTimedFile(RunContext& run, std::string* value, std::string_view keyword,
                   std::string_view full_message, std::vector<TimedFileEntry>* list) {
  TimedFileEntry entry;
  entry.FileName = Cut(FirstWord(value), 67);
  std::string address = FirstWord(value);
  size_t slash = address.find('/');
  // Without a slash the position is npos and this takes the whole address. The test below then
  // refuses the line even if the text is a number, and shows the net as empty: 2500 gives "".
  std::string net_text = address.substr(0, slash);
  std::optional<int16_t> net = WholeNumber(net_text);
  if (slash == std::string::npos || !net) {
    FatalError(run, "THE SPECIFIED NET \"" + (slash == std::string::npos ? "" : net_text) +
                        "\" IS INVALID");
  }
  // Relies on FatalError not returning, so slash is a real position here. Everything behind the
  // first slash is the node: 2/5/6 gives 5/6, which is no whole number.
  std::string node_text = Cut(std::string_view(address).substr(slash + 1), 14);
  std::optional<int16_t> node = WholeNumber(node_text);
  if (!node) FatalError(run, "THE SPECIFIED NODE \"" + node_text + "\" IS INVALID");
  entry.Net = *net;
  entry.Node = *node;
  std::string pattern = FirstWord(value);
  // Net and node are checked before the date, so a malformed address ends the run even on a line
  // for another day. A line without a pattern is dropped silently.
  if (!DateMatches(run, pattern, keyword)) return;
  // Only retained lines count toward the limit, so lines for other days
  // never use up a place.
  if (list->size() >= kMaxTimedFiles) FatalError(run, full_message);
  list->push_back(entry);
}

void DoGetFile(RunContext& run, std::string* value) {
  ReadTimedFile(run, value, "GETFILE", "YOU MAY ONLY SPECIFY UP TO 100 \"GETFILES\"",
                &run.settings.GetFileList);
}

void DoSendFile(RunContext& run, std::string* value) {
  ReadTimedFile(run, value, "SENDFILE", "YOU MAY ONLY SPECIFY UP TO 100 \"SENDFILES\"",
                &run.settings.SendFileList);
}

void DoAreaMaint(RunContext& run, std::string* value) {
  Settings& s = run.settings;
  // Set before the rest is looked at, so a bare AREAMAINT is enough to switch the maintenance on.
  s.AREAMAINT = true;
  if (value->empty()) return;  // hub, node and password stay as they were
  size_t slash = value->find('/');
  // Without a slash the net text is left empty and fails as a number, so the erase below never
  // runs with npos.
  std::string net_text = slash == std::string::npos ? "" : value->substr(0, slash);
  std::optional<int16_t> net = WholeNumber(net_text);
  if (!net) FatalError(run, "THE SPECIFIED MAINT NET \"" + net_text + "\" IS INVALID");
  // Removes the net and its slash, so that 2/500 SECRET becomes 500 SECRET and the node is the
  // next word.
  value->erase(0, slash + 1);
  std::string node_text = FirstWord(value);
  std::optional<int16_t> node = WholeNumber(node_text);
  if (!node) FatalError(run, "THE SPECIFIED MAINT NODE \"" + node_text + "\"IS INVALID");
  if (value->empty()) FatalError(run, "YOU MUST SPECIFY YOUR PASSWORD AT THE HUB'S SYSTEM");
  // The hub fields are written only after all three parts were found, so a later full line
  // replaces them as a set.
  s.HubNet = *net;
  s.HubNode = *node;
  s.HubPassword = Cut(FirstWord(value), 80);
}

void DoNoEnter(RunContext& run, std::string* value) {
  std::vector<std::string>& list = run.settings.NoEnterList;
  if (list.size() >= kMaxNoEnter) {
    FatalError(run, "YOU MAY ONLY SPECIFY UP TO 20 \"NOENTER\"-CONFERENCES");
  }
  list.push_back(Cut(FirstWord(value), 80));
}

void DoNotify(RunContext& run, std::string* value) {
  Settings& s = run.settings;
  // Net 0 means "none yet", so NOTIFY 0/5 does not take the place and a later NOTIFY 2/6 is still
  // accepted.
  if (s.NotifyNet != 0) {
    FatalError(run, "YOU MAY ONLY SPECIFY ONE NODE TO NOTIFY ABOUT ECHO-MAIL CHANGES");
  }
  // The whole rest is read as one address, so a second word is an error: 2/5 6 gives the node text
  // "5 6".
  std::string text = RestWithoutLast(*value);
  size_t slash = text.find('/');
  // Both stay unset when there is no slash, so one test below covers a missing slash and a bad
  // number alike.
  std::optional<int16_t> net, node;
  if (slash != std::string::npos) {
    net = WholeNumber(std::string_view(text).substr(0, slash));
    node = WholeNumber(std::string_view(text).substr(slash + 1));
  }
  if (!net || !node) FatalError(run, "THE SPECIFIED NOTIFY-NODE IS INVALID");
  s.NotifyNet = *net;
  s.NotifyNode = *node;
}

void DoPassword(RunContext& run, std::string* value) {
  std::vector<PasswordEntry>& list = run.settings.PasswordList;
  if (list.size() >= kMaxPasswords) FatalError(run, "YOU MAY ONLY SPECIFY UP TO 200 PASSWORDS");
  PasswordEntry entry;
  // The node is kept as text and not checked as a number; 123456/7890123 is cut to 123456/78901.
  // Repeated nodes are not merged, so each line uses up a place.
  entry.Node = Cut(FirstWord(value), 12);
  entry.Password = Cut(FirstWord(value), 80);
  list.push_back(entry);
}

// PKTPASSWORD net/node password: a tosser that knows a password for a node
// refuses every packet from us whose header lacks it.
void DoPacketPassword(RunContext& run, std::string* value) {
  const std::string node_text = FirstWord(value);
  const size_t slash = node_text.find('/');
  std::optional<int16_t> net, node;
  if (slash != std::string::npos) {
    net = WholeNumber(std::string_view(node_text).substr(0, slash));
    node = WholeNumber(std::string_view(node_text).substr(slash + 1));
  }
  // Zero is allowed, but negative numbers are refused, unlike in GETFILE and SENDFILE.
  if (!net || !node || *net < 0 || *node < 0) {
    FatalError(run, "THE SPECIFIED PKTPASSWORD NODE \"" + node_text + "\" IS INVALID");
  }
  const std::string password = FirstWord(value);
  // Too long a password is refused, not cut as the other keywords do.
  if (password.empty() || password.size() > kMaxPacketPassword) {
    FatalError(run, "THE PKTPASSWORD \"" + password + "\" FOR " + node_text +
                        " IS INVALID, IT MUST HAVE 1 TO 8 CHARACTERS");
  }
  std::vector<PacketPasswordEntry>& list = run.settings.PacketPasswords;
  // Compares the parsed numbers, not the text of the line.
  auto same = [&](const PacketPasswordEntry& e) { return e.Net == *net && e.Node == *node; };
  auto found = std::find_if(list.begin(), list.end(), same);
  if (found == list.end())
    list.push_back({*net, *node, password});
  else
    found->Password = password;  // the last line holds
}

// Ties each keyword to its handler; a new handler takes effect only through a row here.
constexpr std::array kKeywords{
    Keyword{"FORWARDADOPT", DoForwardAdopt},
    Keyword{"OUTBOUND", DoOutbound},
    Keyword{"INBOUND", DoInbound},
    Keyword{"FORWARDDIR", DoForwardDir},
    Keyword{"FORWARDMSG", DoForwardMsg},
    Keyword{"FORWARD", DoForward},
    Keyword{"GETFILE", DoGetFile},
    Keyword{"SENDFILE", DoSendFile},
    Keyword{"MATRIX", DoMatrix},
    Keyword{"AREAMAINT", DoAreaMaint},
    Keyword{"NOENTER", DoNoEnter},
    Keyword{"NOTIFY", DoNotify},
    Keyword{"PASSWORD", DoPassword},
    Keyword{"PKTPASSWORD", DoPacketPassword},
};

}  // namespace

// The span views a constant with static lifetime, so callers may keep it.
std::span<const Keyword> RobotKeywords() { return kKeywords; }

// These rules span several lines, which may come in any order, so they can be judged only once the
// whole control file has been read.
void CheckRobotSettings(RunContext& run) {
  const Settings& s = run.settings;
  if (!s.ForwardList.empty() && (s.FORWARDDIR.empty() || s.OUTBOUND.empty())) {
    FatalError(run,
               "IF YOU WANT TO \"FORWARD\" THEN YOU HAVE TO SPECIFY YOUR FORWARDING, AND "
               "OUTBOUND DIRS");
  }
  if (s.AREAMAINT && s.MATRIX.empty()) {
    FatalError(run,
               "YOU HAVE TO SPECIFY YOUR \"MATRIX\"-DIR, IF YOU WANT TO MAINTAIN YOUR "
               "AREAS.BBS");
  }
  for (const ForwardEntry& entry : s.ForwardList) {
    // Nodes are filled from index 0 without gaps, so an empty first place means that the line
    // named none.
    if (entry.Nodes[0].empty()) {
      FatalError(run, "YOU MUST SPECIFY WHO YOU WANT TO \"FORWARD\" \"" + entry.FileSpec + "\" TO");
    }
  }
}

}  // namespace quorvane
