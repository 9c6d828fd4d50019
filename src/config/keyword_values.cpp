/*
 * Gives the keyword handlers their shared helpers for cutting values, probing files and stepping
 * back from the run date.
 */
#include "config/keywords.h"
#include "run/run_context.h"
#include "util/dates.h"
#include "util/text.h"

namespace quorvane {

std::string RestWithoutLast(const std::string& value_text) {
  if (value_text.empty()) return {};
  return value_text.substr(0, value_text.size() - 1);
}

std::string Cut(std::string_view text, size_t width) { return std::string(text.substr(0, width)); }

bool FileOpens(RunContext& run, const std::string& name) {
  if (name.empty()) return false;
  TextFile file;
  run.dos.OpenText(file, name);
  // A failed open is an ordinary answer here; the caller decides whether it is fatal and words the
  // message.
  if (TakeIoError(run) != kNoError) return false;
  run.dos.Close(file);
  DropIoError(run, "the file opened, which is all that is asked");
  return true;
}

std::string DaysBeforeRunDate(const RunContext& run, int16_t days) {
  std::string date = DateOf(run.run_date.Year, run.run_date.Month, run.run_date.Day);
  // A clock before 1980 gives no date; stepping an empty date would never end.
  if (!IsValidDate(date)) return date;
  // From 4 December 1989, 4 days give 19891130.
  return DaysBefore(date, days);
}

}  // namespace quorvane
