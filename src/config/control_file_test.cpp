// The command line, the line reader and the checks after the last line.
#include "config/control_file.h"

#include <gtest/gtest.h>

#include "config/testing/control_file_fixture.h"

namespace quorvane {
namespace {

using testing_config::ControlFileFixture;
using testing_config::kMemoryLine;
using testing_config::Shown;

// Begins with the quote that closes the refused word, so a row adds only the opening text and the
// word in upper case.
const std::string kActionError =
    "\" IS INVALID. VALID COMMANDS ARE :\n\rROBOT         FOR FORWARDING FILES\n\r"
    "MAINT         FOR MAINTAINING AREAS\n";

// The rows cover the edges: a leading blank gives an empty word and loses just that one blank, an
// empty text gives two empty results, and a text without a blank is used up whole.
TEST(FirstWord, TakesTheWordAndItsBlank) {
  struct Row {
    std::string value, word, rest;
  } rows[] = {
      {"2/500 SECRET ", "2/500", "SECRET "},
      {"SECRET ", "SECRET", ""},
      {"", "", ""},
      {" X ", "", "X "},
      {"NOBLANK", "NOBLANK", ""},
  };
  for (const Row& row : rows) {
    std::string value = row.value;
    EXPECT_EQ(FirstWord(&value), row.word) << "[" << row.value << "]";
    EXPECT_EQ(value, row.rest) << "[" << row.value << "]";
  }
}

// The control file exists only under the name a row expects, so reaching the memory line already
// proves which name was opened. Action words are put in upper case, while the file name keeps its
// case, as "alt.ctl" shows.
TEST(CommandLine, ActionWordsAndControlFileName) {
  struct Row {
    std::vector<std::string> args;
    std::string action_text;
    std::string control_file;  // name the control file was read under
  } rows[] = {
      {{}, "", "QUORVANE.CTL"},
      {{"ROBOT"}, "ROBOT|", "QUORVANE.CTL"},
      {{"Maint"}, "MAINT|", "QUORVANE.CTL"},
      {{"robot", "MAINT"}, "ROBOT|MAINT|", "QUORVANE.CTL"},
      {{"ROBOT", "ROBOT"}, "ROBOT|ROBOT|", "QUORVANE.CTL"},
      {{"-alt.ctl", "ROBOT"}, "ROBOT|", "alt.ctl"},
      {{"-FIRST.CTL", "-ALT.CTL"}, "", "ALT.CTL"},
  };
  for (const Row& row : rows) {
    ControlFileFixture f;
    f.platform.PutFile("C:\\" + row.control_file, "MAXLEVEL 10\r\n");
    // A leftover value, to show that the text is rebuilt and not appended to.
    f.run.ActionText = "STALE|";
    EXPECT_EQ(f.ReadOnly(row.args), kMemoryLine) << row.action_text;
    EXPECT_EQ(f.run.ActionText, row.action_text);
    EXPECT_EQ(f.run.settings.ControlFileName, row.control_file);
  }
}

// Action words must match whole, so "maintain" is refused although it begins with MAINT, and a
// good word before it does not help. The name of 70 letters shows the cut to 67 in the message.
TEST(CommandLine, Messages) {
  struct Row {
    std::vector<std::string> args;
    std::string console;
  } rows[] = {
      {{"FOO"}, "THE ACTION \"FOO" + kActionError},
      {{"ROBOT", "maintain"}, "THE ACTION \"MAINTAIN" + kActionError},
      {{""}, "THE ACTION \"" + kActionError},
      {{"-ALT.CTL"}, "THE CONTROL FILE \"ALT.CTL\" WAS NOT FOUND\n"},
      {{"-"}, "THE CONTROL FILE \"\" WAS NOT FOUND\n"},
      {{"-C:\\NODIR\\X.CTL"}, "THE CONTROL FILE \"C:\\NODIR\\X.CTL\" WAS NOT FOUND\n"},
      {{"-" + std::string(70, 'A')},
       "THE CONTROL FILE \"" + std::string(67, 'A') + "\" WAS NOT FOUND\n"},
  };
  for (const Row& row : rows) {
    ControlFileFixture f;
    // The default control file is there in every row, so falling back to it after a bad name would
    // show as a successful run.
    f.platform.PutFile("C:\\QUORVANE.CTL", "MAXLEVEL 10\r\n");
    EXPECT_EQ(f.ReadOnly(row.args), row.console) << (row.args.empty() ? "" : row.args.back());
    EXPECT_TRUE(f.stopped);
  }
  // Here even the default file is absent, so the message names it without any option having been
  // given.
  ControlFileFixture missing;
  EXPECT_EQ(missing.ReadOnly(), "THE CONTROL FILE \"QUORVANE.CTL\" WAS NOT FOUND\n");
}

// Blank lines, lines that begin with a blank and comment lines are all unknown keywords, and only
// a blank separates keyword from value: a tab becomes part of the keyword. CR, LF and CR LF each
// end a line, and the last line needs no end. The rows with a good result also show that extra
// blanks do no harm and that nothing behind Ctrl-Z is looked at.
TEST(LineReader, SyntaxOfLines) {
  struct Row {
    std::string ctl, console;
  } rows[] = {
      {"MAXLEVEL 10\r\n\r\nFOLDER 5\r\n", "UNKNOWN KEYWORD \"\" IN CONTROLE FILE\n"},
      {"MAXLEVEL 10\r\n MAXLEVEL 10\r\n", "UNKNOWN KEYWORD \"\" IN CONTROLE FILE\n"},
      {"MAXLEVEL 10\r\n   \r\n", "UNKNOWN KEYWORD \"\" IN CONTROLE FILE\n"},
      {"; comment\r\n", "UNKNOWN KEYWORD \";\" IN CONTROLE FILE\n"},
      {"MaxLevels 10\r\n", "UNKNOWN KEYWORD \"MAXLEVELS\" IN CONTROLE FILE\n"},
      {"MAXLEVEL\t10\r\n", "UNKNOWN KEYWORD \"MAXLEVEL\t10\" IN CONTROLE FILE\n"},
      {std::string(80, 'K') + " 1\r\n",
       "UNKNOWN KEYWORD \"" + std::string(67, 'K') + "\" IN CONTROLE FILE\n"},
      {"maxlevel   50\r\n", kMemoryLine},
      {"MAXLEVEL 50   \r\n", kMemoryLine},
      {"MAXLEVEL 50", kMemoryLine},  // no line end at the end
      {"MAXLEVEL 50\nOKLEVEL 5\rFOLDER 1\r\n", kMemoryLine},
      {"MAXLEVEL 50\r\n\x1a\r\nGARBAGE\r\n", kMemoryLine},  // Ctrl-Z ends the file
      {"MAXLEVEL 50\x1a GARBAGE\r\n", kMemoryLine},
      {"", "YOU DID NOT SPECIFY ANY MAXLEVEL, PLEASE CORRECT\n"},
      {"MAXLEVEL 10\r\nFOO\r\n", "UNKNOWN KEYWORD \"FOO\" IN CONTROLE FILE\n"},
  };
  for (const Row& row : rows) {
    ControlFileFixture f;
    EXPECT_EQ(f.Read(row.ctl), row.console) << "control file:\n" << Shown(row.ctl);
  }
}

TEST(LineReader, LinesBeforeAFaultAreTaken) {
  ControlFileFixture f;
  // Handlers store their values at once, so the two lines before the empty one stay in the
  // settings. Had the final checks run, OKLEVEL would have been raised from 0 to MAXLEVEL, that is
  // to 10.
  EXPECT_EQ(f.Read("MAXLEVEL 10\r\nFOLDER 5\r\n\r\nOKLEVEL 3\r\n"),
            "UNKNOWN KEYWORD \"\" IN CONTROLE FILE\n");
  EXPECT_EQ(f.run.settings.MAXLEVEL, 10);
  EXPECT_EQ(f.run.settings.FOLDER, 5);
  EXPECT_EQ(f.run.settings.OKLEVEL, 0);  // never reached, and no final checks ran
}

// A line is cut after 255 characters; what remains still ends in a blank, so
// the value forms see the whole of the cut line.
TEST(LineReader, LongLinesAreCutAt255) {
  // 8 letters, 244 blanks and 3 digits make 255. The "4" that follows is character 256: if it were
  // kept the level would be 1234, and if the cut came earlier it would lose a digit of 123.
  std::string line = "MAXLEVEL" + std::string(244, ' ') + "123";  // 255 characters
  ControlFileFixture f;
  EXPECT_EQ(f.Read(line + "4 PAST THE CUT\r\n"), kMemoryLine);
  EXPECT_EQ(f.run.settings.MAXLEVEL, 123);
}

// A level of 0 counts as not given, so leaving the keyword out and writing 0 end in the same
// message. The action words make no difference, because the check does not look at them.
TEST(LineReader, MaxLevelIsNeededInEveryRun) {
  for (std::string ctl : {"FOLDER 1\r\n", "MAXLEVEL 0\r\n"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"ROBOT"}, {"MAINT"}, {"ROBOT", "MAINT"}}) {
      ControlFileFixture f;
      EXPECT_EQ(f.Read(ctl, args), "YOU DID NOT SPECIFY ANY MAXLEVEL, PLEASE CORRECT\n")
          << ctl << " with " << args.size() << " action words";
    }
  }
}

