/*
 * Works on dates held as eight characters, YYYYMMDD, which sort as text in calendar order. Parsing
 * goes through Part and ReadWholeNumber, and Candidate puts the numbers back together. NextDay and
 * PrevDay count naively and let IsValidDate reject days that do not exist, while DaysBefore
 * converts to seconds and back. The functions keep no state, and bad input is answered by a plain
 * value such as an empty text or 0.
 */
#include "util/dates.h"

#include <optional>
#include <string>

#include "platform/dos_names.h"
#include "util/text.h"

namespace quorvane {

namespace {

// Characters [start, start + count) of d, as far as d reaches.
std::string_view Part(std::string_view d, size_t start, size_t count) {
  // substr throws when start lies beyond the end, so a short date gives an empty part here
  // instead.
  if (start >= d.size()) return std::string_view();
  return d.substr(start, count);
}

// Pads 0 to 9 only. A number of three digits keeps them all, which makes a date built from it too
// long to be valid.
std::string TwoDigits(int32_t n) {
  if (n >= 0 && n < 10) return std::string{'0', static_cast<char>('0' + n)};
  return std::to_string(n);
}

// Year 89 becomes "0089", but 10000 keeps five digits and a negative year its sign; neither result
// has eight characters, so IsValidDate refuses both.
std::string Candidate(int32_t year, int32_t month, int32_t day) {
  std::string y = std::to_string(year);
  if (year >= 0 && y.size() < 4) y.insert(0, 4 - y.size(), '0');
  return y + TwoDigits(month) + TwoDigits(day);
}

// A valid date is at most four steps away (28 Feb to 1 Mar); the bound only
// keeps a broken input from looping for ever.
constexpr int kMaxDaySteps = 400;

}  // namespace

// Century years are leap years only when 400 divides them: 2000 has 29 days in February, 1900 has
// 28. A month outside 1 to 12 has 0 days, so no day fits it.
int16_t DaysInMonth(int16_t year, int16_t month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
      return 0;
  }
}

// The length is checked first, which keeps the substr calls within the text. "19890229" is refused
// because February 1989 has 28 days.
bool IsValidDate(std::string_view s) {
  if (s.size() != 8) return false;
  const std::optional<int32_t> year = ReadWholeNumber(s.substr(0, 4));
  const std::optional<int32_t> month = ReadWholeNumber(s.substr(4, 2));
  const std::optional<int32_t> day = ReadWholeNumber(s.substr(6, 2));
  if (!year || !month || !day) return false;
  if (*month < 1 || *month > 12) return false;
  return *day >= 1 &&
         *day <= DaysInMonth(static_cast<int16_t>(*year), static_cast<int16_t>(*month));
}

// Years before 1980, where DOS dates begin, give an empty text. Month and day are not checked
// here.
std::string DateOf(uint16_t year, uint16_t month, uint16_t day) {
  if (year < 1980) return std::string();
  std::string text = std::to_string(year) + TwoDigits(month) + TwoDigits(day);
  if (text.size() > 8) text.resize(8);
  return text;
}

void SplitDate(std::string_view d, int16_t* year, int16_t* month, int16_t* day) {
  int16_t* const targets[] = {year, month, day};
  const size_t starts[] = {0, 4, 6};
  const size_t counts[] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    const std::optional<int32_t> value = ReadWholeNumber(Part(d, starts[i], counts[i]));
    // The first part that is no number ends the split with year 0, the sign of failure for the
    // caller. For "1989XX04" the year already stored is cleared, month is 0 and day keeps its
    // previous value.
    if (!value) {
      *targets[i] = 0;
      *year = 0;
      return;
    }
    // Four characters at most, so the value fits.
    *targets[i] = static_cast<int16_t>(*value);
  }
}

