/*
 * Runs the whole log library job on an in-memory drive and compares the library files, the log
 * that is left and, in some tests, the exact console text with what is expected. All tests but the
 * last go through one fixture: the date, period, mailer and files are set first, then a single Run
 * does the work, and the drive is looked at afterwards. The last test swaps in a drive that
 * overrides the platform calls to write into the mailer's log in the middle of a cut, so that it
 * can pin down what happens to lines arriving at each moment.
 */
#include "loglib/log_library.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "loglib/cut_journal.h"
#include "platform/memory_platform.h"

namespace quorvane {
namespace {

constexpr char kSystemLog[] = "C:\\SYSTEM.LOG";
constexpr char kMailerLog[] = "C:\\BT\\BINKLEY.LOG";
// A run without a SYSTEM.LOG still goes on to the mailer's log, so tests that set up only the
// latter expect this line between the heading and the mailer's messages.
constexpr char kNoSystemLog[] = "SYSTEM.LOG not found --- Nothing to do for LOGLIB\n";

// Ends every line with CR LF, the last one too, which is the form the job gives to the lines it
// moves. An empty string in the list gives a blank line, and an empty list gives an empty text.
std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

// One run of the job on the in-memory drive, on the given day.
struct LibraryRun {
  // The period letter is a setting like the others, so a test may still change run.settings
  // between construction and Run.
  explicit LibraryRun(RunDate today, char period = 'D') : dos(memory), run(dos) {
    run.run_date = today;
    run.settings.LogLibPeriod = period;
  }
  // Without this call the job looks at SYSTEM.LOG alone and its heading says LOG-FILE instead of
  // LOG-FILES. The mailer name also decides the library files' extension: BINKLEY gives .BT,
  // FRONTDOOR .FD and DBRIDGE .DB.
  void Mailer(std::string_view mailer, std::string_view log_file) {
    run.settings.LogLibMailer = std::string(mailer);
    run.settings.LogLibLogFile = std::string(log_file);
  }
  // The handle check sits here so that each run through this fixture proves that every opened file
  // was closed again, also on the paths where the cut fails or has nothing to do.
  void Run() {
    LogLibrary(run);
    EXPECT_EQ(memory.OpenHandles(), 0u);
  }

