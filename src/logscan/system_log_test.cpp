/*
 * Checks the system log analysis at two levels. The stamp, event and file name helpers are called
 * directly on small tables of inputs, while the whole job runs on logs put together line by line
 * with At and Stamped. Analyse wraps one such run: it stores the log, sets the stamp left by the
 * previous run, opens the report, runs the job and hands back what it wrote and the stamp it left.
 * The report must be open before the job starts, because report lines go nowhere without a report
 * file. Tests that need a missing log or a failing read drive LogScanRun themselves.
 */
#include "logscan/system_log.h"

#include <gtest/gtest.h>

#include "logscan/log_lines.h"
#include "logscan/testing/logscan_fixture.h"
#include "run/run_state.h"

namespace quorvane {
namespace {

using testing_logscan::LogScanRun;

TEST(StampKey, OrdersStampsAndRefusesNonNumbers) {
  // Each number is read from two fixed columns. A leading blank is accepted (" 4" is 4) and a
  // field cut short by the end of the line counts as far as it goes, but a trailing blank ("1 ")
  // makes the whole key 0. In the last row the year columns do hold a number, 12, yet the day
  // columns hold "De", so the key is 0 as well.
  struct Case {
    std::string stamp;
    int32_t want;
  } cases[] = {
      {"04-DEC-89 12:30", 89 * 600000 + 12 * 50000 + 4 * 1440 + 12 * 60 + 30},
      {"04-dec-89 12:30", 89 * 600000 + 12 * 50000 + 4 * 1440 + 12 * 60 + 30},
      {" 4-Jan-90  9:05", 90 * 600000 + 1 * 50000 + 4 * 1440 + 9 * 60 + 5},
      {"01-JAN-80 00:00", 80 * 600000 + 50000 + 1440},
      {"15-MAY-92 00:00", 92 * 600000 + 5 * 50000 + 15 * 1440},
      {"15-XYZ-92 00:00", 92 * 600000 + 1 * 50000 + 15 * 1440},  // unknown month
      {"15-N||-92 00:00", 92 * 600000 + 1 * 50000 + 15 * 1440},
      {"04-DEC-8x 12:30", 0},
      {"04-DEC-89 12:3", 89 * 600000 + 12 * 50000 + 4 * 1440 + 12 * 60 + 3},  // short line
      {"04-DEC-89 12:3x", 0},
      {"04-DEC-89 1 :30", 0},
      {"", 0},
      {"Dec  4 12:30:00", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StampKey(c.stamp), c.want) << c.stamp;
  // Within a century keys rise with time; 00 follows 99 with a smaller key.
  EXPECT_LT(StampKey("31-DEC-89 23:59"), StampKey("01-JAN-90 00:00"));
  // Months have unequal lengths, but the weight of 50000 exceeds the most a day and time can add,
  // 31 x 1440 + 1439 = 46079. Without the year, the left key is 100000 + 40320 + 1439 = 141759 and
  // the right one 150000 + 1440 = 151440.
  EXPECT_LT(StampKey("28-FEB-90 23:59"), StampKey("01-MAR-90 00:00"));
  // The two-digit year is used as it stands: 99 gives 60046079, 00 gives 51440.
  EXPECT_GT(StampKey("31-DEC-99 23:59"), StampKey("01-JAN-00 00:00"));
}

TEST(PrepareEvent, MakesBlanksSingleAndUpperCases) {
  EXPECT_EQ(PrepareEvent("John   Doe  on-line at 2400"), "JOHN DOE ON-LINE AT 2400");
  // Blanks at the ends are reduced to one, not trimmed away.
  EXPECT_EQ(PrepareEvent("  x  "), " X ");
  // Letters above 127 must change case too, by the code page and not by ASCII rules.
  EXPECT_EQ(PrepareEvent("\x86se \x91\x9b"), "\x8fSE \x92\x9d");  // code page 865
}

// The directory is cut off before the dot is looked for, so the dot in UP.DIR does not count. The
// first dot of the name then starts the extension: FILE.TAR.GZ splits into FILE and .TAR.GZ, which
// is cut to .TAR.
TEST(UploadedFileName, KeepsNameAndExtensionCut) {
  struct Case {
    std::string path, want;
  } cases[] = {
      {"C:\\FILES\\LONGFILENAME.ZIP", "LONGFILE.ZIP"},
      {"C:\\UP\\FILE.TAR.GZ", "FILE.TAR"},
      {"C:\\UP\\README", "README"},
      {"A:NEWS.TXT", "NEWS.TXT"},
      {"C:\\UP.DIR\\DOC", "DOC"},
      {"FOO.ZIP", "FOO.ZIP"},
      {"C:\\UP\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UploadedFileName(c.path), c.want) << c.path;
}

// Log lines of one visit, stamped in December 1989 at 10:mm.
std::string At(int minute, std::string_view event) {
  // Two digits keep the stamp at 15 columns; a minute of 100 or more would push the event out of
  // column 18.
  std::string m = minute < 10 ? "0" + std::to_string(minute) : std::to_string(minute);
  return "04-Dec-89 10:" + m + "  " + std::string(event);
}

// A line with the stamp columns as given, padded to 15, and the separators.
std::string Stamped(std::string_view stamp, std::string_view event) {
  std::string line(stamp);
  // A stamp longer than 15 is cut here, so the event starts in column 18 whatever is passed.
  line.resize(15, ' ');
  return line + "  " + std::string(event);
}

// A text shorter than start simply compares unequal; position 0 is valid even for an empty text.
bool Begins(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// What one run left behind, copied out so that it outlives the fixture inside Analyse.
struct Analysed {
  std::string console;
  std::string report;
  std::string last_stamp;
};

Analysed Analyse(const std::vector<std::string>& log, std::string last_stamp = kDefaultLogStamp) {
  LogScanRun f;
  f.PutLog(log);
  f.run.run_state.LastLogStamp = last_stamp;
  f.OpenReport();
  AnalyseSystemLog(f.run);
  // The job drops its own I/O errors, so none may be pending once it returns.
  EXPECT_EQ(TakeIoError(f.run), kNoError);
  EXPECT_TRUE(f.Messages().empty());  // no template is set
  Analysed a{f.memory.console(), f.Report(), f.run.run_state.LastLogStamp};
  EXPECT_EQ(f.memory.OpenHandles(), 0u);
  return a;
}

// Three log-ons count: John, Ann's second and Bob's. Ann's first is left out because both the
// not-in-file line and the re-entering line follow it. An upload is recognised by cutting two
// letters off the first word: UPLOADED leaves UPLOAD, while UPLOADS leaves UPLOA and fails. A
// log-on needs ON-LINE as the third word, so Zorro and Jan van Dijk leave Bob as the current
// caller.
TEST(AnalyseSystemLog, CountsCallsNewCallersAndUploads) {
  Analysed a = Analyse({
      At(0, "John Doe on-line at 2400 baud"),
      At(1, "Uploaded C:\\FILES\\LONGFILENAME.ZIP"),
      At(2, "Ann  Smith ON-LINE at 9600 baud"),
      At(2, "Name not in user file!"),
      At(2, "Re-entering user name ..."),
      At(3, "Ann Smith on-line at 9600 baud"),  // after retyping: a normal call
      At(4, "Bob Brown on-line at 1200 baud"),
      At(4, "Name not in user file!"),
      At(4, "Asking for a password"),
      At(5, "Uploading C:\\UP\\FILE.TAR.GZ"),
      At(6, "Upload C:\\UP\\NOT.ZIP"),             // neither UPLOAD
      At(6, "Uploads C:\\UP\\NOT.ARC"),            // nor UPLOADS
      At(7, "Zorro on-line at 2400 baud"),         // one word: no log-on
      At(8, "Uploaded C:\\UP\\ZORRO.ZIP"),         // credited to Bob Brown
      At(9, "Jan van Dijk on-line at 2400 baud"),  // three words: no log-on
      At(10, "Uploaded C:\\UP\\Dijk.arj"),
  });
  EXPECT_EQ(a.console, "Analysing log\n");
  // Names keep the blank behind their second word, hence the blank before each line end.
  EXPECT_EQ(a.report,
            "I have found 3 calls.\r\n\r\n"
            "I found 1 New user, and I've listed him/her below :\r\n\r\n"
            "BOB BROWN \r\n"
            "\r\n"
            "I thought you'd like to know what new files, there are.\r\n\r\n"
            "There are 4 new files, and they are :\r\n\r\n"
            "LONGFILE.ZIP By JOHN DOE \r\n"
            "FILE.TAR By BOB BROWN \r\n"
            "ZORRO.ZIP By BOB BROWN \r\n"
            "DIJK.ARJ By BOB BROWN \r\n"
            "\r\n");
  // The stamp is stored as the log spells it, not upper-cased like the events.
  EXPECT_EQ(a.last_stamp, "04-Dec-89 10:10");
}

TEST(AnalyseSystemLog, SingularWordsForOne) {
  Analysed a = Analyse({
      At(0, "John Doe on-line at 2400 baud"),
      At(0, "Name not in user file!"),
      At(1, "Uploaded C:\\UP\\A.ZIP"),
  });
  EXPECT_EQ(a.report,
            "I have found 1 call.\r\n\r\n"
            "I found 1 New user, and I've listed him/her below :\r\n\r\n"
            "JOHN DOE \r\n\r\n"
            "I thought you'd like to know what new files, there are.\r\n\r\n"
            "There are 1 new file, and it is :\r\n\r\n"
            "A.ZIP By JOHN DOE \r\n\r\n");
}

// Nothing follows Cid's log-on, so the events handed over as next are empty: he counts as a call,
// not as a new caller.
TEST(AnalyseSystemLog, TwoNewCallersAndTheLastLinesOfTheLog) {
  // A log-on in the last line, and one whose check line is the last.
  Analysed a = Analyse({
      At(0, "Ann Smith on-line"),
      At(0, "Name not in user file!"),
      At(1, "Bob Brown on-line"),
      At(1, "Name not in user file!"),
      At(2, "Cid Cole on-line"),
  });
  EXPECT_TRUE(Begins(a.report,
                     "I have found 3 calls.\r\n\r\n"
                     "I found 2 New users, and I've listed them below :\r\n\r\n"
                     "ANN SMITH \r\nBOB BROWN \r\n\r\n"
                     "I thought"))
      << a.report;
}

// No log-on has set the current caller yet, so the entry ends right after "By ".
TEST(AnalyseSystemLog, UploadBeforeAnyLogOnHasNoCaller) {
  Analysed a = Analyse({At(0, "Uploaded C:\\UP\\A.ZIP")});
  EXPECT_NE(a.report.find("\r\nA.ZIP By \r\n"), std::string::npos) << a.report;
}

TEST(AnalyseSystemLog, NothingNewReportsZeroAndKeepsTheStamp) {
  const std::vector<std::string> log = {At(0, "John Doe on-line"), At(5, "Uploaded A.ZIP")};
  Analysed a = Analyse(log, "04-DEC-89 10:05");
  EXPECT_EQ(a.console, "Analysing log\nSkipping past 04-DEC-89 10:05\n");
  EXPECT_EQ(a.report,
            "I have found 0 calls.\r\n\r\n"
            "I found 0 New users.\r\n\r\n"
            "\r\n"
            "I thought you'd like to know what new files, there are.\r\n\r\n"
            "Well there are NO new files, some lazy users.\r\n");
  // The log spells the month Dec, so DEC shows that the old stamp was kept and not rewritten from
  // a skipped line.
  EXPECT_EQ(a.last_stamp, "04-DEC-89 10:05");
}

// Stamps matter only until the first line beyond the old one; from there on every line counts, so
// Dan, Eve and Fay make 3. The new stamp is that of the last dated line by position, which can be
// earlier than the old stamp, as 10:02 is here.
TEST(AnalyseSystemLog, SkipsUpToAndIncludingTheStampedMinute) {
  Analysed a = Analyse(
      {
          At(3, "Ann Smith on-line"), Stamped("not a stamp", "Bob Brown on-line"),
          At(5, "Cid Cole on-line"),  // same minute as the stamp: passed over
          At(6, "Dan Dow on-line"),   // the new part starts here
          At(2, "Eve Eng on-line"),   // an earlier stamp inside the new part counts
          Stamped("garbage line", "Fay Fox on-line"),  // key 0 inside it counts too
      },
      "04-DEC-89 10:05");
  EXPECT_EQ(a.console, "Analysing log\nSkipping past 04-DEC-89 10:05\n");
  EXPECT_TRUE(Begins(a.report, "I have found 3 calls.\r\n")) << a.report;
  // The garbage line is read but marks nothing: the earlier stamp before it does.
  EXPECT_EQ(a.last_stamp, "04-Dec-89 10:02");
}

// The default stamp passes no key at all rather than a low one, so even a leading line without a
// date counts; with a real stamp such a line is passed over.
TEST(AnalyseSystemLog, DefaultStampReadsTheWholeLogWithoutSkipping) {
  Analysed a = Analyse({Stamped("no stamp here", "Ann Smith on-line"), At(0, "Bob Brown on-line")});
  EXPECT_EQ(a.console, "Analysing log\n");
  EXPECT_TRUE(Begins(a.report, "I have found 2 calls.\r\n")) << a.report;
}

TEST(AnalyseSystemLog, ALastLineWithoutADateKeepsTheStampOfTheLineBefore) {
  struct Case {
    const char* name;
    std::vector<std::string> log;
    // Goes into the run state ahead of the job; after is what must stand there once it is done.
    // Where no line has a date, the two are equal.
    const char* before;
    const char* after;
  } cases[] = {
      {"empty last line",
       {At(0, "Ann Smith on-line"), At(1, "Ann Smith off-line"), ""},
       kDefaultLogStamp,
       "04-Dec-89 10:01"},
      {"line of stars",
       {At(2, "Ann Smith on-line"), "**************************"},
       kDefaultLogStamp,
       "04-Dec-89 10:02"},
      {"no dated line at all", {"", "*****"}, "03-DEC-89 23:59", "03-DEC-89 23:59"},
      {"no dated line, first run", {"", "*****"}, kDefaultLogStamp, kDefaultLogStamp},
  };
  for (const Case& c : cases) {
    Analysed a = Analyse(c.log, c.before);
    EXPECT_EQ(a.last_stamp, c.after) << c.name;
  }
}

TEST(AnalyseSystemLog, ALogEndingInAnEmptyLineIsNotReadAgain) {
  std::vector<std::string> log = {At(0, "Ann Smith on-line"), At(0, "Name not in user file!"),
                                  At(3, "Uploaded C:\\UP\\A.ZIP"), ""};
  Analysed first = Analyse(log);
  EXPECT_NE(first.report.find("I found 1 New user,"), std::string::npos) << first.report;
  // The BBS appends one visit; the next run reads only that one.
  log.push_back(At(9, "Bob Brown on-line"));
  log.push_back("");
  // Each call builds a fresh LogScanRun, so the stamp alone carries over. The old empty line has
  // key 0 and is skipped with the dated lines up to 10:03.
  Analysed next = Analyse(log, first.last_stamp);
  EXPECT_EQ(next.console, "Analysing log\nSkipping past 04-Dec-89 10:03\n");
  EXPECT_TRUE(Begins(next.report, "I have found 1 call.\r\n\r\nI found 0 New users.\r\n"))
      << next.report;
  EXPECT_NE(next.report.find("NO new files"), std::string::npos) << next.report;
  EXPECT_EQ(next.last_stamp, "04-Dec-89 10:09");
}

TEST(AnalyseSystemLog, MissingLogDoesNothing) {
  LogScanRun f;
  f.run.run_state.LastLogStamp = "04-DEC-89 10:05";
  // With the report open, an empty one proves that the job wrote nothing.
  f.OpenReport();
  AnalyseSystemLog(f.run);
  EXPECT_EQ(f.memory.console(), "");
  EXPECT_EQ(f.Report(), "");
  EXPECT_EQ(f.run.run_state.LastLogStamp, "04-DEC-89 10:05");
  EXPECT_EQ(TakeIoError(f.run), kNoError);
}

TEST(AnalyseSystemLog, ReportsEveryNameAndEntryPast500) {
  std::vector<std::string> log;
  for (int i = 0; i < 1200; ++i) {
    log.push_back(At(0, "Caller N" + std::to_string(i) + " on-line"));
    log.push_back(At(0, "Name not in user file!"));
    log.push_back(At(0, "Uploaded C:\\UP\\F" + std::to_string(i) + ".ZIP"));
  }
  Analysed a = Analyse(log);
  EXPECT_TRUE(Begins(a.report, "I have found 1200 calls.\r\n\r\n"));
  EXPECT_NE(a.report.find("I found 1200 New users,"), std::string::npos);
  EXPECT_NE(a.report.find("There are 1200 new files,"), std::string::npos);
  // The last of each is listed, in order behind the ones before it.
  size_t name = a.report.find("\r\nCALLER N1199 \r\n");
  EXPECT_NE(name, std::string::npos);
  // If the earlier name were missing, find would give npos, the largest size_t, and this check
  // would fail too.
  EXPECT_LT(a.report.find("\r\nCALLER N1198 \r\n"), name);
  EXPECT_NE(a.report.find("\r\nF1199.ZIP By CALLER N1199 \r\n"), std::string::npos);
}

// The increment of 32767 is converted back to int16_t and becomes -32768, which still takes the
// plural since it is not 1.
TEST(AnalyseSystemLog, CallCountIsSigned16Bit) {
  // The count is the BBS's signed 16-bit word: call 32768 wraps it.
  for (int calls : {32767, 32768}) {
    std::vector<std::string> log(calls, At(0, "Ann Smith on-line"));
    Analysed a = Analyse(log);
    std::string want = calls == 32767 ? "32767" : "-32768";
    EXPECT_TRUE(Begins(a.report, "I have found " + want + " calls.\r\n")) << a.report.substr(0, 30);
  }
}

TEST(AnalyseSystemLog, LongLogIsReadInOnePass) {
  // Lines across many read blocks; the 3-line window must not lose any.
  std::vector<std::string> log;
  for (int i = 0; i < 20000; ++i) {
    log.push_back(At(i % 60, "Caller Number on-line at 2400 baud"));
    log.push_back(At(i % 60, "Read message " + std::to_string(i) + std::string(40, ' ') + "x"));
  }
  log.push_back("05-Dec-89 00:00  Last Caller on-line");
  // The new caller is recognised only from this last line, so the window must still deliver it
  // when the log ends.
  log.push_back("05-Dec-89 00:01  Name not in user file!");
  LogScanRun f;
  f.PutLog(log);
  f.OpenReport();
  AnalyseSystemLog(f.run);
  std::string report = f.Report();
  EXPECT_TRUE(Begins(report, "I have found 20001 calls.\r\n"));
  EXPECT_NE(report.find("I found 1 New user, and I've listed him/her below :\r\n\r\nLAST CALLER "),
            std::string::npos);
  EXPECT_EQ(f.run.run_state.LastLogStamp, "05-Dec-89 00:01");
}

TEST(AnalyseSystemLog, ReadErrorEndsTheNewPartAtTheLastWholeLine) {
  // Lines of 61 bytes: the first read holds this many whole lines.
  const size_t whole = LogLines::kBlockSize / 61;
  std::vector<std::string> log;
  for (size_t i = 0; i < whole * 3; ++i) {
    log.push_back(At(static_cast<int>(i % 60), "Caller Number on-line " + std::string(20, '.')));
  }
  // The expected count rests on this length, 59 characters and a two-byte line end, so the test
  // stops here if the line text is changed.
  ASSERT_EQ(log[0].size() + 2, 61u);
  LogScanRun f;
  f.PutLog(log);
  // The log is three times as long as the first read covers, so a second read is sure to be tried,
  // and it fails.
  f.faults.FailCall("ReadAt", 2, kReadPastEnd);
  f.OpenReport();
  AnalyseSystemLog(f.run);
  EXPECT_EQ(TakeIoError(f.run), kNoError);
  EXPECT_TRUE(Begins(f.Report(), "I have found " + std::to_string(whole) + " calls.\r\n"));
  // Lines are numbered from 0, so the last whole one is whole - 1; the cut to 15 removes the
  // separators At adds.
  EXPECT_EQ(f.run.run_state.LastLogStamp, At(static_cast<int>((whole - 1) % 60), "").substr(0, 15));
  // The log must be closed after a failed read as well.
  EXPECT_EQ(f.memory.OpenHandles(), 0u);
}

}  // namespace
}  // namespace quorvane
