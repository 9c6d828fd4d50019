// Keywords of the user tools, the greetings, the message base cleanup and the
// mailer log library.
#include <array>

#include "config/control_file.h"
#include "config/keywords.h"
#include "run/directory.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

// Longer file and directory names are cut to this width silently.
constexpr size_t kNameWidth = 67;

void DoFolder(RunContext& run, std::string* value) {
  Settings& s = run.settings;
  // 0 can stand for "not yet given" because the range test below never lets it be stored.
  if (s.FOLDER != 0) FatalError(run, "YOU MAY ONLY SPECIFY ONE \"FOLDER\"");
  std::string text = RestWithoutLast(*value);
  std::optional<int16_t> board = WholeNumber(text);
  // Text that is no int16_t number gives no value, so 65537 is refused by the first test and 257
  // by the last, with the same message.
  if (!board || *board < 1 || *board > kBoardCount) {
    FatalError(run, "THE SPECIFIED FOLDER \"" + text + "\" IS INVALID, VALID FOLDERS ARE 1-200");
  }
  s.FOLDER = *board;
  // Also set by each KILLBYNUM or KILLBYAGE pair, so any of the three keywords turns it on.
  s.MessageCleanup = true;
}

// WELCOMEMSG and UPLOADMSG: a template file that must exist, and a subject
// that replaces the default only when one is given.
void ReadGreeting(RunContext& run, std::string* value, std::string_view keyword, std::string* file,
                  std::string* subject) {
  if (!file->empty()) {
    FatalError(run, "YOU MAY ONLY SPECIFY ONE \"" + std::string(keyword) + "\"");
  }
  *file = Cut(FirstWord(value), kNameWidth);
  // An empty name fails here as well, so a first line that got past this point has always left a
  // name for the repeat test above to find.
  if (!FileOpens(run, *file)) {
    FatalError(run, "THE \"" + std::string(keyword) + "\" >>" + *file + "<< COULD NOT BE FOUND");
  }
  // What follows the file name is the subject, blanks included, so HELLO THERE is kept as one
  // text.
  std::string text = RestWithoutLast(*value);
  if (!text.empty()) *subject = Cut(text, 72);
}

void DoWelcomeMsg(RunContext& run, std::string* value) {
  ReadGreeting(run, value, "WELCOMEMSG", &run.settings.WELCOMEMSG, &run.settings.WelcomeSubject);
}

void DoUploadMsg(RunContext& run, std::string* value) {
  ReadGreeting(run, value, "UPLOADMSG", &run.settings.UPLOADMSG, &run.settings.UploadSubject);
}

// Takes one to three numbers. 90 alone keeps both defaults below, 90 10 sets HighestLevel to 10,
// and 90 10 5 also sets NewLevel to 5.
void DoMarkUser(RunContext& run, std::string* value) {
  std::vector<MarkUserRule>& rules = run.settings.MarkUserRules;
  if (rules.size() >= kMaxMarkUserRules) {
    FatalError(run, "YOU MAY ONLY SPECIFY UP TO 100 MARKUSERS");
  }
  MarkUserRule rule;
  std::string days = FirstWord(value);
  std::optional<int16_t> n = WholeNumber(days);
  if (!n) FatalError(run, "THE DAYS \"" + days + "\" ARE NOT VALID");
  rule.Days = *n;
  // The largest int16_t, so without a level on the line no level lies above the limit.
  rule.HighestLevel = 32767;
  // A third number of -1 stores the same as leaving it out.
  rule.NewLevel = -1;
  if (!value->empty()) {
    std::string level = FirstWord(value);
    n = WholeNumber(level);
    if (!n) FatalError(run, "THE SECURITY LEVEL \"" + level + "\" IS NOT VALID");
    rule.HighestLevel = *n;
    if (!value->empty()) {
      // Takes all that is left instead of one word, so a fourth number makes the text invalid: 5 6
      // is refused as a whole.
      std::string new_level = RestWithoutLast(*value);
      n = WholeNumber(new_level);
      if (!n) {
        FatalError(run, "THE NEW SECURITY LEVEL \"" + new_level + "\" FOR MARKUSER IS INVALID");
      }
      rule.NewLevel = *n;
    }
  }
  // Added only after each number has been read. CutoffDate is not set here.
  rules.push_back(rule);
}

// Only sets a flag, so repeated lines change nothing and words after the keyword are ignored.
void DoPurgeUser(RunContext& run, std::string*) { run.settings.PURGEUSER = true; }

void DoSpecList(RunContext& run, std::string* value) {
  std::vector<SpecialListEntry>& lists = run.settings.SpecialLists;
  if (lists.size() >= kMaxSpecialLists) {
    FatalError(run, "YOU MAY ONLY SPECIFY UP TO 100 SPECIAL LISTS");
  }
  SpecialListEntry entry;
  entry.ListFile = Cut(FirstWord(value), kNameWidth);
  // The level is required: a line with just the list file gives an empty text here, which is
  // fatal.
  std::string level = FirstWord(value);
  std::optional<int16_t> n = WholeNumber(level);
  if (!n) FatalError(run, "THE SECURITY LEVEL \"" + level + "\" IS INVALID");
  entry.Level = *n;
  std::string info = Cut(FirstWord(value), kNameWidth);
  if (!info.empty()) {
    // A missing info file is the one problem here that does not end the run. The entry is still
    // added, with InfoFile left as it was built, and the console says that the list will lack
    // details.
    if (FileOpens(run, info)) {
      entry.InfoFile = info;
    } else {
      run.dos.ConsoleLine("THE SPECIFIED USER-INFO-FILE \"" + info +
                          "\" DOES NOT EXIST --- LIST WILL NOT BE DETAILED");
    }
  }
  lists.push_back(entry);
}

