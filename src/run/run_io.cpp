#include "run/run_context.h"

namespace quorvane {

void ReportLine(RunContext& run, std::string_view text) {
  if (!run.report.is_open()) return;
  const bool clear_before = run.dos.file_error() == kNoError;
  run.dos.WriteLine(run.report, text.substr(0, 255));
  // Nobody tests the report's writes: a failure of its own, such as a full
  // disk when its buffer goes out, must not be taken as the calling job's.
  if (clear_before) run.dos.DropFileError("the report's own failure is no job's");
}

void FatalError(RunContext& /*run*/, std::string_view text) {
  throw FatalStop{std::string(text.substr(0, 255))};
}

void NoteIoError(RunContext& run) {
  int16_t code = run.dos.TakeFileError();
  if (code != kNoError && run.PendingIoError == kNoError) run.PendingIoError = code;
}

int16_t TakeIoError(RunContext& run) {
  NoteIoError(run);
  int16_t code = run.PendingIoError;
  run.PendingIoError = kNoError;
  return code;
}

void DropIoError(RunContext& run, std::string_view why) {
  run.dos.DropFileError(why);
  run.PendingIoError = kNoError;
}

}  // namespace quorvane
