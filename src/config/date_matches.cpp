/*
 * Tells whether the run's date fits a pattern, which is either the name of a weekday or a day that
 * a month and a two-digit year may follow, as in "4/12-89". Names are tried first; anything else
 * is read character by character, each separator closing a number that is compared with its part
 * of the date.
 */
#include "config/date_matches.h"

#include <array>
#include <string>

#include "run/run_context.h"

namespace quorvane {

namespace {

constexpr size_t kMaxPattern = 10;
constexpr std::array<std::string_view, 7> kDayNames{"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                                    "THURSDAY", "FRIDAY", "SATURDAY"};

enum class Field { kDay, kMonth, kYear };

}  // namespace

bool DateMatches(RunContext& run, std::string_view pattern, std::string_view keyword) {
  std::string p(pattern.substr(0, kMaxPattern));
  const RunDate& today = run.run_date;
  for (size_t i = 0; i < kDayNames.size(); ++i) {
    // The index is the weekday number, with 0 for Sunday.
    if (p == kDayNames[i]) return i == today.DayOfWeek;
  }

  // The added blank closes the last number. "4/12-89" compares 4 at the slash, 12 at the dash and
  // 89 at the blank; "4 " compares the day alone and so fits every month.
  p = (p + " ").substr(0, kMaxPattern);
  auto format_error = [&]() {
    FatalError(run, "DATE FORMAT ERROR IN \"" + p + "\" FOR \"" + std::string(keyword) + "\"");
  };
  bool matches = true;
  Field field = Field::kDay;
  std::string digits;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      if (digits.size() == 2) format_error();
      digits += c;
      continue;
    }
    bool ends =
        c == ' ' || (field == Field::kDay && c == '/') || (field == Field::kMonth && c == '-');
    if (!ends) format_error();
    int number = digits.empty() ? 0 : std::stoi(digits);
    int wanted = field == Field::kDay     ? today.Day
                 : field == Field::kMonth ? today.Month
                                          : today.Year % 100;
    // No early return here, so the rest of the pattern is still checked: on the 4th, "5/X" is a
    // format error and not just a mismatch.
    if (number != wanted) matches = false;
    digits.clear();
    if (c == '/') field = Field::kMonth;
    if (c == '-') field = Field::kYear;
  }
  return matches;
}

}  // namespace quorvane