  // The order of these three members matters: dos is built on memory and run on dos, and C++
  // initializes members in the order of their declaration and destroys them in reverse.
  MemoryPlatform memory;
  Dos dos;
  RunContext run;
};

// Year, month, day and day of the week, where Monday counts as 1: 5 April 1989 was a Wednesday,
// hence 3, and 11 April a Tuesday, hence 2. A new date needs the matching weekday.
constexpr RunDate k5Apr1989{1989, 4, 5, 3};
constexpr RunDate k11Apr1989{1989, 4, 11, 2};

// Undated and blank lines belong to the dated line before them, so the two after 10:00:00 move
// with 3 April while "still today" stays in the log. A line one second past midnight already
// counts as today's.
TEST(LogLibrary, DailyCutOfABinkleyLogKeepsToday) {
  LibraryRun r(k5Apr1989);
  r.Mailer("BINKLEY", kMailerLog);
  r.run.settings.LOGLIBDIR = "C:\\LOGS";
  r.memory.PutDir("C:\\LOGS");
  r.memory.PutFile(kMailerLog,
                   Crlf({"+ 03 Apr 10:00:00 BINK Begin", "  continued without a date", "",
                         "> 03 Apr 23:59:59 BINK End", "+ 04 Apr 08:00:00 BINK Begin",
                         "+ 05 Apr 00:00:01 BINK Begin", "  still today"}));
  r.Run();
  EXPECT_EQ(r.memory.Contents("C:\\LOGS\\19890403.BT"),
            Crlf({"+ 03 Apr 10:00:00 BINK Begin", "  continued without a date", "",
                  "> 03 Apr 23:59:59 BINK End"}));
  EXPECT_EQ(r.memory.Contents("C:\\LOGS\\19890404.BT"), Crlf({"+ 04 Apr 08:00:00 BINK Begin"}));
  EXPECT_EQ(r.memory.Contents(kMailerLog), Crlf({"+ 05 Apr 00:00:01 BINK Begin", "  still today"}));
  EXPECT_EQ(r.memory.console(), std::string("Looking at your LOG-FILES\n") + kNoSystemLog +
                                    "Cutting out part of C:\\BT\\BINKLEY.LOG\n"
                                    "from 19890403 to 19890404 (not included)\n"
                                    "Cutting out part of C:\\BT\\BINKLEY.LOG\n"
                                    "from 19890404 to 19890405 (not included)\n");
  EXPECT_FALSE(r.memory.Exists("C:\\QUORVANE.$$$"));
  EXPECT_EQ(r.run.PendingIoError, kNoError);
}

// 1 April 1989 was a Saturday, so the first week in the log has only two days. Its file is named
// for the first date found in it, 19890401, and not for the Monday that began that week. The run
// on Tuesday the 11th keeps the week from the 10th.
TEST(LogLibrary, WeeklyCutRunsFromMondayToSunday) {
  LibraryRun r(k11Apr1989, 'W');
  r.Mailer("BINKLEY", kMailerLog);
  std::vector<std::string> lines;
  for (int day = 1; day <= 11; ++day) {
    char text[64];
    std::snprintf(text, sizeof text, "+ %02d Apr 12:00:00 BINK day %d", day, day);
    lines.push_back(text);
  }
  // Both ends are included, and days count from 1 while the vector counts from 0: join(3, 9) takes
  // lines[2] to lines[8], seven days.
  auto join = [&](int from, int to) {
    std::string s;
    for (int day = from; day <= to; ++day) s += lines[day - 1] + "\r\n";
    return s;
  };
  r.memory.PutFile(kMailerLog, join(1, 11));
  r.Run();
  EXPECT_EQ(r.memory.Contents("C:\\19890401.BT"), join(1, 2));  // Saturday and Sunday
  EXPECT_EQ(r.memory.Contents("C:\\19890403.BT"), join(3, 9));  // Monday to Sunday
  EXPECT_EQ(r.memory.Contents(kMailerLog), join(10, 11));       // this week
  EXPECT_EQ(r.memory.console(), std::string("Looking at your LOG-FILES\n") + kNoSystemLog +
                                    "Cutting out part of C:\\BT\\BINKLEY.LOG\n"
                                    "from 19890401 to 19890403 (not included)\n"
                                    "Cutting out part of C:\\BT\\BINKLEY.LOG\n"
                                    "from 19890403 to 19890410 (not included)\n");
}

// With no line of 5 April there is nothing to keep, and the log is erased instead of being left
// behind empty. The second message still ends at 19890405, a date that no line in the log carries.
TEST(LogLibrary, ALogOfFinishedPeriodsOnlyIsMovedWholeAndErased) {
  LibraryRun r(k5Apr1989);
  // Lines ahead of the first dated one go with its period.
  r.memory.PutFile(kSystemLog, Crlf({"header without a date", "03-Apr-89 10:00  Ann on-line",
                                     "04-Apr-89 11:00  Bob on-line", "   and more"}));
  r.Run();
  EXPECT_FALSE(r.memory.Exists(kSystemLog));
  EXPECT_EQ(r.memory.Contents("C:\\19890403.DAY"),
            Crlf({"header without a date", "03-Apr-89 10:00  Ann on-line"}));
  EXPECT_EQ(r.memory.Contents("C:\\19890404.DAY"),
            Crlf({"04-Apr-89 11:00  Bob on-line", "   and more"}));
  EXPECT_EQ(r.memory.console(),
            "Looking at your LOG-FILE\n"
            "Cutting out part of SYSTEM.LOG\n"
            "from 19890403 to 19890404 (not included)\n"
            "Cutting out part of SYSTEM.LOG\n"
            "from 19890404 to 19890405 (not included)\n");
}

// The first dated line decides: when it is today's, the older line after it stays where it is. A
// single dated line at the very end is not cut either, although its day, 3 April, is finished.
TEST(LogLibrary, NothingToDoLeavesTheLogAsItIs) {
  struct Case {
    const char* name;
    RunDate today;
    std::string log;
  } cases[] = {
      {"first dated line is today", k5Apr1989,
       Crlf({"+ 05 Apr 10:00:00 BINK Begin", "+ 04 Apr 10:00:00 BINK older"})},
      {"the dated line is the last line", k5Apr1989,
       Crlf({"  no date", "+ 03 Apr 10:00:00 BINK Begin"})},
      {"no dated line", k5Apr1989, Crlf({"  no date", "  none either"})},
  };
  for (const Case& c : cases) {
    LibraryRun r(c.today);
    r.Mailer("BINKLEY", kMailerLog);
    r.memory.PutFile(kMailerLog, c.log);
    r.Run();
    EXPECT_EQ(r.memory.Contents(kMailerLog), c.log) << c.name;
    // The log being the only file shows that not even an empty library file, a temporary or a
    // journal was made.
    EXPECT_EQ(r.memory.Files().size(), 1u) << c.name;
    EXPECT_EQ(r.memory.console(), std::string("Looking at your LOG-FILES\n") + kNoSystemLog +
                                      "Nothing to do for LOGLIB\n")
        << c.name;
  }
}

TEST(LogLibrary, LastDecemberOfAYearlessLogIsCutInAJanuaryRun) {
  // No year in the lines: in a run on 2 January 1990, 31 December is 1989's.
  LibraryRun r(RunDate{1990, 1, 2, 2});
  r.Mailer("FRONTDOOR", kMailerLog);
  r.memory.PutFile(kMailerLog,
                   Crlf({"* 30 Dec 22:00:00  FD up", "* 31 Dec 23:00:00  FD Begin",
                         "* 01 Jan 01:00:00  FD Begin", "* 02 Jan 08:00:00  FD today"}));
  r.Run();
  // The year is worked out line by line and shows in the names: 1989 for the two December days,
  // 1990 for 1 January. Putting the run's year on every line would date 30 December 1990, almost a
  // year after the run.
  EXPECT_EQ(r.memory.Contents("C:\\19891230.FD"), Crlf({"* 30 Dec 22:00:00  FD up"}));
  EXPECT_EQ(r.memory.Contents("C:\\19891231.FD"), Crlf({"* 31 Dec 23:00:00  FD Begin"}));
  EXPECT_EQ(r.memory.Contents("C:\\19900101.FD"), Crlf({"* 01 Jan 01:00:00  FD Begin"}));
  EXPECT_EQ(r.memory.Contents(kMailerLog), Crlf({"* 02 Jan 08:00:00  FD today"}));
  EXPECT_EQ(r.memory.Files().size(), 4u);
}

// An empty SYSTEM.LOG gets no message and stays on the drive with its zero length, unlike a log
// whose lines were all moved, which is erased.
TEST(LogLibrary, AnEmptyLogIsPassedSilentlyAndAMissingOneNamed) {
  LibraryRun r(k5Apr1989);
  r.Mailer("FRONTDOOR", "C:\\FD\\FD.LOG");
  r.memory.PutFile(kSystemLog, "");
  r.Run();
  EXPECT_EQ(r.memory.console(),
            "Looking at your LOG-FILES\nC:\\FD\\FD.LOG not found --- Nothing to do for LOGLIB\n");
  EXPECT_TRUE(r.memory.Exists(kSystemLog));
  EXPECT_EQ(r.memory.Files().size(), 1u);
}

// The two old files differ in their ends. The first ends in CR LF and just gets the new line after
// it; the second ends in the middle of a line with a Ctrl-Z, so the mark goes and a line end is
// put in before the new line, which would otherwise run into the old one.
TEST(LogLibrary, ALibraryFileOfTheSameNameKeepsItsLines) {
  LibraryRun r(k5Apr1989);
  r.memory.PutFile("C:\\19890403.DAY", Crlf({"03-Apr-89 09:00  cut before"}));
  r.memory.PutFile("C:\\19890404.DAY", "04-Apr-89 09:00  unfinished last line\x1a");
  r.memory.PutFile(kSystemLog, Crlf({"03-Apr-89 10:00  late", "04-Apr-89 11:00  late too",
                                     "05-Apr-89 00:10  today"}));
  r.Run();
  EXPECT_EQ(r.memory.Contents("C:\\19890403.DAY"),
            Crlf({"03-Apr-89 09:00  cut before", "03-Apr-89 10:00  late"}));
  EXPECT_EQ(r.memory.Contents("C:\\19890404.DAY"),
            Crlf({"04-Apr-89 09:00  unfinished last line", "04-Apr-89 11:00  late too"}));
  EXPECT_EQ(r.memory.Contents(kSystemLog), Crlf({"05-Apr-89 00:10  today"}));
}

TEST(LogLibrary, NewLinesGoOverTheWholeEndMarkOfALibraryFile) {
  const std::string added = Crlf({"03-Apr-89 10:00  late"});
  // 65534 characters, so that two more bytes fill a block of 65536 exactly. With CR LF added, the
  // end marks are the first bytes of the next block; with two Ctrl-Z added, they are the last
  // bytes of this one, and only the next block tells whether text follows them.
  const std::string block(64 * 1024 - 2, 'x');  // the copy's block, less a line end
  // Only an unbroken run of Ctrl-Z at the very end of the file counts as the mark; one with text
  // after it is kept as it is. A file of nothing but marks ends up as if empty, so no line end is
  // put ahead of the new lines.
  struct Case {
    const char* name;
    std::string old, want;
  } cases[] = {
      {"one Ctrl-Z", "a\r\n\x1a", "a\r\n"},
      {"several", "a\r\n\x1a\x1a\x1a", "a\r\n"},
      {"after an unfinished line", "a\x1a\x1a", "a\r\n"},
      {"nothing but the mark", "\x1a\x1a", ""},
      {"text after a Ctrl-Z", "a\x1a\x1a b\r\n", "a\x1a\x1a b\r\n"},
      {"the mark in the next block", block + "\r\n\x1a\x1a", block + "\r\n"},
      {"Ctrl-Z ends a block, text goes on", block + "\x1a\x1a b\r\n", block + "\x1a\x1a b\r\n"},
  };
  for (const Case& c : cases) {
    LibraryRun r(k5Apr1989);
    r.memory.PutFile("C:\\19890403.DAY", c.old);
    r.memory.PutFile(kSystemLog, added + Crlf({"05-Apr-89 00:10  today"}));
    r.Run();
    EXPECT_EQ(r.memory.Contents("C:\\19890403.DAY"), c.want + added) << c.name;
  }
}

// Each file is named for the first date in its period: the November file is 19891110.MTH, not
// 19891101.MTH. November and December fall in one quarter and one year, so Q and Y give the same
// single file, and both keep January and February, which share the run's quarter and year.
TEST(LogLibrary, EachPeriodLetterCutsItsCalendarPeriods) {
  // SYSTEM.LOG from November 1989 to February 1990, cut on 15 February 1990.
  const std::string nov = Crlf({"10-Nov-89 10:00  a", "30-Nov-89 10:00  b"});
  const std::string dec = Crlf({"01-Dec-89 10:00  c", "31-Dec-89 10:00  d"});
  const std::string jan = Crlf({"05-Jan-90 10:00  e"});
  const std::string feb = Crlf({"14-Feb-90 10:00  f", "15-Feb-90 10:00  g"});
  struct File {
    const char* name;
    std::string contents;
  };
  struct Case {
    char letter;
    std::vector<File> files;
    std::string kept;
  } cases[] = {
      {'M', {{"C:\\19891110.MTH", nov}, {"C:\\19891201.MTH", dec}, {"C:\\19900105.MTH", jan}}, feb},
      {'Q', {{"C:\\19891110.QTR", nov + dec}}, jan + feb},
      {'Y', {{"C:\\19891110.YAR", nov + dec}}, jan + feb},
      {'D',
       {{"C:\\19891110.DAY", Crlf({"10-Nov-89 10:00  a"})},
        {"C:\\19891130.DAY", Crlf({"30-Nov-89 10:00  b"})},
        {"C:\\19891201.DAY", Crlf({"01-Dec-89 10:00  c"})},
        {"C:\\19891231.DAY", Crlf({"31-Dec-89 10:00  d"})},
        {"C:\\19900105.DAY", jan},
        {"C:\\19900214.DAY", Crlf({"14-Feb-90 10:00  f"})}},
       Crlf({"15-Feb-90 10:00  g"})},
  };
  for (const Case& c : cases) {
    LibraryRun r(RunDate{1990, 2, 15, 4}, c.letter);
    r.memory.PutFile(kSystemLog, nov + dec + jan + feb);
    r.Run();
    EXPECT_EQ(r.memory.Contents(kSystemLog), c.kept) << c.letter;
    // One more than the library files, for the log itself; a period split in two or a leftover
    // temporary would raise the count.
    EXPECT_EQ(r.memory.Files().size(), c.files.size() + 1) << c.letter;
    for (const File& f : c.files) EXPECT_EQ(r.memory.Contents(f.name), f.contents) << f.name;
  }
}

TEST(LogLibrary, LinesKeepTheirPeriodsOrderAndLength) {
  LibraryRun r(k5Apr1989);
  r.Mailer("DBRIDGE", "C:\\DB.LOG");
  // 15 characters of date and time and 400 more make a line of 415, which has to come out in one
  // piece.
  const std::string long_line = "04/03/89 10:00 " + std::string(400, 'x');
  // LF line ends come out as CR LF; an older line after a newer one stays
  // with the period it comes in.
  r.memory.PutFile("C:\\DB.LOG", long_line +
                                     "\n04/04/89 11:00 b\n04/02/89 12:00 late entry\n"
                                     "04/05/89 01:00 today\n04/03/89 13:00 clock was wrong");
  r.Run();
  EXPECT_EQ(r.memory.Contents("C:\\19890403.DB"), long_line + "\r\n");
  EXPECT_EQ(r.memory.Contents("C:\\19890404.DB"),
            Crlf({"04/04/89 11:00 b", "04/02/89 12:00 late entry"}));
  // The last line had no line end in the log and gets one here. It is dated 3 April but stays,
  // since it comes after the first line of today.
  EXPECT_EQ(r.memory.Contents("C:\\DB.LOG"),
            Crlf({"04/05/89 01:00 today", "04/03/89 13:00 clock was wrong"}));
}

// Expected contents are built beside the logs, line by line, with CR LF whatever end the log's
// line was given.
TEST(LogLibrary, LongLogsOfMixedLinesLoseChangeAndDoubleNone) {
  // Nine finished days and today of SYSTEM.LOG and of a BinkleyTerm log,
  // each over several read blocks: line ends of every kind, undated and
  // long lines, and lines of an older day among a later day's.
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    LibraryRun r(k5Apr1989);
    r.Mailer("BINKLEY", "C:\\BT.LOG");
    // Numbers come straight from the generator and a remainder, not from a library distribution,
    // so a seed gives the same logs with every standard library and a failure can be repeated from
    // the seed it prints.
    std::mt19937 random(seed);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // CR LF stands twice to make up half of the ends. No generated line is empty or begins with
    // LF, so a lone CR is never followed by an LF that would join it into one CR LF.
    const char* ends[] = {"\r\n", "\r\n", "\n", "\r"};
    std::string system_log, binkley_log;
    std::map<std::string, std::string> want;  // file -> contents
    // Days run on past the end of March: 27 to 31 are March, and 32 to 36 become 1 to 5 April, so
    // 36 is the run's own date.
    for (int day = 27; day <= 36; ++day) {
      const int month = day <= 31 ? 3 : 4, dd = day <= 31 ? day : day - 31;
      const char* mon = month == 3 ? "Mar" : "Apr";
      char name[16], system_date[16], binkley_date[16], older[16];
      std::snprintf(name, sizeof name, "1989%02d%02d", month, dd);
      std::snprintf(system_date, sizeof system_date, "%02d-%s-89", dd, mon);
      std::snprintf(binkley_date, sizeof binkley_date, "%02d %s", dd, mon);
      // Gives 20 to 24 March, for example 22 March for day 27. That is before the first day in the
      // log, so such a line must never start a period of its own.
      std::snprintf(older, sizeof older, "%02d-Mar-89", 20 + day % 5);
      const bool today = day == 36;
      // This reference is still good after the next line adds another key, because a std::map does
      // not move its elements on insertion.
      std::string& system_want =
          want[today ? "C:\\SYSTEM.LOG" : std::string("C:\\") + name + ".DAY"];
      std::string& binkley_want = want[today ? "C:\\BT.LOG" : std::string("C:\\") + name + ".BT"];
      for (int i = 0; i < 3000; ++i) {
        std::string line = std::string(system_date) + " 10:" + std::to_string(10 + i % 50) +
                           "  Caller " + std::to_string(i) + " on-line";
        // The first line of a day, i = 0, keeps its date here and in the two tests like it below,
        // since the day's period can only begin at a dated line.
        if (i > 0 && pick(30) == 0) line = "***** undated " + std::to_string(i);
        if (i > 0 && pick(50) == 0) line = std::string(older) + " 09:00  clock was wrong";
        // Up to 70299 characters are added, so some lines may be longer than a whole block of 64
        // KB.
        if (pick(100) == 0) line += std::string(300 + pick(70000), 'x');
        system_log += line + ends[pick(std::size(ends))];
        system_want += line + "\r\n";
        std::string mail = "+ " + std::string(binkley_date) +
                           " 10:00:" + std::to_string(10 + i % 50) + " BINK call to 2:2/" +
                           std::to_string(i);
        if (i > 0 && pick(40) == 0) mail = "  continued " + std::to_string(i);
        binkley_log += mail + ends[pick(std::size(ends))];
        binkley_want += mail + "\r\n";
      }
    }
    r.memory.PutFile(kSystemLog, system_log);
    r.memory.PutFile("C:\\BT.LOG", binkley_log);
    r.Run();
    for (const auto& [file, contents] : want) {
      EXPECT_EQ(r.memory.Contents(file), contents) << file << " seed " << seed;
    }
  }
}

// An error code left from before must not be taken for a failure of this cut, and must not be
// cleared by it either: the files come out cut, and the old code can still be taken afterwards.
TEST(LogLibrary, AFileErrorOfAnEarlierJobNeitherStopsNorIsLost) {
  LibraryRun r(k5Apr1989);
  r.memory.PutFile(kSystemLog, Crlf({"04-Apr-89 11:00  b", "05-Apr-89 11:00  c"}));
  r.dos.RecordFileError(kAccessDenied);
  r.Run();
  EXPECT_EQ(r.memory.Contents("C:\\19890404.DAY"), Crlf({"04-Apr-89 11:00  b"}));
  EXPECT_EQ(r.memory.Contents(kSystemLog), Crlf({"05-Apr-89 11:00  c"}));
  EXPECT_EQ(TakeIoError(r.run), kAccessDenied);
}

// The period is announced before its library file is made, so the message for 3 April appears
// although nothing is written. The cut stops at that first failure: 4 April is not tried, and the
// code stays for the run to take.
TEST(LogLibrary, ALibraryDirectoryThatIsGoneLeavesTheLogWhole) {
  LibraryRun r(k5Apr1989);
  r.run.settings.LOGLIBDIR = "C:\\NOWHERE";  // gone since the control file was read
  const std::string log = Crlf({"03-Apr-89 10:00  a", "04-Apr-89 11:00  b", "05-Apr-89 11:00  c"});
  r.memory.PutFile(kSystemLog, log);
  r.Run();
  EXPECT_EQ(r.memory.Contents(kSystemLog), log);
  EXPECT_EQ(r.memory.Files().size(), 1u);
  EXPECT_EQ(r.memory.console(),
            "Looking at your LOG-FILE\n"
            "Cutting out part of SYSTEM.LOG\n"
            "from 19890403 to 19890404 (not included)\n"
            "SYSTEM.LOG could not be cut, error 3 --- the log keeps every line not in a library "
            "file\n");
  EXPECT_EQ(TakeIoError(r.run), kPathNotFound);
}

// The journal holds one log's cut at a time: a cut a failure left is finished
// first, and no other log's cut may write over its journal meanwhile.
TEST(LogLibrary, AnInterruptedCutGoesFirstAndHoldsTheOtherBack) {
  const std::string day3 = Crlf({"+ 03 Apr 10:00:00 BINK Begin"});
  const std::string mailer_log =
      day3 + Crlf({"+ 04 Apr 08:00:00 BINK Begin", "+ 05 Apr 01:00:00 BINK Begin"});
  const std::string system_log = Crlf({"04-Apr-89 10:00  A line", "05-Apr-89 10:00  Today"});
  auto both_logs = [&](LibraryRun& run) {
    run.Mailer("BINKLEY", kMailerLog);
    run.run.settings.LOGLIBDIR = "C:\\LIB";
    run.memory.PutDir("C:\\LIB");
    run.memory.PutFile(kMailerLog, mailer_log);
    run.memory.PutFile(kSystemLog, system_log);
  };
  LibraryRun r(k5Apr1989);
  both_logs(r);
  // 3 April went into its library file; the log was not replaced.
  r.memory.PutFile("C:\\LIB\\19890403.BT", day3);
  // Sets up the state by hand: the log's path, the bytes at its start, and how far it has been
  // copied. Here that is 30, the 28 characters of 3 April's line and its CR LF, so the run goes on
  // with 4 April's line.
  WriteCutJournal(r.dos, {kMailerLog, mailer_log.substr(0, kCutJournalHeadBytes), day3.size(), {}});
  ASSERT_EQ(r.dos.TakeFileError(), kNoError);
  r.Run();
  EXPECT_EQ(r.memory.Contents("C:\\LIB\\19890403.BT"), day3) << "not cut twice";
  EXPECT_EQ(r.memory.Contents("C:\\LIB\\19890404.BT"), Crlf({"+ 04 Apr 08:00:00 BINK Begin"}));
  EXPECT_EQ(r.memory.Contents("C:\\LIB\\19890404.DAY"), Crlf({"04-Apr-89 10:00  A line"}));
  const std::string& console = r.memory.console();
  // SYSTEM.LOG normally goes first; the journal turns the order round. If the resuming message is
  // missing, find returns npos, the greatest value, and the comparison fails.
  EXPECT_LT(console.find("Resuming an interrupted cut of C:\\BT\\BINKLEY.LOG"),
            console.find("Cutting out part of SYSTEM.LOG"))
      << console;
  EXPECT_FALSE(r.memory.Exists("C:\\QUORVANE.CUT"));

  // A journal of a log that is gone holds every cut back, and says so.
  LibraryRun held(k5Apr1989);
  both_logs(held);
  // With its log gone, this cut cannot be finished, so both logs have to come through the run
  // unchanged and each is reported with the name of the log that holds it back.
  WriteCutJournal(held.dos, {"C:\\GONE.LOG", "", 10, {}});
  held.Run();
  EXPECT_EQ(held.memory.Contents(kMailerLog), mailer_log);
  EXPECT_EQ(held.memory.Contents(kSystemLog), system_log);
  EXPECT_EQ(held.memory.console(),
            "Looking at your LOG-FILES\n"
            "SYSTEM.LOG is not cut: the interrupted cut of C:\\GONE.LOG comes first\n"
            "C:\\BT\\BINKLEY.LOG is not cut: the interrupted cut of C:\\GONE.LOG comes first\n");
}

// binkd opens its log anew for every line, so lines come while the log is
// cut. This drive adds text as binkd does (the log opened to append,
// written, closed), each piece once, just before the first call of its
// moment on the log is carried out. A kPause piece goes into the file the
// log was just before its replacement, when the run waits: as from a writer
// that opened the log then and was held up. A kErased piece makes the log
// anew right after it was erased, as binkd's next line does.
class MailerWritingDrive : public MemoryPlatform {
 public:
  enum class Moment { kRead, kReplace, kErase, kErased, kPause };
  struct Piece {
    Moment moment;
    std::string text;
  };
  // Pieces are used strictly from the front: one whose moment has not come holds back those after
  // it, so a case has to list them in the order in which the cut reaches their moments.
  explicit MailerWritingDrive(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

  // Tells the two uses of the log apart by mode: a handle opened with kReplace is the new text
  // being written, any other one the log being read. The drive's own writers call
  // MemoryPlatform::Open directly and so are not noted here.
  int16_t Open(std::string_view path, OpenMode mode, HostHandle* handle) override {
    int16_t code = MemoryPlatform::Open(path, mode, handle);
    if (code == kNoError && path == kMailerLog) {
      (mode == OpenMode::kReplace ? replacement_ : reading_) = *handle;
    }
    return code;
  }
  int16_t ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                 size_t* got) override {
    if (handle == reading_) Add(Moment::kRead);
    return MemoryPlatform::ReadAt(handle, offset, buffer, got);
  }
  // The old log gives way when the replacement's handle is closed, so the last moment to write
  // into it is just before that. CloseUnsynced below does the same, as the cut may close the
  // replacement through either.
  int16_t Close(HostHandle handle) override {
    if (handle == replacement_) Replacing();
    return MemoryPlatform::Close(handle);
  }
  int16_t CloseUnsynced(HostHandle handle) override {
    if (handle == replacement_) Replacing();
    return MemoryPlatform::CloseUnsynced(handle);
  }
  int16_t Erase(std::string_view path) override {
    if (path != kMailerLog) return MemoryPlatform::Erase(path);
    // This piece goes into the log about to vanish, the kErased piece below into a new file under
    // the same name before the caller gets control back. The cut therefore finds a log it did not
    // make and has to leave its line there.
    Add(Moment::kErase);
    const int16_t code = MemoryPlatform::Erase(path);
    if (!pieces_.empty() && pieces_.front().moment == Moment::kErased) {
      PutFile(kMailerLog, pieces_.front().text);
      pieces_.erase(pieces_.begin());
    }
    return code;
  }
  // The held-up writer writes during the first pause after the replacement, and its handle is then
  // forgotten so that this happens once. Pauses are counted even when nobody waits, for the cases
  // that expect none.
  void Sleep(uint32_t milliseconds) override {
    ++pauses;
    if (held_ >= 0 && !pieces_.empty() && pieces_.front().moment == Moment::kPause) {
      Write(held_);
      held_ = -1;
    }
    MemoryPlatform::Sleep(milliseconds);
  }
  bool all_added() const { return pieces_.empty(); }
  int pauses = 0;