// MOREOK, then MAXLEVEL, then the robot checks in their order, then CONFIG.BBS.
TEST(FinalChecks, Order) {
  // The first five rows each break several rules at once, and the message shows which check comes
  // first. The first row, for example, lacks OKFILE, MAXLEVEL and the forwarding directories, yet
  // only MOREOK is reported. The row with *.ARC and *.LZH shows that the first entry without a
  // receiver is the one named. The last row passes all other checks, so the missing CONFIG.BBS is
  // what remains.
  const std::string forward_dirs = "FORWARDDIR FWD\r\nOUTBOUND OUT\r\n";
  struct Row {
    std::string ctl;
    std::vector<std::string> args;
    std::string console;
  } rows[] = {
      {"MOREOK MORE.OK\r\nFORWARD *.ZIP\r\n",
       {},
       "YOU HAVE SPECIFIED A \"MOREOK\"-FILE WITHOUT SPECIFYING AN \"OKFILE\"\n"},
      {"FORWARD *.ZIP 2/5\r\nAREAMAINT\r\n",
       {"ROBOT"},
       "YOU DID NOT SPECIFY ANY MAXLEVEL, PLEASE CORRECT\n"},
      {"MAXLEVEL 10\r\nFORWARD *.ZIP\r\nAREAMAINT\r\n",
       {"MAINT"},
       "IF YOU WANT TO \"FORWARD\" THEN YOU HAVE TO SPECIFY YOUR FORWARDING, AND OUTBOUND DIRS\n"},
      {"MAXLEVEL 10\r\nFORWARD *.ZIP\r\nAREAMAINT\r\n" + forward_dirs,
       {},
       "YOU HAVE TO SPECIFY YOUR \"MATRIX\"-DIR, IF YOU WANT TO MAINTAIN YOUR AREAS.BBS\n"},
      {"MAXLEVEL 10\r\nFORWARD *.ZIP 2/5\r\nFORWARD *.ARC\r\nFORWARD *.LZH\r\nPURGEUSER\r\n" +
           forward_dirs,
       {},
       "YOU MUST SPECIFY WHO YOU WANT TO \"FORWARD\" \"*.ARC\" TO\n"},
      {"MAXLEVEL 10\r\nMOREOK MORE.OK\r\nOKFILE OK.LST\r\nPURGEUSER\r\n",
       {},
       "THE FILE \"CONFIG.BBS\" COULD NO BE OPENED\n"},
  };
  for (const Row& row : rows) {
    ControlFileFixture f;
    EXPECT_EQ(f.Read(row.ctl, row.args), row.console) << "control file:\n" << Shown(row.ctl);
    EXPECT_TRUE(f.stopped);
  }
}

