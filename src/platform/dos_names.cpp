/*
 * Handles DOS names and time stamps as plain values, with no file access and no state kept between
 * calls. A path is cut into drive, root flag and components, while wildcard matching splits
 * pattern and name at their last dots and compares the halves separately. A calendar stamp
 * converts two ways: to the packed 32-bit form, which keeps only even seconds, and to a running
 * count of seconds, on which plain arithmetic can be done.
 */
#include "platform/dos_names.h"

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Splits a name at its last dot into the name part and the extension part; a
// name without a dot has an empty extension.
std::pair<std::string_view, std::string_view> SplitParts(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// One part as DOS compares it, both sides padded with blanks to the longer:
// a ? takes any character or the padding, a * turns the rest of the part
// into ?, and any other character must equal its own, not the padding.
bool PartMatches(std::string_view pattern, std::string_view part) {
  // NEW? against NEW meets the ? at index 3, past the end of the part, and goes on; the length
  // test 3 <= 4 then accepts it. NEW12 also gets through the loop, but 5 > 4 rejects it.
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') continue;
    if (i >= part.size() || UpperChar(pattern[i]) != UpperChar(part[i])) return false;
  }
  return part.size() <= pattern.size();
}

}  // namespace

DosPath ParseDosPath(std::string_view path) {
  DosPath result;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    result.drive = UpperChar(path[0]);
    path.remove_prefix(2);
  }
  result.rooted = !path.empty() && IsSeparator(path[0]);
  size_t start = 0;
  // An empty stretch adds no component, so doubled and trailing separators leave no trace.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) result.components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

bool WildcardMatches(std::string_view pattern, std::string_view name) {
  // Without this test the pattern * would accept an empty name.
  if (pattern.empty() || name.empty()) return false;
  const auto [pattern_name, pattern_extension] = SplitParts(pattern);
  const auto [name_name, name_extension] = SplitParts(name);
  return PartMatches(pattern_name, name_name) && PartMatches(pattern_extension, name_extension);
}

bool HasWildcard(std::string_view pattern) { return ContainsAnyOf(pattern, "*?"); }

bool ContainsAnyOf(std::string_view text, std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [&](char c) { return text.find(c) != std::string_view::npos; });
}

bool IsDosSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The cast keeps bytes above 127, negative where char is signed, from counting as control
  // characters.
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32 || c == 127;
  });
}

uint32_t PackDosTime(const DosDateTime& t) {
  DosDateTime c = t;
  // Out of range, the whole stamp is replaced and not just its year, so a clamped stamp never
  // sorts among the wrong dates.
  if (c.year < 1980) c = DosDateTime{};
  if (c.year > 2107) c = DosDateTime{2107, 12, 31, 23, 59, 58};
  // 15 June 2023 gives 43 << 9 | 6 << 5 | 15 = 0x56CF; 13:45:30 gives 13 << 11 | 45 << 5 | 15 =
  // 0x6DAF.
  uint32_t date = static_cast<uint32_t>(((c.year - 1980) << 9) | (c.month << 5) | c.day);
  uint32_t time = static_cast<uint32_t>((c.hour << 11) | (c.minute << 5) | (c.second / 2));
  return (date << 16) | time;
}

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1 January 1970 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years run from March here, which puts a leap day at the very end: 1 January 1970 is day 306 of
  // year 1969, counted from 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

int64_t CalendarSeconds(const DosDateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 +
         t.second;
}

DosDateTime FromCalendarSeconds(int64_t seconds) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  // Division truncates toward zero, so -1 first gives day 0 and rest -1; the correction makes it
  // day -1 and rest 86399, that is 23:59:59 on 31 December 1969.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // Takes the leap days out of the day count before dividing by 365; the last term keeps the final
  // day of a 400-year era in year 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  return DosDateTime{static_cast<int>(y),
                     static_cast<int>(m),
                     static_cast<int>(d),
                     static_cast<int>(rest / 3600),
                     static_cast<int>(rest / 60 % 60),
                     static_cast<int>(rest % 60)};
}

DosDateTime UnpackDosTime(uint32_t packed) {
  uint32_t date = packed >> 16, time = packed & 0xFFFF;
  DosDateTime t;
  t.year = static_cast<int>(1980 + (date >> 9));
  t.month = static_cast<int>((date >> 5) & 0x0F);
  t.day = static_cast<int>(date & 0x1F);
  t.hour = static_cast<int>(time >> 11);
  t.minute = static_cast<int>((time >> 5) & 0x3F);
  t.second = static_cast<int>((time & 0x1F) * 2);
  return t;
}

}  // namespace quorvane