 private:
  // Returns nothing because ASSERT_EQ leaves the function with a plain return, which only compiles
  // in a void function; the same holds for Replacing.
  void Add(Moment now) {
    if (pieces_.empty() || pieces_.front().moment != now) return;
    HostHandle handle = -1;
    ASSERT_EQ(MemoryPlatform::Open(kMailerLog, OpenMode::kAppend, &handle), kNoError);
    Write(handle);
  }
  // The kReplace piece has to go in first, as only then can a kPause piece reach the front. The
  // handle is opened while the path still names the old log, so what is written through it later
  // lands there and not in the replacement.
  void Replacing() {
    Add(Moment::kReplace);
    if (held_ < 0 && !pieces_.empty() && pieces_.front().moment == Moment::kPause) {
      ASSERT_EQ(MemoryPlatform::Open(kMailerLog, OpenMode::kAppend, &held_), kNoError);
    }
  }
  // Writes the first piece through handle, and closes it.
  void Write(HostHandle handle) {
    // The text is copied out since erasing the piece destroys it. The offset of 0 below does not
    // mean the start of the log: both callers' handles were opened to append.
    const std::string text = pieces_.front().text;
    pieces_.erase(pieces_.begin());
    MemoryPlatform::WriteAt(handle, 0,
                            {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    MemoryPlatform::Close(handle);
  }

  std::vector<Piece> pieces_;
  // -1 stands for no handle; for held_ it also means that no writer is waiting.
  HostHandle reading_ = -1, replacement_ = -1, held_ = -1;
};

TEST(LogLibrary, LinesTheMailerAddsWhileTheLogIsCutAreKept) {
  using Moment = MailerWritingDrive::Moment;
  const std::string day3 = Crlf({"+ 03 Apr 10:00:00 BINK Begin"});
  const std::string day4 = Crlf({"+ 04 Apr 08:00:00 BINK Begin"});
  const std::string today = Crlf({"+ 05 Apr 01:00:00 BINK Begin"});
  // As binkd writes them, with LF line ends.
  const std::string added = "+ 05 Apr 09:00:00 [99] call to 2:2/9\n- 05 Apr 09:00:01 [99] done\n";
  const std::string added_kept =
      Crlf({"+ 05 Apr 09:00:00 [99] call to 2:2/9", "- 05 Apr 09:00:01 [99] done"});
  // Lines the mailer adds come out with CR LF, as moved lines do. A line caught in two parts must
  // come out as one: "ha" is in the log when it is read, "lf" and the line end come later, and the
  // log must hold "half" and not two broken lines.
  struct Case {
    const char* name;
    std::vector<MailerWritingDrive::Piece> pieces;
    std::string log, kept;
    // In these cases the run pauses once whenever text came in while the log was read, and not at
    // all when the first addition came only at the replacement or the erasing.
    int pauses = 1;  // for a writer that opened the old log just before it was replaced
  } cases[] = {
      {"while the log is read", {{Moment::kRead, added}}, day3 + day4 + today, today + added_kept},
      {"as the log is replaced",
       {{Moment::kReplace, added}},
       day3 + day4 + today,
       today + added_kept,
       0},
      {"into the old log a moment after its replacement",
       {{Moment::kRead, added}, {Moment::kPause, "+ 05 Apr 09:00:03 [99] late\n"}},
       day3 + day4 + today,
       today + added_kept + Crlf({"+ 05 Apr 09:00:03 [99] late"})},
      {"a line half written into the old log, ended a moment later",
       {{Moment::kRead, added},
        {Moment::kReplace, "+ 05 Apr 09:00:02 [99] ha"},
        {Moment::kPause, "lf\n"}},
       day3 + day4 + today,
       today + added_kept + Crlf({"+ 05 Apr 09:00:02 [99] half"})},
      // The host shows a write that crosses a page a page at a time.
      {"a line caught half written",
       {{Moment::kRead, added + "+ 05 Apr 09:00:02 [99] ha"}, {Moment::kReplace, "lf\n"}},
       day3 + day4 + today,
       today + added_kept + Crlf({"+ 05 Apr 09:00:02 [99] half"})},
      {"a line half written as the log is opened",
       {{Moment::kRead, "lf\n"}},
       day3 + day4 + today + "+ 05 Apr 09:00:02 [99] ha",
       today + Crlf({"+ 05 Apr 09:00:02 [99] half"})},
      {"a log of past days, while it is read", {{Moment::kRead, added}}, day3 + day4, added_kept},
      {"a log of past days, as it is erased",
       {{Moment::kErase, added}},
       day3 + day4,
       added_kept,
       0},
      {"a log of past days, as it is erased and the mailer makes it anew",
       {{Moment::kErase, added}, {Moment::kErased, "+ 05 Apr 09:00:05 [98] BEGIN\n"}},
       day3 + day4,
       "+ 05 Apr 09:00:05 [98] BEGIN\n" + added_kept,
       0},
  };
  // The run is put together by hand here, because LibraryRun owns a plain MemoryPlatform and
  // cannot take this drive.
  for (const Case& c : cases) {
    MailerWritingDrive drive(c.pieces);
    Dos dos(drive);
    RunContext run(dos);
    run.run_date = k5Apr1989;
    run.settings.LogLibPeriod = 'D';
    run.settings.LogLibMailer = "BINKLEY";
    run.settings.LogLibLogFile = kMailerLog;
    drive.PutFile(kMailerLog, c.log);
    LogLibrary(run);
    // Without this check a case could pass although a moment never came and its text was never
    // written.
    EXPECT_TRUE(drive.all_added()) << c.name;
    EXPECT_EQ(drive.pauses, c.pauses) << c.name;
    EXPECT_EQ(drive.Contents(kMailerLog), c.kept) << c.name;
    EXPECT_EQ(drive.Contents("C:\\19890403.BT"), day3) << c.name;
    EXPECT_EQ(drive.Contents("C:\\19890404.BT"), day4) << c.name;
    EXPECT_EQ(drive.Files().size(), 3u) << c.name;  // no temporary, no journal
    EXPECT_EQ(drive.OpenHandles(), 0u) << c.name;
    EXPECT_EQ(run.PendingIoError, kNoError) << c.name;
  }
}

}  // namespace
}  // namespace quorvane