// The three files fail at different stages: a bad value in a line, the missing MAXLEVEL, and the
// missing CONFIG.BBS after all other checks. REPORT has been accepted by then in each case, but
// the report file must not have been touched.
TEST(FinalChecks, FatalErrorLeavesNoReportFile) {
  for (std::string ctl : {"REPORT REPORT.TXT\r\nMAXLEVEL TEN\r\n", "REPORT REPORT.TXT\r\n",
                          "REPORT REPORT.TXT\r\nMAXLEVEL 10\r\nPURGEUSER\r\n"}) {
    ControlFileFixture f;
    f.platform.PutFile("C:\\QUORVANE.CTL", ctl);
    // Cleared after the control file is put in place, so the entries searched below come from the
    // read alone.
    f.platform.ClearLog();
    EXPECT_THROW(ReadControlFile(f.run, {}), FatalStop) << ctl;
    EXPECT_FALSE(f.platform.Exists("C:\\REPORT.TXT")) << ctl;
    // The log is searched too, because a report file that was created and deleted again would pass
    // the check above.
    for (const std::string& entry : f.platform.log()) {
      EXPECT_EQ(entry.find("REPORT.TXT"), std::string::npos) << ctl << entry;
    }
  }
}

TEST(FinalChecks, MemoryLineEndsAGoodRead) {
  ControlFileFixture f;
  // An unusual amount, so the line must show the platform's figure and not a fixed one.
  f.platform.SetFreeMemory(123456);
  EXPECT_EQ(f.Read("MAXLEVEL 10\r\n"), "Memory left : 123456 bytes\n");
  EXPECT_FALSE(f.stopped);
}

}  // namespace
}  // namespace quorvane
