/*
 * Pins the date functions down by tables of inputs and wanted results, each test looping over its
 * own table and naming the failing case in its message. The tables hold mostly edges: leap years,
 * month and year ends, broken text and parts outside their range. The day steps are tested against
 * each other and then serve as the measure for DaysBefore, which has to agree with repeated
 * PrevDay. The tests share no state and can run in any order.
 */
#include "util/dates.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(DatesTest, DaysInMonth) {
  struct Case {
    int16_t year, month, want;
  };
  // 1900 and 2100 divide by 4 but keep 28 days in February; 2000 divides by 400 and gets 29.
  const Case cases[] = {{1989, 1, 31},  {1989, 4, 30}, {1989, 2, 28}, {1988, 2, 29},
                        {1900, 2, 28},  {2000, 2, 29}, {2100, 2, 28}, {1989, 12, 31},
                        {1989, 11, 30}, {1989, 7, 31}, {1989, 8, 31}};
  for (const Case& c : cases) {
    EXPECT_EQ(DaysInMonth(c.year, c.month), c.want) << c.year << "-" << c.month;
  }
}

TEST(DatesTest, IsValidDate) {
  struct Case {
    const char* s;
    bool want;
  };
  // A blank counts only in front of a digit: in "1989 4 4" both parts are " 4", while the month
  // part of "19891 04" is "1 " and fails.
  const Case cases[] = {
      {"19891204", true},  {"20000229", true},  {"19880229", true},  {"19891231", true},
      {"19800101", true},  {"1989 4 4", true},  // blanks in front of digits are allowed
      {"19000229", false}, {"19890229", false}, {"19891301", false}, {"19891200", false},
      {"19890001", false}, {"19890431", false}, {"1989120", false},  {"198912041", false},
      {"", false},         {"1989AB04", false}, {"19891 04", false}, {"1989-104", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDate(c.s), c.want) << "s=\"" << c.s << "\"";
}

TEST(DatesTest, DateOf) {
  struct Case {
    uint16_t year, month, day;
    const char* want;
  };
  // 1980 is the first year that gives a text. Month 123 makes the nine characters "198912304", of
  // which "19891230" is left.
  const Case cases[] = {{1989, 4, 4, "19890404"},   {1979, 12, 31, ""}, {1980, 1, 1, "19800101"},
                        {1989, 12, 24, "19891224"}, {0, 1, 1, ""},      {2026, 7, 9, "20260709"},
                        {1989, 123, 4, "19891230"}};  // cut to 8
  for (const Case& c : cases) {
    EXPECT_EQ(DateOf(c.year, c.month, c.day), c.want) << c.year << "/" << c.month << "/" << c.day;
  }
}

// Year 0 tells the caller that some part failed: "1989XX04" has a good year, yet it ends as 0
// because the month is no number.
TEST(DatesTest, SplitDate) {
  struct Case {
    const char* d;
    int16_t year, month, day;
  };
  // Parts that are not set keep the caller's sentinel 77.
  const Case cases[] = {
      {"19891204", 1989, 12, 4},
      {"20000229", 2000, 2, 29},
      {"", 0, 77, 77},  // year fails: 0, nothing after it set
      {"XXXX1204", 0, 77, 77},
      {"1989XX04", 0, 0, 77},  // month fails: month 0, year 0, day left alone
      {"198912", 0, 12, 0},    // day missing
      {"19891 04", 0, 0, 77},
  };
  for (const Case& c : cases) {
    // Set anew for each case, so that a part left alone shows 77 and not the value of the case
    // before.
    int16_t year = 77, month = 77, day = 77;
    SplitDate(c.d, &year, &month, &day);
    EXPECT_EQ(year, c.year) << "d=\"" << c.d << "\"";
    EXPECT_EQ(month, c.month) << "d=\"" << c.d << "\"";
    EXPECT_EQ(day, c.day) << "d=\"" << c.d << "\"";
  }
}

// AAAA has to be replaced before AA, which would otherwise match inside it. "DDD" holds one pair,
// so its last D stays.
TEST(DatesTest, FormatDate) {
  struct Case {
    const char* d;
    const char* tmpl;
    const char* want;
  };
  const Case cases[] = {
      {"19891204", "DD/MM-AAAA", "04/12-1989"},
      {"19891204", "DD.MM.AA", "04.12.89"},
      {"19891204", "AAAAMMDD", "19891204"},
      {"19891204", "Date: D M A", "Date: D M A"},  // no pair: template unchanged
      {"19891204", "", ""},
      {"19891204", "DDD", "04D"},
      {"", "DD/MM-AAAA", "/-"},  // empty d: every pair goes
      {"", "DD.MM.AA", ".."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDate(c.d, c.tmpl), c.want)
        << "d=\"" << c.d << "\" template=\"" << c.tmpl << "\"";
  }
}

TEST(DatesTest, NextDayAndPrevDay) {
  struct Case {
    const char* before;
    const char* after;
  };
  // NextDay(before) == after and PrevDay(after) == before.
  const Case cases[] = {
      {"19891231", "19900101"}, {"19890220", "19890221"}, {"19890228", "19890301"},
      {"19920228", "19920229"}, {"19920229", "19920301"}, {"19000228", "19000301"},
      {"20000228", "20000229"}, {"19890430", "19890501"}, {"19890131", "19890201"},
      {"19991231", "20000101"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextDay(c.before), c.after) << "NextDay(" << c.before << ")";
    EXPECT_EQ(PrevDay(c.after), c.before) << "PrevDay(" << c.after << ")";
  }
}

// Stepping past either end gives the empty text, but NextDay of that starts again at "00000101": a
// forward loop has to stop at empty itself.
TEST(DatesTest, DayStepsEndOnBrokenInput) {
  // Callers pass valid dates; a broken one must still not loop for ever.
  EXPECT_EQ(NextDay("99991231"), "");
  EXPECT_EQ(NextDay(""), "00000101");
  EXPECT_EQ(PrevDay("00000101"), "");
}

// Names start five characters apart in the month text: "B||" is found at index 7, within
// February's 5 to 9, so it gives 2. "JANUARY" is not in the text and gets its 1 only as the value
// for not found.
TEST(MonthNumber, IsThePlaceInTheMonthTextAndJanuaryWhenNotThere) {
  struct Case {
    const char* name;
    int16_t want;
  } cases[] = {
      {"Jan", 1},
      {"feb", 2},
      {"MAR", 3},
      {"Apr", 4},
      {"May", 5},
      {"Jun", 6},
      {"Jul", 7},
      {"Aug", 8},
      {"Sep", 9},
      {"Oct", 10},
      {"Nov", 11},
      {"dEc", 12},
      {"Xyz", 1},
      {"", 1},
      {"JANUARY", 1},
      {"Fe ", 1},
      // By place in the month text: part of a name, or of the text, finds one.
      {"De", 12},
      {"ec", 12},
      {"B||", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(MonthNumber(c.name), c.want) << '"' << c.name << '"';
}

TEST(MonthAbbreviation, EnglishNamesAndThreeMarksOutsideTheYear) {
  struct Case {
    int month;
    const char* want;
  } cases[] = {{1, "Jan"}, {4, "Apr"}, {12, "Dec"}, {0, "???"}, {13, "???"}, {-1, "???"}};
  for (const Case& c : cases) EXPECT_EQ(MonthAbbreviation(c.month), c.want) << c.month;
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(DaysBeforeTest, AgreesWithStepsOfPrevDay) {
  for (const char* start : {"19890301", "19920301", "20000301", "19800101", "20261222"}) {
    std::string stepped = start;
    for (int32_t days = 0; days <= 800; ++days) {
      // Compared before stepping, so 0 days must give the start itself. ASSERT ends the test at
      // the first difference, as all later steps would likely differ too.
      ASSERT_EQ(DaysBefore(start, days), stepped) << start << " minus " << days;
      stepped = PrevDay(stepped);
    }
  }
  // 19 March 1900 to 19 March 1989 is 89 * 365 + 22 leap days = 32507 days, and 260 more reach 4
  // December: 32767, the largest int16_t.
  EXPECT_EQ(DaysBefore("19891204", 32767), "19000319");  // across 1900, no leap day
  EXPECT_EQ(DaysBefore("", 5), "");
}

}  // namespace
}  // namespace quorvane
