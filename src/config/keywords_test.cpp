// The keywords of the file lists, users, greetings, message base and log
// library: every message, the repeat rules and the stored values.
#include <gtest/gtest.h>

#include <functional>

#include "config/testing/control_file_fixture.h"

namespace quorvane {
namespace {

using testing_config::ControlFileFixture;
using testing_config::kMemoryLine;
using testing_config::Lines;
using testing_config::Shown;

// One control file and the exact console text that reading it must give.
struct MessageRow {
  std::string ctl;
  std::string console;  // everything the console shows, fatal message included
};

// Whether a test puts the BBS configuration on the in-memory disk before the control file is read.
enum class BbsFile { kAbsent, kPresent };

// Runs each row and compares the whole console text, so an extra line fails a row just as a
// missing one does.
void ExpectConsole(const std::vector<MessageRow>& rows, BbsFile bbs = BbsFile::kAbsent) {
  for (const MessageRow& row : rows) {
    // A new fixture for each row: settings left from the row before would set off the messages
    // about repeated keywords.
    ControlFileFixture f;
    // The file has to be in place before Read, which is where the control file is worked through.
    if (bbs == BbsFile::kPresent) f.PutBbsConfig();
    EXPECT_EQ(f.Read(row.ctl), row.console) << "control file:\n" << Shown(row.ctl);
  }
}

// Most rows end in a fatal message, so nothing follows it on the console; the SPECLIST row with
// NONE.TXT carries on and shows its warning before the memory line. The numbers sit at edges:
// 40000 and -32769 do not fit int16_t, and 257 and 65537 would both turn into the valid board 1 if
// they were narrowed to 8 or 16 bits. Texts are compared with their exact spacing. BOXTYPE sxdq
// must name X, in upper case, and not the later Q.
TEST(ControlKeywords, EveryMessage) {
  ExpectConsole({
      {"FLSEARCH NONE.CTL\r\n", "THE FLSEARCH FILE \"NONE.CTL\" WAS NOT FOUND\n"},
      {"FLSEARCH\r\n", "THE FLSEARCH FILE \"\" WAS NOT FOUND\n"},
      {"OUTPUTFILE NODIR\\FILES.LST\r\n",
       "THE OUTPUT FILE \"NODIR\\FILES.LST\" COULD NOT BE OPENED\n"},
      {"FILEDATE DD-MM-YY\r\nFILEDATE DD.MM\r\n", "YOU MAY ONLY SPECIFY ONE \"FILEDATE\"\n"},
      {"HEADERFILE NONE.TXT\r\n", "THE HEADER FILE \"NONE.TXT\" COULD NOT BE OPENED\n"},
      {"HEADERFILE\r\n", "THE HEADER FILE \"\" COULD NOT BE OPENED\n"},
      {"OKLEVEL TEN\r\n", "THE SPECIFIED OKLEVEL \"TEN\" IS INVALID\n"},
      {"OKLEVEL\r\n", "THE SPECIFIED OKLEVEL \"\" IS INVALID\n"},
      {"MAXLEVEL 50 60\r\n", "THE SPECIFIED MAXLEVEL \"50 60\" IS INVALID\n"},
      {"MAXLEVEL 40000\r\n", "THE SPECIFIED MAXLEVEL \"40000\" IS INVALID\n"},
      {"MAXLEVEL -32769\r\n", "THE SPECIFIED MAXLEVEL \"-32769\" IS INVALID\n"},
      {"BOXTYPE SDSDD\r\n", "THE BOXTYPE \"SDSDD\" IS NOT 4 CHARACTERS LONG\n"},
      {"BOXTYPE S D S\r\n", "THE BOXTYPE \"SDS\" IS NOT 4 CHARACTERS LONG\n"},
      {"BOXTYPE\r\n", "THE BOXTYPE \"\" IS NOT 4 CHARACTERS LONG\n"},
      {"BOXTYPE SDSX\r\n", "THE CHARACTER \"X\" IS NOT A VALID BOXTYPE, USE ONLY (S OR D)\n"},
      {"BOXTYPE sxdq\r\n", "THE CHARACTER \"X\" IS NOT A VALID BOXTYPE, USE ONLY (S OR D)\n"},
      {"OKFILE A.OK\r\nOKFILE B.OK\r\n", "YOU MAY ONLY SPECIFY ONE \"OKFILE\"\n"},
      {"NEWFILEHEAD A.TXT\r\nNEWFILEHEAD B.TXT\r\n", "YOU MAY ONLY SPECIFY ONE \"NEWFILEHEAD\"\n"},
      {"NEWFILES NEW.LST 7\r\nNEWFILES NEW.LST 7\r\n", "YOU MAY ONLY SPECIFY ONE \"NEWFILES\"\n"},
      {"NEWFILES NEW.LST SEVEN\r\n",
       "THE SPECIFIED NUMBER OF DAYS \"SEVEN\"IS INVALID FOR \"NEWFILES\"\n"},
      {"NEWFILES NEW.LST\r\n", "THE SPECIFIED NUMBER OF DAYS \"\"IS INVALID FOR \"NEWFILES\"\n"},
      {"MOREOK A.OK\r\nMOREOK B.OK\r\n", "YOU MAY ONLY SPECIFY ONE \"MOREOK\"-FILE\n"},
      {"FOLDER 5\r\nFOLDER 6\r\n", "YOU MAY ONLY SPECIFY ONE \"FOLDER\"\n"},
      {"FOLDER 0\r\n", "THE SPECIFIED FOLDER \"0\" IS INVALID, VALID FOLDERS ARE 1-200\n"},
      {"FOLDER 201\r\n", "THE SPECIFIED FOLDER \"201\" IS INVALID, VALID FOLDERS ARE 1-200\n"},
      {"FOLDER 257\r\n", "THE SPECIFIED FOLDER \"257\" IS INVALID, VALID FOLDERS ARE 1-200\n"},
      {"FOLDER 65537\r\n", "THE SPECIFIED FOLDER \"65537\" IS INVALID, VALID FOLDERS ARE 1-200\n"},
      {"FOLDER\r\n", "THE SPECIFIED FOLDER \"\" IS INVALID, VALID FOLDERS ARE 1-200\n"},
      {"WELCOMEMSG WELCOME.TXT\r\nWELCOMEMSG WELCOME.TXT\r\n",
       "YOU MAY ONLY SPECIFY ONE \"WELCOMEMSG\"\n"},
      {"WELCOMEMSG NONE.TXT HELLO\r\n", "THE \"WELCOMEMSG\" >>NONE.TXT<< COULD NOT BE FOUND\n"},
      {"WELCOMEMSG\r\n", "THE \"WELCOMEMSG\" >><< COULD NOT BE FOUND\n"},
      {"UPLOADMSG THANKS.TXT\r\nUPLOADMSG THANKS.TXT\r\n",
       "YOU MAY ONLY SPECIFY ONE \"UPLOADMSG\"\n"},
      {"UPLOADMSG NONE.TXT\r\n", "THE \"UPLOADMSG\" >>NONE.TXT<< COULD NOT BE FOUND\n"},
      {"REPORT A.RPT\r\nREPORT B.RPT\r\n", "YOU MAY ONLY SPECIFY ONE \"REPORT\"-FILE\n"},
      {Lines("EXCLUDE C:\\FILES\r\n", 201), "YOU MAY ONLY SPECIFY UP TO 200 EXCLUDES\n"},
      {Lines("MARKUSER 90\r\n", 101), "YOU MAY ONLY SPECIFY UP TO 100 MARKUSERS\n"},
      {"MARKUSER NINETY\r\n", "THE DAYS \"NINETY\" ARE NOT VALID\n"},
      {"MARKUSER\r\n", "THE DAYS \"\" ARE NOT VALID\n"},
      {"MARKUSER 90 HIGH\r\n", "THE SECURITY LEVEL \"HIGH\" IS NOT VALID\n"},
      {"MARKUSER 90 10 LOW\r\n", "THE NEW SECURITY LEVEL \"LOW\" FOR MARKUSER IS INVALID\n"},
      {"MARKUSER 90 10 5 6\r\n", "THE NEW SECURITY LEVEL \"5 6\" FOR MARKUSER IS INVALID\n"},
      {"DOWNLOADTOP TOP.LST\r\nDOWNLOADTOP TOP2.LST\r\n", "YOU MAY ONLY SPECIFY ONE DOWNLOADTOP\n"},
      {"DOWNLOADTOP TOP.LST TEN\r\n",
       "THE SPECIFIED NUMBER OF FILES \"TEN\" TO INCLUDE IN THE TOP TEN IS INVALID\n"},
      {"DOWNLOADTOP TOP.LST 70000\r\n",
       "THE SPECIFIED NUMBER OF FILES \"70000\" TO INCLUDE IN THE TOP TEN IS INVALID\n"},
      {"DOWNLOADTOP TOP.LST 0\r\n",
       "THE NUMBER OF FILES IN THE DOWNLOAD TOP MUST BE BETWEEN 1 AND 100\n"},
      {"DOWNLOADTOP TOP.LST 101\r\n",
       "THE NUMBER OF FILES IN THE DOWNLOAD TOP MUST BE BETWEEN 1 AND 100\n"},
      {Lines("SPECLIST S.LST 10\r\n", 101), "YOU MAY ONLY SPECIFY UP TO 100 SPECIAL LISTS\n"},
      {"SPECLIST S.LST TEN\r\n", "THE SECURITY LEVEL \"TEN\" IS INVALID\n"},
      {"SPECLIST S.LST\r\n", "THE SECURITY LEVEL \"\" IS INVALID\n"},
      {"SPECLIST S.LST 10 NONE.TXT\r\nMAXLEVEL 10\r\n",
       std::string("THE SPECIFIED USER-INFO-FILE \"NONE.TXT\" DOES NOT EXIST --- LIST WILL NOT BE "
                   "DETAILED\n") +
           kMemoryLine},
      {"LOGLIB HOURLY\r\n",
       "YOU MAY ONLY SPECIFY \"DAILY\", \"WEEKLY\", \"MONTHLY\", \"QUARTERLY\" OR \"YEARLY\" FOR "
       "LOGLIB\n"},
      {"LOGLIB\r\n",
       "YOU MAY ONLY SPECIFY \"DAILY\", \"WEEKLY\", \"MONTHLY\", \"QUARTERLY\" OR \"YEARLY\" FOR "
       "LOGLIB\n"},
      {"LOGLIB DAILY OPUS C:\\OPUS.LOG\r\n",
       "SORRY, ONLY \"BINKLEY\", \"FRONTDOOR\", AND \"DBRIDGE\" SUPPORTED\n"},
      {"LOGLIBDIR LIB\r\nLOGLIBDIR LIB\r\n", "YOU MAY ONLY SPECIFY ONE \"LOGLIBDIR\"\n"},
      {"LOGLIBDIR NODIR\\\r\n", "THE SPECIFIED LOGLIBDIR \"NODIR\"  IS INVALID\n"},
      {"LOGLIBDIR HEADER.TXT\r\n", "THE SPECIFIED LOGLIBDIR \"HEADER.TXT\"  IS INVALID\n"},
      {"KILLBYNUM 0 10\r\n",
       "THE SPECIFIED MESSAGE BOARD NUMBER \"0\" IS INVALID, VALID NUMBERS ARE 1-200\n"},
      {"KILLBYNUM 1 100 201 10\r\n",
       "THE SPECIFIED MESSAGE BOARD NUMBER \"201\" IS INVALID, VALID NUMBERS ARE 1-200\n"},
      {"KILLBYNUM 1\r\n", "THE SPECIFIED NUMBER \"\" IS INVALID FOR \"KILLBYNUM\"\n"},
      {"KILLBYNUM 1 MANY\r\n", "THE SPECIFIED NUMBER \"MANY\" IS INVALID FOR \"KILLBYNUM\"\n"},
      {"KILLBYAGE X 30\r\n",
       "THE SPECIFIED MESSAGE BOARD NUMBER \"X\" IS INVALID, VALID NUMBERS ARE 1-200\n"},
      {"KILLBYAGE 1 30 2 OLD\r\n",
       "THE SPECIFIED NUMBER OF DAYS \"OLD\" IS INVALID FOR \"KILLBYAGE\"\n"},
  });
}

// The counterpart of the rows above with 201 and 101 lines: exactly 200 excludes, 100 mark rules
// and 100 special lists must pass without a message. PURGEUSER has no limit, since it only sets a
// flag. These rows run with the BBS configuration present.
TEST(ControlKeywords, LimitsAreTakenUpToTheirCount) {
  const std::string max = "MAXLEVEL 10\r\n";
  ExpectConsole(
      {
          {Lines("EXCLUDE C:\\FILES\r\n", 200) + max, kMemoryLine},
          {Lines("MARKUSER 90\r\n", 100) + max, kMemoryLine},
          {Lines("SPECLIST S.LST 10\r\n", 100) + max, kMemoryLine},
          {Lines("PURGEUSER\r\n", 300) + max, kMemoryLine},
      },
      BbsFile::kPresent);
}

// A once keyword counts only when its line left a value.
TEST(ControlKeywords, OnceCountsOnlyLinesThatLeftAValue) {
  // Ends each accepted file here, so that the only console text left to expect is the memory line.
  const std::string max = "MAXLEVEL 10\r\n";
  // In the first four rows the empty line leaves an empty setting, so the second line is taken as
  // the first. NEWFILES cannot show this, because a line without a number of days already ends the
  // run.
  ExpectConsole({
      {"OKFILE\r\nOKFILE A.OK\r\n" + max, kMemoryLine},
      {"FILEDATE\r\nFILEDATE DD.MM\r\n" + max, kMemoryLine},
      {"REPORT\r\nREPORT A.RPT\r\n" + max, kMemoryLine},
      {"DOWNLOADTOP\r\nDOWNLOADTOP TOP.LST\r\n" + max, kMemoryLine},
      {"NEWFILES\r\n", "THE SPECIFIED NUMBER OF DAYS \"\"IS INVALID FOR \"NEWFILES\"\n"},
  });
}

// A control file, a function that picks out the settings of interest as text, and the text wanted.
// Several fields are joined with a bar so that one comparison covers them.
struct ValueRow {
  std::string ctl;
  // Returns a string of its own, so one row type serves text, numbers and flags alike.
  std::function<std::string(const Settings&)> get;
  std::string want;
};

// Reads each row in a new fixture and checks the console before the value, so a row that stops
// with a fatal message shows that message in the failure.
void ExpectValues(const std::vector<ValueRow>& rows) {
  for (const ValueRow& row : rows) {
    ControlFileFixture f;
    // The added line comes last, so it also overrides a MAXLEVEL in the row itself.
    std::string console = f.Read(row.ctl + "MAXLEVEL 10\r\n");
    EXPECT_EQ(console, kMemoryLine) << "control file:\n" << Shown(row.ctl);
    EXPECT_EQ(row.get(f.run.settings), row.want) << "control file:\n" << Shown(row.ctl);
  }
}

// Takes an int so that the int16_t settings widen and print as numbers, sign included.
std::string Num(int n) { return std::to_string(n); }

// Rows with an empty control file show the defaults. Lower-case input is expected back in upper
// case, and runs of blanks as one. The fixture's run date is 4 December 1989: NEWFILES with 3
// gives 19891201, 4 crosses into November, and 0 and -3 both stay on 19891204. The rows of 40 and
// 80 equal letters show the cuts at 30 and 70. REQUESTMSG keeps its closing blank, unlike the
// other texts.
TEST(ControlKeywords, StoredValues) {
  ExpectValues({
      {"", [](const Settings& s) { return s.FLSEARCH + "|" + s.BOXTYPE + "|" + s.REQUESTMSG; },
       "FLSEARCH.CTL||"},
      {"flsearch areas.ctl\r\n", [](const Settings& s) { return s.FLSEARCH; }, "AREAS.CTL"},
      {"FILEDATE DD-MM-YY\r\n", [](const Settings& s) { return s.FILEDATE; }, "DD-MM-AA"},
      {"FILEDATE DD MM  YYYY\r\n", [](const Settings& s) { return s.FILEDATE; }, "DD MM AAAA"},
      {"FILEDATE " + std::string(40, 'D') + "\r\n", [](const Settings& s) { return s.FILEDATE; },
       std::string(30, 'D')},
      {"BOXTYPE S D S D\r\n", [](const Settings& s) { return s.BOXTYPE; }, "SDSD"},
      {"BOXTYPE ddss\r\n", [](const Settings& s) { return s.BOXTYPE; }, "DDSS"},
      {"OKLEVEL 20\r\n", [](const Settings& s) { return Num(s.OKLEVEL); }, "20"},
      {"OKLEVEL -5\r\n", [](const Settings& s) { return Num(s.OKLEVEL); }, "-5"},
      {"OKFILE OK.LST\r\nMOREOK MORE.OK\r\n",
       [](const Settings& s) { return s.OKFILE + "|" + s.MOREOK; }, "OK.LST|MORE.OK"},
      {"NEWFILEHEAD NEWHEAD.TXT IGNORED\r\n", [](const Settings& s) { return s.NEWFILEHEAD; },
       "NEWHEAD.TXT"},
      {"NEWFILES NEW.LST 3\r\n",
       [](const Settings& s) { return s.NEWFILES + "|" + s.NewFilesSince; }, "NEW.LST|19891201"},
      {"NEWFILES NEW.LST 4\r\n", [](const Settings& s) { return s.NewFilesSince; }, "19891130"},
      {"NEWFILES NEW.LST 0\r\n", [](const Settings& s) { return s.NewFilesSince; }, "19891204"},
      {"NEWFILES NEW.LST -3\r\n", [](const Settings& s) { return s.NewFilesSince; }, "19891204"},
      {"FOLDER 1\r\n",
       [](const Settings& s) { return Num(s.FOLDER) + (s.MessageCleanup ? " on" : " off"); },
       "1 on"},
      {"FOLDER 200\r\n", [](const Settings& s) { return Num(s.FOLDER); }, "200"},
      {"", [](const Settings& s) { return s.MessageCleanup ? "on" : "off"; }, "off"},
      {"EXCLUDE c:\\files\\games MORE\r\nEXCLUDE " + std::string(80, 'X') + "\r\n",
       [](const Settings& s) { return s.ExcludeList.at(0) + "|" + s.ExcludeList.at(1); },
       "C:\\FILES\\GAMES|" + std::string(70, 'X')},
      {"DOWNLOADTOP TOP.LST\r\n",
       [](const Settings& s) { return s.DOWNLOADTOP + "|" + Num(s.TopCount); }, "TOP.LST|10"},
      {"DOWNLOADTOP TOP.LST 100\r\n", [](const Settings& s) { return Num(s.TopCount); }, "100"},
      {"DOWNLOADTOP TOP.LST 1\r\n", [](const Settings& s) { return Num(s.TopCount); }, "1"},
      {"REQUESTMSG new uploads\r\n", [](const Settings& s) { return s.REQUESTMSG; },
       "New Uploads "},
      {"REQUESTMSG 2ND FLOOR-ROOM\r\n", [](const Settings& s) { return s.REQUESTMSG; },
       "2nd Floor-Room "},
      {"REQUESTMSG\r\n", [](const Settings& s) { return s.REQUESTMSG; },
       "Matrix FileRequest Possible"},
      {"REPORT quorvane.rpt EXTRA\r\n", [](const Settings& s) { return s.REPORT; }, "QUORVANE.RPT"},
      {"LOGLIB weekly\r\n",
       [](const Settings& s) {
         // Built as a one-character string first; adding a char to the literal would move a
         // pointer instead of joining text. Without a mailer on the line both other fields stay
         // empty.
         return std::string(1, s.LogLibPeriod) + "|" + s.LogLibMailer + "|" + s.LogLibLogFile;
       },
       "W||"},
      {"LOGLIB Q FRONTDOOR C:\\FD\\FD.LOG\r\n",
       [](const Settings& s) {
         // The short form Q with a mailer and a log file fills all three fields from one line.
         return std::string(1, s.LogLibPeriod) + "|" + s.LogLibMailer + "|" + s.LogLibLogFile;
       },
       "Q|FRONTDOOR|C:\\FD\\FD.LOG"},
      {"LOGLIB YEARLY DBRIDGE\r\n",
       [](const Settings& s) { return s.LogLibMailer + "|" + s.LogLibLogFile; }, "DBRIDGE|"},
      {"LOGLIB D BINKLEY BT.LOG\r\nLOGLIB MONTHLY\r\n",
       [](const Settings& s) {
         // The second line brings only a period, so M replaces D while the mailer and log file of
         // the first line remain.
         return std::string(1, s.LogLibPeriod) + "|" + s.LogLibMailer + "|" + s.LogLibLogFile;
       },
       "M|BINKLEY|BT.LOG"},
      {"LOGLIBDIR C:\\LIB\\\r\n", [](const Settings& s) { return s.LOGLIBDIR; }, "C:\\LIB"},
      {"SPECLIST SYSOPS.LST 100 INFO.TXT\r\nSPECLIST TWITS.LST -1\r\n",
       [](const Settings& s) {
         // at() throws if an entry is missing, so a short list fails the test instead of being
         // read past its end. INFO.TXT must exist in the fixture, or the console would hold the
         // warning and the name would stay empty. The second list shows that a negative level is
         // taken and that the info file may be left out.
         const auto& a = s.SpecialLists.at(0);
         const auto& b = s.SpecialLists.at(1);
         return a.ListFile + "|" + Num(a.Level) + "|" + a.InfoFile + "/" + b.ListFile + "|" +
                Num(b.Level) + "|" + b.InfoFile;
       },
       "SYSOPS.LST|100|INFO.TXT/TWITS.LST|-1|"},
  });
}

// The last of several lines is the one that counts.
TEST(ControlKeywords, LastWins) {
  // These keywords have no repeat test, so the second line simply overwrites the first. The
  // MAXLEVEL row gives only one line of its own: the 10 it wants comes from the line that
  // ExpectValues adds after it.
  ExpectValues({
      {"FLSEARCH FLSEARCH.CTL\r\nFLSEARCH AREAS.CTL\r\n",
       [](const Settings& s) { return s.FLSEARCH; }, "AREAS.CTL"},
      {"OUTPUTFILE A.LST\r\nOUTPUTFILE B.LST\r\n", [](const Settings& s) { return s.OUTPUTFILE; },
       "B.LST"},
      {"HEADERFILE HEADER.TXT\r\nHEADERFILE WELCOME.TXT\r\n",
       [](const Settings& s) { return s.HEADERFILE; }, "WELCOME.TXT"},
      {"OKLEVEL 5\r\nOKLEVEL 7\r\n", [](const Settings& s) { return Num(s.OKLEVEL); }, "7"},
      {"MAXLEVEL 5\r\n", [](const Settings& s) { return Num(s.MAXLEVEL); }, "10"},
      {"BOXTYPE SSSS\r\nBOXTYPE DDDD\r\n", [](const Settings& s) { return s.BOXTYPE; }, "DDDD"},
      {"REQUESTMSG ONE\r\nREQUESTMSG TWO\r\n", [](const Settings& s) { return s.REQUESTMSG; },
       "Two "},
  });
}

// An OKLEVEL of 0 counts as not given, so the first two rows end with 10, the MAXLEVEL that
// ExpectValues adds. Any check of the stored level has to look at it after the whole file is read.
TEST(ControlKeywords, OkLevelDefaultsToMaxLevel) {
  ExpectValues({
      {"", [](const Settings& s) { return Num(s.OKLEVEL); }, "10"},
      {"OKLEVEL 0\r\n", [](const Settings& s) { return Num(s.OKLEVEL); }, "10"},
      {"OKLEVEL 3\r\n", [](const Settings& s) { return Num(s.OKLEVEL); }, "3"},
  });
}

// The first part needs no template file and shows the default subjects. The rows after it show
// that a subject on the line replaces the default, in upper case and with single blanks, and that
// 80 letters are cut to 72.
TEST(ControlKeywords, Greetings) {
  ExpectValues({
      {"", [](const Settings& s) { return s.WelcomeSubject + "|" + s.UploadSubject; },
       "Welcome|Thanks"},
  });
  // The greetings need CONFIG.BBS.
  struct Row {
    std::string ctl, welcome, upload;
  } rows[] = {
      {"WELCOMEMSG WELCOME.TXT\r\nUPLOADMSG THANKS.TXT\r\n", "Welcome", "Thanks"},
      {"WELCOMEMSG welcome.txt  hello  there\r\nUPLOADMSG THANKS.TXT THANK YOU\r\n", "HELLO THERE",
       "THANK YOU"},
      {"WELCOMEMSG WELCOME.TXT " + std::string(80, 'W') + "\r\n", std::string(72, 'W'), "Thanks"},
  };
  for (const Row& row : rows) {
    ControlFileFixture f;
    f.PutBbsConfig();
    // A missing template would put a fatal message in place of the memory line, so this also
    // proves that both files were found.
    EXPECT_EQ(f.Read(row.ctl + "MAXLEVEL 10\r\n"), kMemoryLine) << row.ctl;
    // Refers into the fixture, so it is good only within this turn of the loop.
    const Settings& s = f.run.settings;
    EXPECT_EQ(s.WELCOMEMSG, "WELCOME.TXT") << row.ctl;
    EXPECT_EQ(s.WelcomeSubject, row.welcome) << row.ctl;
    EXPECT_EQ(s.UploadSubject, row.upload) << row.ctl;
  }
}

// One to three numbers on the line, with the values the omitted ones fall back to. The last row
// spells out -1 as the new level and adds extra blanks, and must store the same -1 that an omitted
// number gives.
TEST(ControlKeywords, MarkUserForms) {
  struct Row {
    std::string line;
    int16_t days, highest, new_level;
  } rows[] = {
      {"MARKUSER 90", 90, 32767, -1},
      {"MARKUSER 90 10", 90, 10, -1},
      {"MARKUSER 90 10 5", 90, 10, 5},
      {"markuser   30   20   -1", 30, 20, -1},
  };
  for (const Row& row : rows) {
    ControlFileFixture f;
    f.PutBbsConfig();
    EXPECT_EQ(f.Read(row.line + "\r\nMAXLEVEL 10\r\n"), kMemoryLine) << row.line;
    // An ASSERT, because the next line indexes the list: with no rule stored the test must end
    // here.
    ASSERT_EQ(f.run.settings.MarkUserRules.size(), 1u) << row.line;
    const MarkUserRule& rule = f.run.settings.MarkUserRules[0];
    EXPECT_EQ(rule.Days, row.days) << row.line;
    EXPECT_EQ(rule.HighestLevel, row.highest) << row.line;
    EXPECT_EQ(rule.NewLevel, row.new_level) << row.line;
    // Reading the control file stores only the number of days; the date stays empty at this point.
    EXPECT_EQ(rule.CutoffDate, "") << row.line;
  }
}

// Three lines share boards: board 1 gets a count twice, board 2 a count and an age from different
// keywords, board 200 an age only. The lines add to the same rules, and a later number replaces an
// earlier one of the same kind.
TEST(ControlKeywords, KillRules) {
  ControlFileFixture f;
  EXPECT_EQ(f.Read("KILLBYNUM 1 100 2 50\r\n"
                   "KILLBYAGE 2 30 200 1\r\n"
                   "KILLBYNUM 1 80\r\n"
                   "MAXLEVEL 10\r\n"),
            kMemoryLine);
  const Settings& s = f.run.settings;
  EXPECT_TRUE(s.MessageCleanup);
  // Rules are stored from index 0, so board 1 is entry 0 and board 200 the last entry used here.
  const KillRule& b1 = s.KillRules[0];
  const KillRule& b2 = s.KillRules[1];
  const KillRule& b200 = s.KillRules[199];
  EXPECT_TRUE(b1.ByCount);
  EXPECT_EQ(b1.MaxMessages, 80);  // the later line for board 1 wins
  EXPECT_FALSE(b1.ByAge);
  EXPECT_TRUE(b2.ByCount);
  EXPECT_EQ(b2.MaxMessages, 50);
  // Both marks hold together: KILLBYAGE must not clear what KILLBYNUM set for the same board.
  EXPECT_TRUE(b2.ByAge);
  // November has 30 days, so 30 days before 4 December 1989 is 4 November.
  EXPECT_EQ(b2.CutoffDate, "19891104");
  EXPECT_TRUE(b200.ByAge);
  EXPECT_EQ(b200.CutoffDate, "19891203");
  EXPECT_FALSE(b200.ByCount);
  // Boards 3 to 199 were on no line, so an index that is off by one would show up here or in the
  // checks above.
  for (int board = 3; board < 200; ++board) {
    EXPECT_FALSE(s.KillRules[board - 1].ByAge || s.KillRules[board - 1].ByCount) << board;
  }
}

// With no arguments the run is a full one and the old list must be gone; with ROBOT the same line
// only stores the name, and the file keeps its text.
TEST(ControlKeywords, OutputFileIsEmptiedOnlyInAFullRun) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"ROBOT"}}) {
    ControlFileFixture f;
    // The file starts with text in it, so that an emptied file can be told from an untouched one.
    f.platform.PutFile("C:\\FILES.LST", "old list\r\n");
    EXPECT_EQ(f.Read("OUTPUTFILE FILES.LST\r\nMAXLEVEL 10\r\n", args), kMemoryLine);
    EXPECT_EQ(f.platform.Contents("C:\\FILES.LST"), args.empty() ? "" : "old list\r\n")
        << args.size();
  }
  // The same line must also work when the file is not there yet.
  ControlFileFixture created;
  EXPECT_EQ(created.Read("OUTPUTFILE NEW.LST\r\nMAXLEVEL 10\r\n"), kMemoryLine);
  EXPECT_TRUE(created.platform.Exists("C:\\NEW.LST"));
  // An empty name sends the list to standard output; nothing is created.
  ControlFileFixture empty;
  // The memory line alone proves that an empty name is accepted without a message.
  EXPECT_EQ(empty.Read("OUTPUTFILE\r\nMAXLEVEL 10\r\n"), kMemoryLine);
  EXPECT_EQ(empty.run.settings.OUTPUTFILE, "");
}

}  // namespace
}  // namespace quorvane