void DoLogLib(RunContext& run, std::string* value) {
  Settings& s = run.settings;
  std::string period = FirstWord(value);
  static constexpr std::array<std::string_view, 10> kPeriods{
      "DAILY", "D", "WEEKLY", "W", "MONTHLY", "M", "QUARTERLY", "Q", "YEARLY", "Y"};
  bool known = false;
  for (std::string_view p : kPeriods) known = known || period == p;
  if (!known) {
    FatalError(run,
               "YOU MAY ONLY SPECIFY \"DAILY\", \"WEEKLY\", \"MONTHLY\", \"QUARTERLY\" OR "
               "\"YEARLY\" FOR LOGLIB");
  }
  // A known period has at least one character, and the long and short spelling share it: WEEKLY
  // and W both store W.
  s.LogLibPeriod = period[0];
  // LOGLIB D BINKLEY BT.LOG followed by LOGLIB MONTHLY therefore gives M with BINKLEY and BT.LOG
  // kept.
  if (value->empty()) return;  // mailer and log file stay as they were
  std::string mailer = FirstWord(value);
  if (mailer != "BINKLEY" && mailer != "FRONTDOOR" && mailer != "DBRIDGE") {
    FatalError(run, "SORRY, ONLY \"BINKLEY\", \"FRONTDOOR\", AND \"DBRIDGE\" SUPPORTED");
  }
  s.LogLibMailer = Cut(mailer, 30);
  // Once a mailer is named, the log file is replaced too, by an empty name if the line gives none.
  // Whether it exists is not checked.
  s.LogLibLogFile = Cut(FirstWord(value), kNameWidth);
}

void DoLogLibDir(RunContext& run, std::string* value) {
  std::string& dir = run.settings.LOGLIBDIR;
  if (!dir.empty()) FatalError(run, "YOU MAY ONLY SPECIFY ONE \"LOGLIBDIR\"");
  dir = Cut(FirstWord(value), kNameWidth);
  if (DirectoryExists(run, &dir) != kNoError) {
    FatalError(run, "THE SPECIFIED LOGLIBDIR \"" + dir + "\"  IS INVALID");
  }
}

// Reads the board of a KILLBYNUM or KILLBYAGE pair; gives its KillRule.
KillRule& KillBoard(RunContext& run, std::string* value) {
  std::string text = FirstWord(value);
  std::optional<int16_t> board = WholeNumber(text);
  if (!board || *board < 1 || *board > kBoardCount) {
    FatalError(run, "THE SPECIFIED MESSAGE BOARD NUMBER \"" + text +
                        "\" IS INVALID, VALID NUMBERS ARE 1-200");
  }
  // Boards count from 1 and the array from 0, so board 200 is entry 199. The range test above must
  // come first. The caller gets the rule in the settings itself, not a copy.
  return run.settings.KillRules[*board - 1];
}

// KILLBYNUM and KILLBYAGE: pairs of a board and a number, as many as the line
// holds; set puts each number into its board's rule. what names the number in
// the message about a bad one.
void ReadKillPairs(RunContext& run, std::string* value, std::string_view keyword,
                   std::string_view what, void (*set)(RunContext&, KillRule&, int16_t)) {
  // Each turn uses up two words. If a board has no number after it, the second FirstWord gives an
  // empty text and the run ends, so an unpaired board never passes.
  while (!value->empty()) {
    KillRule& rule = KillBoard(run, value);
    std::string text = FirstWord(value);
    std::optional<int16_t> number = WholeNumber(text);
    if (!number) {
      FatalError(run, "THE SPECIFIED " + std::string(what) + " \"" + text + "\" IS INVALID FOR \"" +
                          std::string(keyword) + "\"");
    }
    set(run, rule, *number);
    // Set only after a complete pair, so a keyword with nothing behind it leaves the cleanup off.
    run.settings.MessageCleanup = true;
  }
}

void DoKillByNum(RunContext& run, std::string* value) {
  // The lambda captures nothing, which lets it convert to the plain function pointer that
  // ReadKillPairs takes. It touches only the count fields, so an age rule for the same board
  // survives.
  ReadKillPairs(run, value, "KILLBYNUM", "NUMBER", [](RunContext&, KillRule& rule, int16_t count) {
    rule.ByCount = true;
    rule.MaxMessages = count;
  });
}

void DoKillByAge(RunContext& run, std::string* value) {
  ReadKillPairs(run, value, "KILLBYAGE", "NUMBER OF DAYS",
                [](RunContext& run, KillRule& rule, int16_t days) {
                  rule.ByAge = true;
                  // The age is turned into a date once, while reading: 30 days before 19891204 is
                  // 19891104.
                  rule.CutoffDate = DaysBeforeRunDate(run, days);
                });
}

constexpr std::array kKeywords{
    Keyword{"FOLDER", DoFolder},       Keyword{"WELCOMEMSG", DoWelcomeMsg},
    Keyword{"UPLOADMSG", DoUploadMsg}, Keyword{"MARKUSER", DoMarkUser},
    Keyword{"PURGEUSER", DoPurgeUser}, Keyword{"SPECLIST", DoSpecList},
    Keyword{"LOGLIB", DoLogLib},       Keyword{"LOGLIBDIR", DoLogLibDir},
    Keyword{"KILLBYNUM", DoKillByNum}, Keyword{"KILLBYAGE", DoKillByAge},
};

}  // namespace

// A view of the static table above; nothing is copied.
std::span<const Keyword> JobKeywords() { return kKeywords; }

}  // namespace quorvane
