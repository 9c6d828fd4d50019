// Keywords of the file area lists, the download top list and the report.
#include <array>

#include "config/control_file.h"
#include "config/keywords.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

// Longer names are cut to this width without a message.
constexpr size_t kNameWidth = 67;

// The stored text itself serves as the mark that the keyword was seen, so this must run before the
// new value is assigned. An earlier line that left an empty value does not count as the first.
void Once(RunContext& run, const std::string& setting, std::string_view message) {
  if (!setting.empty()) FatalError(run, message);
}

// A later line replaces the name. A line without a value is fatal too, since FileOpens refuses an
// empty name.
void DoFlSearch(RunContext& run, std::string* value) {
  std::string& name = run.settings.FLSEARCH;
  name = Cut(RestWithoutLast(*value), kNameWidth);
  if (!FileOpens(run, name)) FatalError(run, "THE FLSEARCH FILE \"" + name + "\" WAS NOT FOUND");
}

void DoOutputFile(RunContext& run, std::string* value) {
  std::string& name = run.settings.OUTPUTFILE;
  name = Cut(RestWithoutLast(*value), kNameWidth);
  // Only a full run writes the list; an empty name means standard output.
  if (!run.ActionText.empty() || name.empty()) return;
  TextFile file;
  // Creating the file empties an existing one, and a path that cannot be written stops the run
  // here, while the control file is still being read.
  run.dos.CreateText(file, name);
  int16_t code = TakeIoError(run);
  // The file is closed only if it was created. The code of the close then replaces the first one,
  // so a failure in either step reaches the test below.
  if (code == kNoError) {
    run.dos.Close(file);
    code = TakeIoError(run);
  }
  if (code != kNoError) FatalError(run, "THE OUTPUT FILE \"" + name + "\" COULD NOT BE OPENED");
}

void DoFileDate(RunContext& run, std::string* value) {
  std::string& date_template = run.settings.FILEDATE;
  Once(run, date_template, "YOU MAY ONLY SPECIFY ONE \"FILEDATE\"");
  // The cut to 30 comes before the replacement, which keeps the length, so the result never
  // exceeds 30. YYYY holds YY twice and becomes AAAA.
  date_template = Cut(RestWithoutLast(*value), 30);
  ReplaceAll(&date_template, "YY", "AA");
}

void DoHeaderFile(RunContext& run, std::string* value) {
  std::string& name = run.settings.HEADERFILE;
  name = Cut(RestWithoutLast(*value), kNameWidth);
  if (!FileOpens(run, name)) {
    FatalError(run, "THE HEADER FILE \"" + name + "\" COULD NOT BE OPENED");
  }
}

// The whole rest must be one number that fits int16_t, so two numbers on the line are refused. A
// repeated line overwrites the level.
void DoOkLevel(RunContext& run, std::string* value) {
  std::string text = RestWithoutLast(*value);
  std::optional<int16_t> level = WholeNumber(text);
  // Reading *level below relies on FatalError not coming back.
  if (!level) FatalError(run, "THE SPECIFIED OKLEVEL \"" + text + "\" IS INVALID");
  run.settings.OKLEVEL = *level;
}

void DoMaxLevel(RunContext& run, std::string* value) {
  std::string text = RestWithoutLast(*value);
  std::optional<int16_t> level = WholeNumber(text);
  if (!level) FatalError(run, "THE SPECIFIED MAXLEVEL \"" + text + "\" IS INVALID");
  run.settings.MAXLEVEL = *level;
}

void DoBoxType(RunContext& run, std::string* value) {
  std::string box = *value;
  // All blanks go before the length is tested, so S D S D counts as SDSD, while S D S leaves 3
  // characters and is refused.
  ReplaceAll(&box, " ", "");
  if (box.size() != 4) FatalError(run, "THE BOXTYPE \"" + box + "\" IS NOT 4 CHARACTERS LONG");
  for (char c : box) {
    if (c != 'S' && c != 'D') {
      FatalError(run, "THE CHARACTER \"" + std::string(1, c) +
                          "\" IS NOT A VALID BOXTYPE, USE ONLY (S OR D)");
    }
  }
  // Stored only once all four characters have passed.
  run.settings.BOXTYPE = box;
}

void DoOkFile(RunContext& run, std::string* value) {
  Once(run, run.settings.OKFILE, "YOU MAY ONLY SPECIFY ONE \"OKFILE\"");
  // Takes the whole rest of the line, inner blanks included, where NEWFILEHEAD, MOREOK and REPORT
  // take the first word and ignore what follows.
  run.settings.OKFILE = Cut(RestWithoutLast(*value), kNameWidth);
}

void DoNewFileHead(RunContext& run, std::string* value) {
  Once(run, run.settings.NEWFILEHEAD, "YOU MAY ONLY SPECIFY ONE \"NEWFILEHEAD\"");
  run.settings.NEWFILEHEAD = Cut(FirstWord(value), kNameWidth);
}