std::string FormatDate(std::string_view d, std::string_view date_template) {
  std::string text(date_template.substr(0, kMaxText));
  ReplaceAll(&text, "DD", Part(d, 6, 2));
  ReplaceAll(&text, "MM", Part(d, 4, 2));
  // AAAA has to go before AA, which would otherwise match twice inside it and turn 1989 into
  // "8989". With "DD.MM.AAAA", 19891204 gives "04.12.1989".
  ReplaceAll(&text, "AAAA", Part(d, 0, 4));
  ReplaceAll(&text, "AA", Part(d, 2, 2));
  return text;
}

std::string NextDay(std::string_view d) {
  int32_t year = ReadWholeNumber(Part(d, 0, 4)).value_or(0);
  int32_t month = ReadWholeNumber(Part(d, 4, 2)).value_or(0);
  int32_t day = ReadWholeNumber(Part(d, 6, 2)).value_or(0);
  for (int step = 0; step < kMaxDaySteps; ++step) {
    ++day;
    // Each month is counted to 31, and the day carries before the month because it can push the
    // month to 13: 19891231 becomes day 1 of month 13, then 19900101.
    if (day >= 32) {
      day = 1;
      ++month;
    }
    if (month > 12) {
      month = 1;
      ++year;
    }
    std::string candidate = Candidate(year, month, day);
    if (IsValidDate(candidate)) return candidate;
  }
  // Reached after 99991231, for instance, since year 10000 makes every candidate nine characters
  // long.
  return std::string();
}

std::string PrevDay(std::string_view d) {
  int32_t year = ReadWholeNumber(Part(d, 0, 4)).value_or(0);
  int32_t month = ReadWholeNumber(Part(d, 4, 2)).value_or(0);
  int32_t day = ReadWholeNumber(Part(d, 6, 2)).value_or(0);
  for (int step = 0; step < kMaxDaySteps; ++step) {
    --day;
    if (day <= 0) {
      // Going back starts at 31 whatever the month: from 19890301 the candidates 0231, 0230 and
      // 0229 are refused before 19890228 is returned.
      day = 31;
      --month;
    }
    if (month <= 0) {
      month = 12;
      --year;
    }
    std::string candidate = Candidate(year, month, day);
    if (IsValidDate(candidate)) return candidate;
  }
  return std::string();
}

// An invalid date, or a count of zero or less, returns d unchanged. The days are widened to 64
// bits before multiplying, because 86400 times more than 24855 days overflows 32 bits.
std::string DaysBefore(std::string_view d, int32_t days) {
  if (!IsValidDate(d) || days <= 0) return std::string(d);
  int32_t year = ReadWholeNumber(Part(d, 0, 4)).value_or(0);
  int32_t month = ReadWholeNumber(Part(d, 4, 2)).value_or(0);
  int32_t day = ReadWholeNumber(Part(d, 6, 2)).value_or(0);
  // The calendar arithmetic of directory stamps serves: whole days, no time zone.
  const DosDateTime before = FromCalendarSeconds(
      CalendarSeconds(DosDateTime{year, month, day, 0, 0, 0}) - int64_t{days} * 86400);
  return Candidate(before.year, before.month, before.day);
}

// Each name with its separator takes five characters, so MAR at position 10 gives 10 / 5 + 1 = 3.
// The bars stop a match from running across two names. A text that is not found gives 1.
int16_t MonthNumber(std::string_view name) {
  constexpr std::string_view kMonthPlaces =
      "JAN||FEB||MAR||APR||MAY||JUN||JUL||AUG||SEP||OCT||NOV||DEC";
  size_t found = kMonthPlaces.find(UpperText(name));
  return found == std::string_view::npos ? 1 : static_cast<int16_t>(found / 5 + 1);
}

std::string_view MonthAbbreviation(int month) {
  constexpr std::string_view kMonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // Checked before the subtraction, whose negative result would become a huge offset as size_t.
  // Month 12 reads from 33, "Dec".
  if (month < 1 || month > 12) return "???";
  return kMonthNames.substr(3 * static_cast<size_t>(month - 1), 3);
}

}  // namespace quorvane
