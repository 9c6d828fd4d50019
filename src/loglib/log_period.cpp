#include "loglib/log_period.h"

#include "util/dates.h"
#include "util/text.h"

namespace quorvane {

namespace {

// The month is the place of the name in this text, as the BBS log analysis
// finds it; a line that ends inside the name still finds its month.

// Characters [start, start + count) of line, as far as it reaches.
std::string_view Columns(std::string_view line, size_t start, size_t count) {
  if (start >= line.size()) return std::string_view();
  return line.substr(start, count);
}

// 0 = Sunday, for a date of the Gregorian calendar (Sakamoto's method).
int DayOfWeek(int year, int month, int day) {
  static constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kMonthOffsets[month - 1] + day) % 7;
}

std::string_view PeriodExtension(char period_letter) {
  switch (period_letter) {
    case 'D':
      return ".DAY";
    case 'W':
      return ".WEK";
    case 'M':
      return ".MTH";
    case 'Q':
      return ".QTR";
    default:
      return ".YAR";
  }
}

std::string_view MailerExtension(LogType type) {
  switch (type) {
    case LogType::kBinkley:
      return ".BT";
    case LogType::kFrontDoor:
      return ".FD";
    default:
      return ".DB";
  }
}

}  // namespace

std::optional<LogType> MailerLogType(std::string_view mailer) {
  if (mailer == "BINKLEY") return LogType::kBinkley;
  if (mailer == "FRONTDOOR") return LogType::kFrontDoor;
  if (mailer == "DBRIDGE") return LogType::kDBridge;
  return std::nullopt;
}

std::string LogLineDate(LogType type, std::string_view line, std::string_view today) {
  switch (type) {
    case LogType::kSystem:
      return std::string(Columns(line, 7, 2)) + ZeroPad2(MonthNumber(Columns(line, 3, 3))) +
             std::string(Columns(line, 0, 2));
    case LogType::kBinkley:
    case LogType::kFrontDoor: {
      std::string month_day =
          ZeroPad2(MonthNumber(Columns(line, 5, 3))) + std::string(Columns(line, 2, 2));
      int16_t year = 0, month = 0, day = 0;
      SplitDate(today, &year, &month, &day);
      // Text order: "1231" after "0102" is last December in a January run.
      if (month_day > today.substr(4, 4)) --year;
      return ZeroPad2(static_cast<int16_t>(year % 100)) + month_day;
    }
    case LogType::kDBridge:
      return std::string(Columns(line, 6, 2)) + std::string(Columns(line, 0, 2)) +
             std::string(Columns(line, 3, 2));
  }
  return std::string();
}

std::string LineDate(LogType type, std::string_view line, std::string_view today) {
  std::string digits = LogLineDate(type, line, today);
  std::string date = (digits.substr(0, 2) > "88" ? "19" : "20") + digits;
  if (!IsValidDate(date)) return std::string();
  // The columns may hold " 3" or "+3" for 03: the library name and the text
  // comparisons want the plain digits.
  int16_t year = 0, month = 0, day = 0;
  SplitDate(date, &year, &month, &day);
  return DateOf(static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                static_cast<uint16_t>(day));
}

LogPeriod PeriodOf(char period_letter, LogType type, std::string_view start,
                   std::string_view library_dir) {
  LogPeriod period;
  period.PeriodStart = std::string(start);
  int16_t year = 0, month = 0, day = 0;
  SplitDate(start, &year, &month, &day);
  switch (period_letter) {
    case 'D':
      period.PeriodEnd = NextDay(start);
      break;
    case 'W': {
      // Weeks run from Monday to Sunday: step to the next Monday.
      int weekday = DayOfWeek(year, month, day);
      int steps = weekday == 0 ? 1 : 8 - weekday;
      period.PeriodEnd = period.PeriodStart;
      for (int i = 0; i < steps; ++i) period.PeriodEnd = NextDay(period.PeriodEnd);
      break;
    }
    case 'M':
      period.PeriodEnd = month == 12 ? DateOf(year + 1, 1, 1) : DateOf(year, month + 1, 1);
      break;
    case 'Q': {
      int next_quarter_month = (month - 1) / 3 * 3 + 4;
      period.PeriodEnd =
          next_quarter_month > 12 ? DateOf(year + 1, 1, 1) : DateOf(year, next_quarter_month, 1);
      break;
    }
    default:
      period.PeriodEnd = DateOf(year + 1, 1, 1);
      break;
  }
  std::string file = period.PeriodStart;
  file += type == LogType::kSystem ? PeriodExtension(period_letter) : MailerExtension(type);
  period.LibraryName = library_dir.empty() ? file : std::string(library_dir) + "\\" + file;
  return period;
}

}  // namespace quorvane
