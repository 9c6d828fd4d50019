/*
 * Carries error codes and failure messages between the Dos layer and the jobs of a run. A job's
 * code moves from Dos into PendingIoError, where the first one stays until TakeIoError hands it
 * over or DropIoError clears it. The functions around units of writes turn a refused or failed
 * write into one line, sent to both the console and the report.
 */
#include <string>

#include "run/run_context.h"

namespace quorvane {

void ReportLine(RunContext& run, std::string_view text) {
  if (!run.report.is_open()) return;
  // Looked up before the write: the drop below would also erase a code that the calling job has
  // not taken yet.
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
  // The first code wins: with 5 pending, a later 3 is taken from Dos and forgotten.
  if (code != kNoError && run.PendingIoError == kNoError) run.PendingIoError = code;
}

bool CommitUnit(RunContext& run) {
  std::string path;
  int16_t code = kNoError;
  if (run.dos.CommitUnit(&path, &code)) return true;
  std::string line = "COULD NOT WRITE " + path + " (ERROR " + std::to_string(code) +
                     "): NOTHING OF THIS STEP WAS CHANGED";
  run.dos.ConsoleLine(line);
  ReportLine(run, line);
  return false;
}

bool CommitWholeUnit(RunContext& run, std::string_view left_undone) {
  // Once a write was refused the unit cannot be whole, so it is abandoned without trying the
  // commit.
  if (run.dos.refused_write().empty()) return CommitUnit(run);
  AbandonRefusedUnit(run, left_undone);
  return false;
}

void AbandonRefusedUnit(RunContext& run, std::string_view left_undone) {
  std::string line = "COULD NOT WRITE " + run.dos.refused_write() + " (ERROR " +
                     std::to_string(run.dos.refused_code()) + "): " + std::string(left_undone);
  run.dos.AbandonUnit();
  run.dos.ConsoleLine(line);
  ReportLine(run, line);
}

void NameRefusedWrite(RunContext& run) {
  if (run.dos.refused_write().empty()) return;
  std::string line = "COULD NOT WRITE " + run.dos.refused_write() + " (ERROR " +
                     std::to_string(run.dos.refused_code()) + ")";
  run.dos.ConsoleLine(line);
  ReportLine(run, line);
}

bool RefusedThoughThere(const RunContext& run) {
  const int16_t code = run.dos.refused_code();
  // True for a refusal such as 5 on a read-only file, false when the file or its path is missing.
  return code != kNoError && code != kFileNotFound && code != kPathNotFound;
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
