/*
 * Derives a run's stamps by counting in calendar seconds, so that a step back over midnight, a
 * month's end or a leap day needs no case of its own.
 */
#include "robot/forward_steps.h"

#include "platform/dos_names.h"

namespace quorvane {

namespace {

int64_t SecondsOf(int y, int m, int d, int hh, int mm, int ss) {
  return CalendarSeconds(DosDateTime{y, m, d, hh, mm, ss});
}

RunStamp ToRunStamp(const DosDateTime& t) {
  return RunStamp{static_cast<uint16_t>(t.year),   static_cast<uint16_t>(t.month),
                  static_cast<uint16_t>(t.day),    static_cast<uint16_t>(t.hour),
                  static_cast<uint16_t>(t.minute), static_cast<uint16_t>(t.second)};
}

}  // namespace

ForwardSteps StepsAt(const ClockReading& now) {
  // An odd second is rounded down: 12:00:05 gives the step 12:00:04, the moved stamp 12:00:02 and
  // the cut-off 12:00:03.
  const int64_t step =
      SecondsOf(now.year, now.month, now.day, now.hour, now.minute, now.second - now.second % 2);
  ForwardSteps steps;
  steps.ScanStep = PackDosTime(FromCalendarSeconds(step));
  steps.MovedStamp = PackDosTime(FromCalendarSeconds(step - 2));
  steps.NextCutoff = ToRunStamp(FromCalendarSeconds(step - 1));
  return steps;
}

// 23:59:59 on 3 December gives the 4th, 23:59:58 still the 3rd.
RunStamp DayOfRunStamp(const RunStamp& stamp) {
  if (stamp.Year == 0) return stamp;  // no run yet
  return ToRunStamp(FromCalendarSeconds(
      SecondsOf(stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute, stamp.Second) + 1));
}

}  // namespace quorvane
