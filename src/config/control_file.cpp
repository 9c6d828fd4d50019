/*
 * Turns the command line and the control file into run.settings. The arguments come first, as they
 * can name the control file; then each line is normalised, its keyword looked up in three tables
 * and the rest passed to the handler found. Checks that involve several settings wait until the
 * last line, so keywords may stand in any order. The first problem ends the run through
 * FatalError, with the settings stored so far left in place.
 */
#include "config/control_file.h"

#include <string_view>

#include "config/bbs_config.h"
#include "config/keywords.h"
#include "config/robot_keywords.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr size_t kMaxControlFileName = 67;
constexpr size_t kMaxActionText = 80;
constexpr size_t kMaxKeyword = 67;

void ReadCommandLine(RunContext& run, const std::vector<std::string>& args) {
  run.ActionText.clear();
  for (const std::string& arg : args) {
    // An empty argument is not an option and falls through to the action check, which refuses it.
    // When several names are given the last one wins.
    if (!arg.empty() && arg[0] == '-') {
      run.settings.ControlFileName = Cut(std::string_view(arg).substr(1), kMaxControlFileName);
      continue;
    }
    std::string word = UpperText(arg);
    if (word != "ROBOT" && word != "MAINT") {
      FatalError(run, "THE ACTION \"" + word + "\" IS INVALID. VALID COMMANDS ARE :\n\r" +
                          "ROBOT         FOR FORWARDING FILES\n\r" +
                          "MAINT         FOR MAINTAINING AREAS");
    }
    // Each word is closed with a bar: "robot MAINT" gives "ROBOT|MAINT|".
    run.ActionText = Cut(run.ActionText + word + "|", kMaxActionText);
  }
}

// The comparison is exact, so the keyword must already be in upper case. A null result means that
// no table knows it.
KeywordHandler FindHandler(std::string_view keyword) {
  for (auto table : {FileListKeywords(), JobKeywords(), RobotKeywords()}) {
    for (const Keyword& entry : table) {
      if (entry.name == keyword) return entry.handle;
    }
  }
  return nullptr;
}

// Upper case, single blanks, and one blank at the end. The closing blank is
// kept even behind a line of full length, so that every value form sees it.
void HandleLine(RunContext& run, const std::string& line) {
  // The blank is added before the runs are reduced, so blanks at the end of the line merge with
  // it: "maxlevel   50  " becomes "MAXLEVEL 50 ". A blank at the start stays and makes the keyword
  // empty, which is refused.
  std::string value_text = UpperText(line) + " ";
  ReplaceAll(&value_text, "  ", " ");
  // FirstWord also removes the keyword from value_text, so the handler sees only the value.
  std::string keyword = Cut(FirstWord(&value_text), kMaxKeyword);
  KeywordHandler handler = FindHandler(keyword);
  if (handler == nullptr) {
    FatalError(run, "UNKNOWN KEYWORD \"" + keyword + "\" IN CONTROLE FILE");
  }
  handler(run, &value_text);
}

// The jobs that use the BBS configuration record.
bool NeedsBbsConfig(const Settings& s) {
  // Reading CONFIG.BBS can end the run, so it is asked for only here; a system without these jobs
  // needs no such file.
  return s.PURGEUSER || !s.MarkUserRules.empty() || !s.WELCOMEMSG.empty() || !s.UPLOADMSG.empty() ||
         !s.ForwardList.empty() || s.AREAMAINT;
}

void CheckSettings(RunContext& run) {
  Settings& s = run.settings;
  if (!s.MOREOK.empty() && s.OKFILE.empty()) {
    FatalError(run, "YOU HAVE SPECIFIED A \"MOREOK\"-FILE WITHOUT SPECIFYING AN \"OKFILE\"");
  }
  if (s.MAXLEVEL == 0) FatalError(run, "YOU DID NOT SPECIFY ANY MAXLEVEL, PLEASE CORRECT");
  CheckRobotSettings(run);
  if (NeedsBbsConfig(s)) ReadBbsConfig(run);
  // Comes after the MAXLEVEL check, so the value taken over is not 0.
  if (s.OKLEVEL == 0) s.OKLEVEL = s.MAXLEVEL;
}

}  // namespace

std::string FirstWord(std::string* value_text) {
  size_t blank = value_text->find(' ');
  std::string word = value_text->substr(0, blank);
  // Without a blank the whole text is erased, since npos + 1 would wrap to 0 and erase nothing.
  value_text->erase(0, blank == std::string::npos ? std::string::npos : blank + 1);
  return word;
}

void ReadControlFile(RunContext& run, const std::vector<std::string>& args) {
  ReadCommandLine(run, args);

  const std::string name = run.settings.ControlFileName;
  TextFile file;
  bool opened = false;
  // An empty name, as left by a bare "-", is not opened but gets the same message as a missing
  // file.
  if (!name.empty()) {
    run.dos.OpenText(file, name);
    opened = TakeIoError(run) == kNoError;
  }
  if (!opened) FatalError(run, "THE CONTROL FILE \"" + name + "\" WAS NOT FOUND");

  std::string line;
  while (run.dos.ReadLine(file, &line)) HandleLine(run, line);
  run.dos.Close(file);
  // A read error merely ends the loop above; its code is dropped so that CheckSettings and later
  // steps do not take it for their own.
  DropIoError(run, "a control file that fails part way configures what was read");

  CheckSettings(run);
  run.dos.ConsoleLine("Memory left : " + std::to_string(run.dos.FreeMemory()) + " bytes");
}

}  // namespace quorvane
