// The run context: what every job reads about the current run, and the
// operations through which jobs talk to the operator and handle file errors.
//
// File errors live on two levels. The Dos layer keeps one sticky code, that of
// the last failed operation, until Dos::TakeFileError takes it; while it is
// set, text reads and writes do nothing. The run keeps a pending code, the
// earliest failure that NoteIoError moved up from the Dos layer, so that a
// step can judge its own operations without losing an earlier failure. Jobs
// take both levels at once with TakeIoError and compare with kNoError; a loop
// may look at the sticky code with Dos::file_error(), which takes nothing.
// What nobody acts on is dropped with DropIoError (both levels) or
// Dos::DropFileError (the sticky code alone), whose argument says why.
#ifndef QUORVANE_RUN_RUN_CONTEXT_H_
#define QUORVANE_RUN_RUN_CONTEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/dos.h"
#include "run/delay_calibration.h"
#include "run/run_state.h"
#include "run/settings.h"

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
  TextFile report;          // open while REPORT is set
  int16_t PendingIoError = kNoError;
  Settings settings;
  BbsConfig bbs_config;
  RunState run_state;
  DelayCalibration delay;     // set by the netmail unit's start-up
  std::string recovery_line;  // what the start did with a unit left unfinished
  // Folder (upper case, absolute) -> the number NextNetmailName gave last,
  // so that each new message needs no listing of the whole folder.
  std::unordered_map<std::string, int64_t> NetmailNumbers;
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
// The earliest file error noted since the previous call, or kNoError; clears it.
[[nodiscard]] int16_t TakeIoError(RunContext& run);
// Keeps the recorded file error, if it is the first, for the next TakeIoError.
void NoteIoError(RunContext& run);
// Clears both levels where a failure may be dropped; why says why.
void DropIoError(RunContext& run, std::string_view why);

// Commits the unit of work begun with run.dos.BeginUnit. When it cannot be
// written, nothing of it stays: the console and the report name the file.
bool CommitUnit(RunContext& run);
// The same, unless a file of the unit could not be made or opened for
// writing: then nothing of it is kept, and the console and the report name
// that file and what was left undone.
bool CommitWholeUnit(RunContext& run, std::string_view left_undone);
// Forgets the unit and names its first refused file and what was left undone.
void AbandonRefusedUnit(RunContext& run, std::string_view left_undone);
// Names on the console and in the report the first file of the current unit
// that could not be made or opened for writing, if any.
void NameRefusedWrite(RunContext& run);
// Whether a file was refused for writing though it is there (read-only, say):
// a failure to name, where a file that is not there is only done without.
bool RefusedThoughThere(const RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_RUN_RUN_CONTEXT_H_