void DoNewFiles(RunContext& run, std::string* value) {
  Settings& s = run.settings;
  Once(run, s.NEWFILES, "YOU MAY ONLY SPECIFY ONE \"NEWFILES\"");
  s.NEWFILES = Cut(FirstWord(value), kNameWidth);
  // FirstWord has already removed the file name from value, so this call yields the second word.
  // If the line has none, the text is empty, is no number, and ends the run.
  std::string days_text = FirstWord(value);
  std::optional<int16_t> days = WholeNumber(days_text);
  if (!days) {
    FatalError(run,
               "THE SPECIFIED NUMBER OF DAYS \"" + days_text + "\"IS INVALID FOR \"NEWFILES\"");
  }
  // With a run date of 19891204, 3 days give 19891201; 0 or a negative number leaves the run date
  // itself.
  s.NewFilesSince = DaysBeforeRunDate(run, *days);
}

void DoMoreOk(RunContext& run, std::string* value) {
  Once(run, run.settings.MOREOK, "YOU MAY ONLY SPECIFY ONE \"MOREOK\"-FILE");
  run.settings.MOREOK = Cut(FirstWord(value), kNameWidth);
}

void DoExclude(RunContext& run, std::string* value) {
  std::vector<std::string>& list = run.settings.ExcludeList;
  // Tested before the push, so the list can reach kMaxExcludes entries and the next line is
  // refused.
  if (list.size() >= kMaxExcludes) FatalError(run, "YOU MAY ONLY SPECIFY UP TO 200 EXCLUDES");
  list.push_back(Cut(FirstWord(value), 70));
}

void DoDownloadTop(RunContext& run, std::string* value) {
  Settings& s = run.settings;
  Once(run, s.DOWNLOADTOP, "YOU MAY ONLY SPECIFY ONE DOWNLOADTOP");
  s.DOWNLOADTOP = Cut(FirstWord(value), kNameWidth);
  std::string count_text = RestWithoutLast(*value);
  if (count_text.empty()) return;  // TopCount keeps its default
  std::optional<int16_t> count = WholeNumber(count_text);
  if (!count) {
    FatalError(run, "THE SPECIFIED NUMBER OF FILES \"" + count_text +
                        "\" TO INCLUDE IN THE TOP TEN IS INVALID");
  }
  // Reached only by numbers that fit int16_t: 101 gets this message, while 70000 has already
  // failed above with the other one.
  if (*count < 1 || *count > 100) {
    FatalError(run, "THE NUMBER OF FILES IN THE DOWNLOAD TOP MUST BE BETWEEN 1 AND 100");
  }
  s.TopCount = *count;
}

// Words capitalised as ProperName does: the first character of a word stays,
// the letters after it become lower case; any other character starts a word.
std::string Capitalised(std::string text) {
  bool word_start = true;
  for (char& c : text) {
    // The first character is passed over whatever it is. In 2ND FLOOR-ROOM the 2 opens a word, so
    // ND is lowered, and the blank and the hyphen let F and R stay: 2nd Floor-Room. After two
    // separators in a row the second counts as the first character, so the letter behind it is
    // lowered.
    if (word_start) {
      word_start = false;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else {
      word_start = true;
    }
  }
  return text;
}

void DoRequestMsg(RunContext& run, std::string* value) {
  std::string& note = run.settings.REQUESTMSG;
  // Works on the value with its closing blank, so NEW UPLOADS is stored as "New Uploads " unless
  // the cut at 80 removes the blank.
  note = Cut(Capitalised(*value), 80);
  // A line without text sets this default even if an earlier line gave a note.
  if (note.empty()) note = "Matrix FileRequest Possible";
}

void DoReport(RunContext& run, std::string* value) {
  Once(run, run.settings.REPORT, "YOU MAY ONLY SPECIFY ONE \"REPORT\"-FILE");
  run.settings.REPORT = Cut(FirstWord(value), kNameWidth);
}

constexpr std::array kKeywords{
    Keyword{"FLSEARCH", DoFlSearch},       Keyword{"OUTPUTFILE", DoOutputFile},
    Keyword{"FILEDATE", DoFileDate},       Keyword{"HEADERFILE", DoHeaderFile},
    Keyword{"OKLEVEL", DoOkLevel},         Keyword{"MAXLEVEL", DoMaxLevel},
    Keyword{"BOXTYPE", DoBoxType},         Keyword{"OKFILE", DoOkFile},
    Keyword{"NEWFILEHEAD", DoNewFileHead}, Keyword{"NEWFILES", DoNewFiles},
    Keyword{"MOREOK", DoMoreOk},           Keyword{"EXCLUDE", DoExclude},
    Keyword{"DOWNLOADTOP", DoDownloadTop}, Keyword{"REQUESTMSG", DoRequestMsg},
    Keyword{"REPORT", DoReport},
};

}  // namespace

// The span only points at the table, which has static storage, so it stays valid for the whole
// run.
std::span<const Keyword> FileListKeywords() { return kKeywords; }

}  // namespace quorvane
