#include "loglib/log_library.h"

#include <string>

#include "loglib/log_reader.h"
#include "util/dates.h"

namespace quorvane {

namespace {

constexpr char kSystemLog[] = "SYSTEM.LOG";
constexpr char kNothingToDo[] = "Nothing to do for LOGLIB";
constexpr size_t kCopyBlock = 64 * 1024;

// Closes a file that was only read. A failure of that loses nothing and is
// not taken for a failure of the cut; a code recorded before stays.
void CloseReadOnly(Dos& dos, RecordFile& file) {
  int16_t before = dos.TakeFileError();
  dos.Close(file);
  dos.DropFileError("a failed close of a file only read loses nothing");
  dos.RecordFileError(before);
}

void Announce(Dos& dos, std::string_view log_name, const LogPeriod& period) {
  dos.ConsoleLine("Cutting out part of " + std::string(log_name));
  dos.ConsoleLine("from " + period.PeriodStart + " to " + period.PeriodEnd + " (not included)");
}

// Opens the library file as a replacement that starts with what the file
// already holds, so that a period cut into the same name before is kept and
// a failure leaves the old file whole. A file that exists but cannot be read
// is not replaced: the failure is recorded instead.
void OpenLibrary(Dos& dos, TextFile& library, const std::string& name) {
  RecordFile old;
  dos.OpenRecords(old, name, 1, OpenMode::kRead);
  int16_t code = dos.TakeFileError();
  if (code != kNoError && code != kFileNotFound) {
    dos.RecordFileError(code);
    return;
  }
  dos.CreateText(library, name);
  if (code == kFileNotFound) return;

  std::string block;
  char last = '\n';
  // New lines go over the DOS end mark (every Ctrl-Z at the very end, which
  // may reach back into an earlier block), and never onto an unfinished last line.
  size_t held_ctrl_z = 0;
  for (uint64_t left = dos.RecordCount(old); left > 0 && dos.file_error() == kNoError;) {
    block.resize(static_cast<size_t>(std::min<uint64_t>(left, kCopyBlock)));
    size_t got = dos.ReadBlock(old, {reinterpret_cast<uint8_t*>(block.data()), block.size()});
    if (got == 0) {
      dos.RecordFileError(kReadPastEnd);  // shorter than its size said: never lose its end
      break;
    }
    left -= got;
    block.resize(got);
    size_t text = block.find_last_not_of(kCtrlZ);
    if (text == std::string::npos) {
      held_ctrl_z += got;
      continue;
    }
    // Ctrl-Z bytes with text after them are text.
    if (held_ctrl_z > 0) dos.Write(library, std::string(held_ctrl_z, kCtrlZ));
    held_ctrl_z = got - (text + 1);
    block.resize(text + 1);
    last = block.back();
    dos.Write(library, block);
  }
  if (last != '\n' && last != '\r') dos.Write(library, "\r\n");
  CloseReadOnly(dos, old);
}

// Replaces the log (through rest, its pending replacement) with its lines
// from offset on.
void KeepFrom(Dos& dos, LogReader& reader, RecordFile& log, TextFile& rest, uint64_t offset) {
  reader.Seek(offset);
  std::string line;
  uint64_t at = 0;
  while (reader.Next(&line, &at)) dos.WriteLine(rest, line);
  bool complete = dos.file_error() == kNoError;
  CloseReadOnly(dos, log);
  if (complete) {
    dos.Close(rest);
  } else {
    dos.Abandon(rest);
  }
}

void ShowFailure(Dos& dos, std::string_view log_name, int16_t code) {
  dos.ConsoleLine(std::string(log_name) + " could not be cut, error " + std::to_string(code) +
                  " --- the log keeps every line not in a library file");
}

// Keeps a failure of this job for the run's next TakeIoError.
void NoteFailure(RunContext& run, int16_t code) {
  run.dos.RecordFileError(code);
  NoteIoError(run);
}

// Gives up the cut before anything was written: the log is let go as it is,
// the failure shown and kept.
void StopBeforeWriting(RunContext& run, RecordFile& log, std::string_view log_name, int16_t code) {
  run.dos.Close(log);
  run.dos.DropFileError("the failure that stopped the cut is the one to tell");
  ShowFailure(run.dos, log_name, code);
  NoteFailure(run, code);
}

}  // namespace

void CutLog(RunContext& run, LogType type, std::string_view log_name) {
  Dos& dos = run.dos;
  const char period_letter = run.settings.LogLibPeriod;
  const std::string& library_dir = run.settings.LOGLIBDIR;
  const uint16_t run_year = run.run_date.Year;
  const std::string today = DateOf(run.run_date.Year, run.run_date.Month, run.run_date.Day);

  RecordFile log;
  dos.OpenRecords(log, log_name, 1, OpenMode::kRead);
  if (dos.TakeFileError() != kNoError) {
    dos.ConsoleLine(std::string(log_name) + " not found --- Nothing to do for LOGLIB");
    return;
  }
  LogReader reader(dos, log);
  std::string line, date;
  uint64_t at = 0;
  bool found = reader.Next(&line, &at);
  if (!found && dos.file_error() == kNoError) {
    CloseReadOnly(dos, log);  // an empty log
    return;
  }
  while (found && (date = LineDate(type, line, run_year)).empty()) found = reader.Next(&line, &at);
  const bool last_line = found && reader.AtEnd();
  if (int16_t code = dos.TakeFileError(); code != kNoError) {
    StopBeforeWriting(run, log, log_name, code);
    return;
  }
  LogPeriod period;
  if (found) period = PeriodOf(period_letter, type, date, library_dir);
  if (!found || last_line || period.PeriodEnd > today) {
    dos.ConsoleLine(kNothingToDo);
    CloseReadOnly(dos, log);
    return;
  }

  // The replacement is made first: a log that cannot be replaced is not cut.
  TextFile rest;
  dos.CreateText(rest, log_name);
  if (int16_t code = dos.TakeFileError(); code != kNoError) {
    StopBeforeWriting(run, log, log_name, code);
    return;
  }

  // Lines ahead of the first dated one go with its period.
  reader.Seek(0);
  uint64_t period_at = 0;  // where the period being written starts in the log
  bool unfinished = false;
  Announce(dos, log_name, period);
  TextFile library;
  OpenLibrary(dos, library, period.LibraryName);
  while (dos.file_error() == kNoError && reader.Next(&line, &at)) {
    date = LineDate(type, line, run_year);
    if (date.empty() || date < period.PeriodEnd) {
      dos.WriteLine(library, line);
      continue;
    }
    dos.Close(library);
    if (dos.file_error() != kNoError) break;
    period_at = at;
    period = PeriodOf(period_letter, type, date, library_dir);
    if (period.PeriodEnd > today) {
      unfinished = true;
      break;
    }
    Announce(dos, log_name, period);
    OpenLibrary(dos, library, period.LibraryName);
    dos.WriteLine(library, line);
  }
  if (library.is_open() && dos.file_error() == kNoError) dos.Close(library);

  if (int16_t code = dos.TakeFileError(); code != kNoError) {
    // The periods before period_at are complete in their library files.
    dos.Abandon(library);
    if (period_at > 0) {
      KeepFrom(dos, reader, log, rest, period_at);
      dos.DropFileError("the first failure is the one to tell");
    } else {
      dos.Abandon(rest);
      dos.Close(log);
      dos.DropFileError("the first failure is the one to tell");
    }
    ShowFailure(dos, log_name, code);
    NoteFailure(run, code);
    return;
  }
  if (unfinished) {
    KeepFrom(dos, reader, log, rest, period_at);
  } else {
    // Every line of the log now lies in library files.
    dos.Abandon(rest);
    CloseReadOnly(dos, log);
    dos.Erase(log_name);
  }
  if (int16_t code = dos.TakeFileError(); code != kNoError) {
    ShowFailure(dos, log_name, code);
    NoteFailure(run, code);
  }
}

void LogLibrary(RunContext& run) {
  NoteIoError(run);  // earlier failures stay noted; this job judges its own
  std::optional<LogType> mailer = MailerLogType(run.settings.LogLibMailer);
  run.dos.ConsoleLine(mailer ? "Looking at your LOG-FILES" : "Looking at your LOG-FILE");
  CutLog(run, LogType::kSystem, kSystemLog);
  if (mailer) CutLog(run, *mailer, run.settings.LogLibLogFile);
}

}  // namespace quorvane
