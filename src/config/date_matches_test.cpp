/*
 * Drives DateMatches with fixed rows, with each day of five years, and with malformed patterns. A
 * DateFixture supplies a RunContext over an in-memory platform, and Today must fill its run date
 * before the call, because that is the date the pattern is held against. Well-formed patterns are
 * judged by the returned bool, malformed ones by the message of the FatalStop they raise.
 */
#include "config/date_matches.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/memory_platform.h"
#include "run/run_context.h"
#include "util/dates.h"

namespace quorvane {
namespace {

// The members are built in this order, and dos and run each take the one before, so the order must
// stay.
struct DateFixture {
  MemoryPlatform platform;
  Dos dos{platform};
  RunContext run{dos};

  void Today(int year, int month, int day) {
    using namespace std::chrono;
    year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                       std::chrono::day{static_cast<unsigned>(day)}};
    // The day of the week is worked out from the date, so a row cannot contradict itself:
    // 1989-12-04 gives 1, Monday.
    unsigned dow = weekday{sys_days{ymd}}.c_encoding();  // 0 = Sunday
    run.run_date = {static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                    static_cast<uint16_t>(day), static_cast<uint16_t>(dow)};
  }
};

// Years compare by two digits, so 15/3-89 also matches 2089. Leading zeros do not matter, and
// 31/2, 0 and the empty pattern are accepted forms that match no day.
TEST(DateMatches, PatternForms) {
  struct Row {
    const char* pattern;
    int year, month, day;
    bool want;
  } rows[] = {
      {"MONDAY", 1989, 12, 4, true},   {"MONDAY", 1989, 12, 5, false},
      {"TUESDAY", 1989, 12, 5, true},  {"SUNDAY", 1989, 12, 3, true},
      {"SATURDAY", 1989, 12, 9, true}, {"WEDNESDAY", 1989, 12, 6, true},
      {"15", 1989, 3, 15, true},       {"15", 1990, 7, 15, true},
      {"15", 1989, 3, 16, false},      {"05", 1989, 3, 5, true},
      {"15/3", 1989, 3, 15, true},     {"15/3", 1995, 3, 15, true},
      {"15/03", 1989, 3, 15, true},    {"15/3", 1989, 4, 15, false},
      {"15/3-89", 1989, 3, 15, true},  {"15/3-89", 1990, 3, 15, false},
      {"15/3-89", 2089, 3, 15, true},  {"1/1-00", 2000, 1, 1, true},
      {"31/2", 1989, 2, 28, false},    {"29/2", 1992, 2, 29, true},
      {"", 1989, 12, 4, false},        {"0", 1989, 12, 4, false},
      {"/12", 1989, 12, 4, false},  // an empty day field reads as 0
  };
  for (const Row& row : rows) {
    DateFixture f;
    f.Today(row.year, row.month, row.day);
    EXPECT_EQ(DateMatches(f.run, row.pattern, "GETFILE"), row.want)
        << row.pattern << " on " << row.year << "-" << row.month << "-" << row.day;
  }
}

// Every day of five years, leap years included: the full date and its day
// name match, 31/2 never does.
TEST(DateMatches, EveryDayOfFiveYears) {
  const char* names[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                         "THURSDAY", "FRIDAY", "SATURDAY"};
  DateFixture f;
  // Dates of the form YYYYMMDD sort as text in calendar order, so the comparison stops the loop
  // after 19921231.
  for (std::string d = "19880101"; d < "19930101"; d = NextDay(d)) {
    int year = std::stoi(d.substr(0, 4)), month = std::stoi(d.substr(4, 2)),
        day = std::stoi(d.substr(6, 2));
    f.Today(year, month, day);
    // No leading zeros are added: 19880101 becomes 1/1-88.
    std::string full = std::to_string(day) + "/" + std::to_string(month) + "-" + d.substr(2, 2);
    EXPECT_TRUE(DateMatches(f.run, full, "GETFILE")) << full;
    EXPECT_TRUE(DateMatches(f.run, names[f.run.run_date.DayOfWeek], "GETFILE")) << d;
    // The remainder wraps Saturday, 6, round to Sunday, 0.
    EXPECT_FALSE(DateMatches(f.run, names[(f.run.run_date.DayOfWeek + 1) % 7], "GETFILE")) << d;
    EXPECT_FALSE(DateMatches(f.run, "31/2", "GETFILE")) << d;
  }
}

// The message quotes the pattern with a blank added, the whole cut to 10 characters: 5/3-1989
// fills 9 of them.
TEST(DateMatches, FormatErrors) {
  struct Row {
    const char* pattern;
    const char* keyword;
    const char* message;
  } rows[] = {
      {"1X", "GETFILE", "DATE FORMAT ERROR IN \"1X \" FOR \"GETFILE\""},
      {"123", "GETFILE", "DATE FORMAT ERROR IN \"123 \" FOR \"GETFILE\""},
      {"5-3", "SENDFILE", "DATE FORMAT ERROR IN \"5-3 \" FOR \"SENDFILE\""},
      {"5/3/89", "GETFILE", "DATE FORMAT ERROR IN \"5/3/89 \" FOR \"GETFILE\""},
      {"5/3-89-1", "GETFILE", "DATE FORMAT ERROR IN \"5/3-89-1 \" FOR \"GETFILE\""},
      {"5/123", "GETFILE", "DATE FORMAT ERROR IN \"5/123 \" FOR \"GETFILE\""},
      {"5/3-1989", "GETFILE", "DATE FORMAT ERROR IN \"5/3-1989 \" FOR \"GETFILE\""},
      {"MONDAYS", "GETFILE", "DATE FORMAT ERROR IN \"MONDAYS \" FOR \"GETFILE\""},
      // Cut to 10 characters, with no room left for the closing blank.
      {"THURSDAYXYZ", "GETFILE", "DATE FORMAT ERROR IN \"THURSDAYXY\" FOR \"GETFILE\""},
      {"15.3", "SENDFILE", "DATE FORMAT ERROR IN \"15.3 \" FOR \"SENDFILE\""},
  };
  for (const Row& row : rows) {
    DateFixture f;
    f.Today(1989, 12, 4);
    try {
      DateMatches(f.run, row.pattern, row.keyword);
      // Reached only when the call returns instead of stopping the run, whatever its result was.
      ADD_FAILURE() << row.pattern << " was accepted";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, row.message) << row.pattern;
    }
  }
}

}  // namespace
}  // namespace quorvane
