// Dates of log lines and the library periods they fall into. A log's type
// (the BBS's own log or one of three mailers) fixes where a line's date
// stands and what the library files are called.
#ifndef QUORVANE_LOGLIB_LOG_PERIOD_H_
#define QUORVANE_LOGLIB_LOG_PERIOD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

enum class LogType { kSystem, kBinkley, kFrontDoor, kDBridge };

// BINKLEY, FRONTDOOR or DBRIDGE; nothing for any other word.
std::optional<LogType> MailerLogType(std::string_view mailer);

// The six characters YYMMDD from the type's fixed columns. BinkleyTerm and
// FrontDoor lines carry no year: theirs is today's (a DateText), or the year
// before when the day and month fall after today's, as a log holds no lines
// of days to come.
//   SYSTEM     DD-Mon-YY ...
//   BINKLEY    s DD Mon ...   (s: one status character; FRONTDOOR alike)
//   DBRIDGE    MM/DD/YY ...
std::string LogLineDate(LogType type, std::string_view line, std::string_view today);

// The line's DateText (years above 88 are 19xx, the others 20xx), or empty
// when its columns hold no valid date.
std::string LineDate(LogType type, std::string_view line, std::string_view today);

struct LogPeriod {
  std::string PeriodStart;  // DateText of the period's first dated line
  std::string PeriodEnd;    // the first day after the period
  std::string LibraryName;  // PeriodStart and extension, in library_dir when set
};

// The calendar day, week (Monday to Sunday), month, quarter or year that
// holds start (a valid DateText), for the period letter D, W, M, Q or Y.
// The SYSTEM log's files say the period (.DAY .WEK .MTH .QTR .YAR), a
// mailer's say the mailer (.BT .FD .DB).
LogPeriod PeriodOf(char period_letter, LogType type, std::string_view start,
                   std::string_view library_dir);

}  // namespace quorvane

#endif  // QUORVANE_LOGLIB_LOG_PERIOD_H_
