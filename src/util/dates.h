// The internal date text YYYYMMDD (empty when unknown), which compares as
// plain text in date order, and the operator's date templates.
#ifndef QUORVANE_UTIL_DATES_H_
#define QUORVANE_UTIL_DATES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

int16_t DaysInMonth(int16_t year, int16_t month);
// Exactly 8 characters whose parts 1-4, 5-6, 7-8 read as a real date.
bool IsValidDate(std::string_view s);
// Empty for years before 1980; 4 April 1989 gives "19890404".
std::string DateOf(uint16_t year, uint16_t month, uint16_t day);
// Sets year, month, day in this order; a part that is no number becomes 0,
// year becomes 0 and the parts after it are left alone.
void SplitDate(std::string_view d, int16_t* year, int16_t* month, int16_t* day);
// Template with DD, MM, AAAA and AA replaced, in this order, from d.
std::string FormatDate(std::string_view d, std::string_view date_template);
std::string NextDay(std::string_view d);
std::string PrevDay(std::string_view d);
// The same as days steps of PrevDay from a valid date, in constant time.
std::string DaysBefore(std::string_view d, int32_t days);

// 1-12 for a three-letter month name in any case, by its place in
// "JAN||FEB||...||DEC", so that a part of a name counts too; 1 when not found.
// The month of the dates in log lines.
int16_t MonthNumber(std::string_view name);

// "Jan" to "Dec" for 1-12, "???" for any other number: the width stays.
std::string_view MonthAbbreviation(int month);

}  // namespace quorvane

#endif  // QUORVANE_UTIL_DATES_H_
