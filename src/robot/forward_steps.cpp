#include "robot/forward_steps.h"

#include "platform/dos_names.h"

namespace quorvane {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1 January 1970 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DosDateTime CivilFromSeconds(int64_t seconds) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  return DosDateTime{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d),
                     static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                     static_cast<int>(rest % 60)};
}

int64_t SecondsOf(int64_t y, int64_t m, int64_t d, int64_t hh, int64_t mm, int64_t ss) {
  return DaysFromCivil(y, m, d) * kSecondsPerDay + hh * 3600 + mm * 60 + ss;
}

RunStamp ToRunStamp(const DosDateTime& t) {
  return RunStamp{static_cast<uint16_t>(t.year),   static_cast<uint16_t>(t.month),
                  static_cast<uint16_t>(t.day),    static_cast<uint16_t>(t.hour),
                  static_cast<uint16_t>(t.minute), static_cast<uint16_t>(t.second)};
}

}  // namespace

ForwardSteps StepsAt(const ClockReading& now) {
  const int64_t step = SecondsOf(now.year, now.month, now.day, now.hour, now.minute,
                                 now.second - now.second % 2);
  ForwardSteps steps;
  steps.ScanStep = PackDosTime(CivilFromSeconds(step));
  steps.MovedStamp = PackDosTime(CivilFromSeconds(step - 2));
  steps.NextCutoff = ToRunStamp(CivilFromSeconds(step - 1));
  return steps;
}

RunStamp DayOfRunStamp(const RunStamp& stamp) {
  if (stamp.Year == 0) return stamp;  // no run yet
  return ToRunStamp(CivilFromSeconds(
      SecondsOf(stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute, stamp.Second) + 1));
}

}  // namespace quorvane
