/*
 * Feeds tables of log lines and start dates to the date and period functions and compares the
 * strings they return. For line dates, one table keeps the run on the last day of a year, so that
 * no line is put back a year, and the other moves the day of the run to force that step. The rest
 * covers the mailer words, the end of each kind of period and the library names. Dates are
 * DateText throughout, so expected values are plain text, empty for a line without a valid date.
 */
#include "loglib/log_period.h"

#include <gtest/gtest.h>

#include <string>

#include "util/dates.h"

namespace quorvane {
namespace {

// Raw columns and finished date are checked side by side, as LogLineDate judges nothing: "
// continued" gives "in01  ", an unknown month name counting as 01, and only LineDate turns it
// down. For " 3-Apr-89" the raw "8904 3" is accepted and written anew from its numbers as
// 19890403.
TEST(LineDate, ReadsEachTypesColumns) {
  struct Case {
    LogType type;
    const char* line;
    // Only the Binkley and FrontDoor rows take their year from this; the other types read it from
    // the line.
    uint16_t run_year;
    // Can be shorter than six characters, since columns past the end of the line add nothing:
    // "04/05" has no year and gives "0405".
    const char* digits;  // LogLineDate
    const char* date;    // LineDate
  } cases[] = {
      {LogType::kSystem, "03-Apr-89 14:22  Ann Smith on-line", 1989, "890403", "19890403"},
      {LogType::kSystem, "31-dec-99 23:59  x", 2000, "991231", "19991231"},
      {LogType::kSystem, "01-Jan-00 00:01  x", 2000, "000101", "20000101"},
      {LogType::kSystem, "29-Feb-88 00:01  x", 1989, "880229", "20880229"},  // 88 is not above 88
      {LogType::kSystem, "29-Feb-89 10:00  x", 1989, "890229", ""},          // no such day
      {LogType::kSystem, " 3-Apr-89 14:22  x", 1989, "8904 3", "19890403"},  // blank in front
      {LogType::kSystem, "03-Foo-89 14:22  x", 1989, "890103", "19890103"},  // unknown month
      {LogType::kSystem, "   continued", 1989, "in01  ", ""},
      {LogType::kSystem, "", 1989, "01", ""},
      {LogType::kBinkley, "+ 04 Apr 10:00:01 BINK Begin", 1989, "890404", "19890404"},
      {LogType::kBinkley, "> 31 Dec 23:00:00 BINK End", 1990, "901231", "19901231"},
      {LogType::kBinkley, "+ 05 Apr 10:00:01 BINK", 2024, "240405", "20240405"},
      {LogType::kBinkley, "+ 05 Apr", 2005, "050405", "20050405"},
      {LogType::kBinkley, "+ 05 De", 1989, "891205", "19891205"},  // the line ends in the name
      {LogType::kBinkley, "  ------", 1989, "8901--", ""},
      {LogType::kFrontDoor, "* 30 Jun 12:00:00  FD", 1989, "890630", "19890630"},
      {LogType::kFrontDoor, "* 31 Jun 12:00:00  FD", 1989, "890631", ""},
      {LogType::kDBridge, "04/05/89 10:00 Call", 1989, "890405", "19890405"},
      {LogType::kDBridge, "12/31/05 10:00 Call", 2006, "051231", "20051231"},
      {LogType::kDBridge, "13/05/89 10:00 Call", 1989, "891305", ""},
      {LogType::kDBridge, " 4/ 5/89 10:00 Call", 1989, "89 4 5", "19890405"},
      {LogType::kDBridge, "04/05", 1989, "0405", ""},
  };
  for (const Case& c : cases) {
    // On the last day of the year every day of it lies behind the run.
    const std::string today = DateOf(c.run_year, 12, 31);
    EXPECT_EQ(LogLineDate(c.type, c.line, today), c.digits) << '"' << c.line << '"';
    EXPECT_EQ(LineDate(c.type, c.line, today), c.date) << '"' << c.line << '"';
  }
}

// The comparison is strict and looks at month and day only: with today 20270102, "1231" is greater
// than "0102" and goes to 2026, while "0102" itself stays in 2027. The year is settled before the
// date is checked, so 29 February stands or falls by the year it lands in.
TEST(LineDate, AYearlessDayAfterTodayIsOfTheYearBefore) {
  struct Case {
    LogType type;
    const char* line;
    const char* today;
    const char* date;
  } cases[] = {
      {LogType::kBinkley, "+ 31 Dec 23:59:58 [801] call to 2:2/5", "20270102", "20261231"},
      {LogType::kBinkley, "+ 02 Jan 00:00:01 [802] call to 2:2/5", "20270102", "20270102"},
      {LogType::kBinkley, "+ 03 Jan 00:00:01 [803] call to 2:2/5", "20270102", "20260103"},
      {LogType::kFrontDoor, "* 31 Dec 23:00:00  FD", "20000101", "19991231"},
      {LogType::kFrontDoor, "* 01 Jan 00:10:00  FD", "20000101", "20000101"},
      {LogType::kBinkley, "+ 29 Feb 12:00:00 BINK", "19970102", "19960229"},  // a leap year before
      {LogType::kBinkley, "+ 29 Feb 12:00:00 BINK", "19970301", ""},          // none this year
      {LogType::kBinkley, "+ 15 Jun 12:00:00 BINK", "19900615", "19900615"},
      {LogType::kBinkley, "+ 16 Jun 12:00:00 BINK", "19900615", "19890616"},
      // Lines that carry their year keep it whatever the day.
      {LogType::kSystem, "31-Dec-26 23:59  x", "20270102", "20261231"},
      {LogType::kDBridge, "12/31/27 10:00 Call", "20270102", "20271231"},
  };
  for (const Case& c : cases) {
    // The day of the run is in the message too, because the same line appears with different days.
    EXPECT_EQ(LineDate(c.type, c.line, c.today), c.date) << '"' << c.line << "\" " << c.today;
  }
}

TEST(MailerLogType, KnowsTheThreeMailers) {
  EXPECT_EQ(MailerLogType("BINKLEY"), LogType::kBinkley);
  EXPECT_EQ(MailerLogType("FRONTDOOR"), LogType::kFrontDoor);
  EXPECT_EQ(MailerLogType("DBRIDGE"), LogType::kDBridge);
  // An empty word gives nothing rather than kSystem, which no word selects.
  EXPECT_EQ(MailerLogType(""), std::nullopt);
  EXPECT_EQ(MailerLogType("binkley"), std::nullopt);  // settings are upper case
}

// PeriodEnd is exclusive, and the library is named by the start given, not by the first day of the
// calendar period: 19890415 with M ends at 19890501 but is called 19890415.MTH. For Q, August
// gives (8 - 1) / 3 * 3 + 4 = 10, so October; November gives 13, which rolls over to January.
TEST(PeriodOf, EndsAfterTheCalendarPeriod) {
  struct Case {
    char letter;
    const char* start;
    const char* end;
    const char* name;
  } cases[] = {
      {'D', "19890403", "19890404", "19890403.DAY"},
      {'D', "19891231", "19900101", "19891231.DAY"},
      {'D', "19920228", "19920229", "19920228.DAY"},
      // 2 April 1989 was a Sunday: every weekday ends on the next Monday.
      {'W', "19890402", "19890403", "19890402.WEK"},
      {'W', "19890403", "19890410", "19890403.WEK"},
      {'W', "19890404", "19890410", "19890404.WEK"},
      {'W', "19890405", "19890410", "19890405.WEK"},
      {'W', "19890406", "19890410", "19890406.WEK"},
      {'W', "19890407", "19890410", "19890407.WEK"},
      {'W', "19890401", "19890403", "19890401.WEK"},
      {'W', "19991229", "20000103", "19991229.WEK"},  // over the year's end
      {'W', "20240226", "20240304", "20240226.WEK"},  // over a leap day
      {'M', "19890415", "19890501", "19890415.MTH"},
      {'M', "19891201", "19900101", "19891201.MTH"},
      {'Q', "19890101", "19890401", "19890101.QTR"},
      {'Q', "19890331", "19890401", "19890331.QTR"},
      {'Q', "19890401", "19890701", "19890401.QTR"},
      {'Q', "19890815", "19891001", "19890815.QTR"},
      {'Q', "19891130", "19900101", "19891130.QTR"},
      {'Y', "19890403", "19900101", "19890403.YAR"},
      {'Y', "19991231", "20000101", "19991231.YAR"},
  };
  for (const Case& c : cases) {
    // The SYSTEM type lets the letter pick the extension, and the empty directory leaves the bare
    // file name.
    LogPeriod p = PeriodOf(c.letter, LogType::kSystem, c.start, "");
    EXPECT_EQ(p.PeriodStart, c.start) << c.letter << ' ' << c.start;
    EXPECT_EQ(p.PeriodEnd, c.end) << c.letter << ' ' << c.start;
    EXPECT_EQ(p.LibraryName, c.name) << c.letter << ' ' << c.start;
  }
}

// For a mailer the letter moves only PeriodEnd, so the extension stays the mailer's own whichever
// period is asked for.
TEST(PeriodOf, MailerLibrariesAreNamedByTheMailerAndLieInTheLibraryDirectory) {
  EXPECT_EQ(PeriodOf('D', LogType::kBinkley, "19890403", "").LibraryName, "19890403.BT");
  EXPECT_EQ(PeriodOf('W', LogType::kFrontDoor, "19890403", "").LibraryName, "19890403.FD");
  EXPECT_EQ(PeriodOf('Y', LogType::kDBridge, "19890403", "").LibraryName, "19890403.DB");
  EXPECT_EQ(PeriodOf('D', LogType::kBinkley, "19890403", "C:\\LOGS").LibraryName,
            "C:\\LOGS\\19890403.BT");
  EXPECT_EQ(PeriodOf('M', LogType::kSystem, "19890403", "LIB").LibraryName, "LIB\\19890403.MTH");
}

}  // namespace
}  // namespace quorvane
