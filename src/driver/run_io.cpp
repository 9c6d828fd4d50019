/*
 * Holds the report, fatal-stop and file-error helpers that the jobs share, with PendingIoError
 * keeping an error code between calls.
 */
#include "driver/run_context.h"

namespace quorvane {

void ReportLine(RunContext& run, std::string_view text) {
  if (!run.report.is_open()) return;
  run.dos.WriteLine(run.report, text.substr(0, 255));
}

void FatalError(RunContext& /*run*/, std::string_view text) {
  throw FatalStop{std::string(text.substr(0, 255))};
}

void NoteIoError(RunContext& run) {
  int16_t code = run.dos.TakeFileError();
  // The first code wins: with 2 pending, a later 3 is not stored.
  if (code > 0 && run.PendingIoError == 0) run.PendingIoError = code;
}

int16_t TakeIoError(RunContext& run) {
  NoteIoError(run);
  int16_t code = run.PendingIoError;
  run.PendingIoError = 0;
  return code;
}

}  // namespace quorvane
