#include "areamgr/passwords.h"

#include <map>

#include "areamgr/area_list.h"
#include "areamgr/text_lines.h"
#include "netmail/netmail.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr std::string_view kPasswordKeyword = "PASSWORD";

// The line with its second word replaced by the entry: what stood before
// it, the node text, one blank and the password; the rest is dropped.
std::string RewrittenLine(std::string_view line, size_t node_position, const PasswordEntry& entry) {
  return std::string(line.substr(0, node_position)) + entry.Node + " " + UpperText(entry.Password);
}

}  // namespace

bool PasswordMatches(const std::vector<PasswordEntry>& table, std::string_view node_text,
                     std::string_view subject) {
  const std::string wanted = UpperText(subject);
  for (const PasswordEntry& entry : table) {
    if (entry.Node == node_text && !entry.Password.empty() && UpperText(entry.Password) == wanted) {
      return true;
    }
  }
  return false;
}

std::string LinkPassword(const std::vector<PasswordEntry>& table, std::string_view node_text) {
  for (const PasswordEntry& entry : table) {
    if (entry.Node == node_text) return entry.Password.substr(0, kNetmailSubjectWidth);
  }
  return {};
}

bool IsNoEnter(const Settings& settings, std::string_view name) {
  for (const std::string& entry : settings.NoEnterList) {
    if (entry == name) return true;
  }
  return false;
}

bool IsSafePassword(std::string_view password) {
  if (password.empty()) return false;
  for (char c : password) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7F) return false;
  }
  return true;
}

void RewritePasswordLines(RunContext& run) {
  const std::string& name = run.settings.ControlFileName;
  run.dos.ConsoleLine("Updating " + name + " PASSWORD ENTRYS");
  std::vector<std::string> lines;
  if (ReadTextLines(run, name, &lines) != TextLinesResult::kDone) {
    run.dos.ConsoleLine(name + " COULD NOT BE READ --- EXITING");
    return;
  }
  const std::vector<PasswordEntry>& table = run.settings.PasswordList;
  std::map<std::string, size_t> lines_seen;  // PASSWORD lines met so far, per node text
  for (std::string& line : lines) {
    if (UpperText(std::string_view(line).substr(0, kPasswordKeyword.size())) != kPasswordKeyword) {
      continue;
    }
    std::vector<LineWord> words = SplitWords(line);
    if (words.size() < 2) continue;
    const std::string node = UpperText(words[1].text);
    // The table was read from these lines in this order, so the n-th line of
    // a node belongs to its n-th entry; a node's several passwords stay apart.
    size_t wanted = lines_seen[node]++;
    for (const PasswordEntry& entry : table) {
      if (entry.Node != node) continue;
      if (wanted-- == 0) {
        line = RewrittenLine(line, words[1].position, entry);
        break;
      }
    }
  }
  if (ReplaceTextLines(run, name, lines) == TextLinesResult::kNotOpened) {
    run.dos.ConsoleLine(name + " COULD NOT BE READ --- EXITING");
  }
}

}  // namespace quorvane
