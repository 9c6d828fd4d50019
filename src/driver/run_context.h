// The run context: what every job reads about the current run, and the
// operations through which jobs talk to the operator and handle file errors.
#ifndef QUORVANE_DRIVER_RUN_CONTEXT_H_
#define QUORVANE_DRIVER_RUN_CONTEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "driver/run_state.h"
#include "netmail/delay.h"
#include "platform/dos.h"

namespace quorvane {

struct RunDate {
  uint16_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;  // DayOfWeek 0 = Sunday
};

struct RunContext {
  explicit RunContext(Dos& dos_in) : dos(dos_in) {}

  Dos& dos;
  RunDate run_date;
  std::string VersionText;  // "1.0"
  std::string ActionText;   // action words, upper case, each followed by "|"
  TextFile report;           // open while REPORT is set
  int16_t PendingIoError = 0;
  Settings settings;
  BbsConfig bbs_config;
  RunState run_state;
  DelayCalibration delay;  // set by the netmail unit's start-up
  std::string recovery_line;  // what the start did with a unit left unfinished
};

// Thrown by FatalError and caught by the run driver, which closes the report
// file and ends the process with exit code 0.
struct FatalStop {
  std::string message;
};

// Writes text and a line end to the report file when one is open. A failed
// write is not left for the caller's next TakeIoError.
void ReportLine(RunContext& run, std::string_view text);
// Shows text on the console and ends the run (exit code 0). Never returns.
[[noreturn]] void FatalError(RunContext& run, std::string_view text);
// The earliest file error noted since the previous call, or 0; clears it.
int16_t TakeIoError(RunContext& run);
// Keeps the recorded file error, if it is the first, for the next TakeIoError.
void NoteIoError(RunContext& run);

// Commits the unit of work begun with run.dos.BeginUnit. When it cannot be
// written, nothing of it stays: the console and the report name the file.
bool CommitUnit(RunContext& run);
// The same, unless a file of the unit could not be made or opened for
// writing: then nothing of it is kept, and the console and the report name
// that file and what was left undone.
bool CommitWholeUnit(RunContext& run, std::string_view left_undone);
// Names on the console and in the report the first file of the current unit
// that could not be made or opened for writing, if any.
void NameRefusedWrite(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_DRIVER_RUN_CONTEXT_H_
