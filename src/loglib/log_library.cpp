#include "loglib/log_library.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loglib/cut_journal.h"
#include "loglib/log_reader.h"
#include "loglib/period_lines.h"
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

// The library files of a group of periods, written as pending replacements
// that take their places only at the group's commit.
struct LibraryGroup {
  uint64_t start = 0;  // where the group's first period starts in the log
  std::vector<std::unique_ptr<RecordFile>> files;
  std::vector<LibraryBefore> before;
  std::vector<uint64_t> starts;  // where each file's period starts in the log
  size_t whole = 0;              // the first files, all of whose lines were written
  bool Holds(const std::string& name) const {
    for (const LibraryBefore& b : before) {
      if (b.name == name) return true;
    }
    return false;
  }
};

// A group commits at this many library files, or this many bytes of the log.
constexpr size_t kGroupFiles = 32;
constexpr uint64_t kGroupBytes = uint64_t{256} << 20;

// Opens the library file as a replacement that starts with what the file
// already holds (before its end mark), so that a period cut into the same
// name before is kept and a failure leaves the old file whole. A file that
// exists but cannot be read is not replaced: the failure is recorded instead.
void OpenLibrary(Dos& dos, LibraryWriter& library, const LibraryBefore& before) {
  RecordFile old;
  if (before.existed) {
    dos.OpenRecords(old, before.name, 1, OpenMode::kRead);
    if (!old.is_open()) return;
  }
  dos.OpenRecords(*library.file(), before.name, 1, OpenMode::kReplace);
  if (!before.existed) return;
  // Ctrl-Z bytes with text after them are text; the end mark is left out.
  std::vector<uint8_t> block(kCopyBlock);
  uint8_t last = '\n';
  for (uint64_t left = before.keep; left > 0 && dos.file_error() == kNoError;) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
    size_t got = dos.ReadBlock(old, {block.data(), want});
    if (got == 0) {
      dos.RecordFileError(kReadPastEnd);  // shorter than its size said: never lose its end
      break;
    }
    left -= got;
    last = block[got - 1];
    dos.WriteBlock(*library.file(), {block.data(), got});
  }
  // New lines never go onto an unfinished last line.
  if (last != '\n' && last != '\r') library.Line("");
  CloseReadOnly(dos, old);
}

// Hands the log's lines from offset on that start before limit to take.
template <typename Take>
void EachLine(LogReader& reader, uint64_t offset, uint64_t limit, Take take) {
  reader.Seek(offset);
  std::string_view line;
  uint64_t at = 0;
  while (reader.Next(&line, &at) && at < limit) take(line);
}

// The end of the last whole line of the log's bytes from from to end, or
// from when they hold none.
uint64_t WholeLinesEnd(Dos& dos, RecordFile& log, uint64_t from, uint64_t end) {
  std::array<uint8_t, 512> tail;
  while (end > from) {
    const uint64_t start = end - std::min<uint64_t>(end - from, tail.size());
    const size_t want = static_cast<size_t>(end - start);
    dos.Seek(log, start);
    if (dos.ReadBlock(log, {tail.data(), want}) != want) return from;
    for (size_t i = want; i > 0; --i) {
      if (tail[i - 1] == '\n') return start + i;
    }
    end = start;
  }
  return from;
}

// Lines added to the old file past copied, which the log's replacement or
// erasure took from its name, go onto the new log, after what the mailer
// added to it meanwhile; with whole_lines only those ended already. Gives
// the end of what was taken.
uint64_t AddLateLines(Dos& dos, RecordFile& log, std::string_view log_name, uint64_t copied,
                      bool whole_lines) {
  uint64_t end = dos.RecordCountNow(log);
  if (whole_lines && end > copied) end = WholeLinesEnd(dos, log, copied, end);
  if (end <= copied || dos.file_error() != kNoError) return copied;
  std::string late;
  LogReader added(dos, log);
  EachLine(added, copied, end, [&](std::string_view line) { late.append(line).append("\r\n"); });
  if (late.empty() || dos.file_error() != kNoError) return copied;
  // An erased log is made again, unless the mailer made it first. It is
  // added to as records: a text append would first end a last line it finds
  // unfinished, which may be the mailer's, still being written.
  int16_t made = dos.platform().CreateExclusive(log_name);
  if (made != kAccessDenied) dos.RecordFileError(made);
  RecordFile file;
  dos.OpenRecords(file, log_name, 1, OpenMode::kAppend);
  if (dos.file_error() != kNoError) return copied;
  dos.Seek(file, dos.RecordCount(file));
  dos.WriteBlock(file, {reinterpret_cast<const uint8_t*>(late.data()), late.size()});
  dos.Close(file);
  return end;
}

// A writer that opened the old file just before the replacement writes to it
// a moment later, when the host lets it run again.
constexpr uint32_t kLateWriterWait = 20;  // milliseconds

// Takes in the lines that went into the old file; written says that the log
// was written while it was cut, so that its writer may still be at work:
// the old file is then looked at again after a wait, and a line not ended
// at the first look is left for the second.
void KeepLateLines(Dos& dos, RecordFile& log, std::string_view log_name, uint64_t copied,
                   bool written) {
  copied = AddLateLines(dos, log, log_name, copied, written);
  if (!written || dos.file_error() != kNoError) return;
  dos.platform().Sleep(kLateWriterWait);
  AddLateLines(dos, log, log_name, copied, false);
}

// Replaces the log (through rest, its pending replacement) with its lines
// from offset on. A mailer writes its log while it is cut (binkd opens it
// anew for every line): what it added past the length the log was opened
// with is kept too.
void KeepFrom(Dos& dos, LogReader& reader, RecordFile& log, std::string_view log_name,
              uint64_t opened_length, TextFile& rest, uint64_t offset) {
  auto keep = [&](std::string_view line) { dos.WriteLine(rest, line); };
  uint64_t copied = dos.RecordCountNow(log);
  const bool written = copied != opened_length;
  if (!written) {
    EachLine(reader, offset, UINT64_MAX, keep);
  } else {
    // The host shows a write that crosses a page as it goes: a last line
    // not ended yet is left for the look after the replacement.
    copied = WholeLinesEnd(dos, log, offset, copied);
    LogReader grown(dos, log);
    EachLine(grown, offset, copied, keep);
  }
  if (dos.file_error() == kNoError) {
    dos.Close(rest);
    KeepLateLines(dos, log, log_name, copied, written);
  } else {
    dos.Abandon(rest);
  }
  CloseReadOnly(dos, log);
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

// The first bytes of the log, by which a journal knows it again.
std::string LogHead(Dos& dos, RecordFile& log, uint64_t text_end) {
  std::string head(static_cast<size_t>(std::min<uint64_t>(text_end, kCutJournalHeadBytes)), '\0');
  dos.Seek(log, 0);
  size_t got = dos.ReadBlock(log, {reinterpret_cast<uint8_t*>(head.data()), head.size()});
  head.resize(got);
  return head;
}

// The directory part of a DOS path, with its separator; empty for none.
std::string DirectoryOf(std::string_view path) {
  size_t end = path.find_last_of("\\:");
  return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

// The directory that holds a group's library files.
std::string LibraryDirectory(Dos& dos, const LibraryGroup& group) {
  std::string dir = group.before.empty() ? std::string() : DirectoryOf(group.before[0].name);
  if (dir.empty()) return dos.CurrentDir();
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

// Brings an interrupted cut of this log to a clean state: the unfinished
// period's library file as it was before it. Gives the
// offset to go on from (0 when there is nothing to resume); false when the
// undoing failed, which leaves the journal for the next run.
bool Recover(RunContext& run, const CutJournal& journal, RecordFile& log, uint64_t text_end,
             std::string_view log_name, uint64_t* resume_at) {
  Dos& dos = run.dos;
  *resume_at = 0;
  for (auto it = journal.files.rbegin(); it != journal.files.rend(); ++it) UndoLibrary(dos, *it);
  if (int16_t code = dos.TakeFileError(); code != kNoError) {
    ShowFailure(dos, log_name, code);
    NoteFailure(run, code);
    return false;
  }
  // The BBS only appends: a log that still starts as it did is the one cut.
  bool same_log = journal.done <= text_end && LogHead(dos, log, text_end) == journal.head &&
                  dos.file_error() == kNoError;
  dos.DropFileError("a log whose start cannot be read is not resumed");
  if (same_log) *resume_at = journal.done;
  const std::string told = "Resuming an interrupted cut of " + std::string(log_name);
  dos.ConsoleLine(same_log && journal.done > 0
                      ? told + " after byte " + std::to_string(journal.done)
                      : "An interrupted cut of " + std::string(log_name) + " was complete");
  ReportLine(run, same_log && journal.done > 0
                      ? told
                      : "Interrupted cut of " + std::string(log_name) + " completed");
  return true;
}

}  // namespace

void CutLog(RunContext& run, LogType type, std::string_view log_name) {
  Dos& dos = run.dos;
  const char period_letter = run.settings.LogLibPeriod;
  const std::string& library_dir = run.settings.LOGLIBDIR;
  const std::string today = DateOf(run.run_date.Year, run.run_date.Month, run.run_date.Day);

  RecordFile log;
  dos.OpenRecords(log, log_name, 1, OpenMode::kRead);
  if (dos.TakeFileError() != kNoError) {
    // A journal of this log stays: the log may be back in the next run.
    dos.ConsoleLine(std::string(log_name) + " not found --- Nothing to do for LOGLIB");
    return;
  }
  LogReader reader(dos, log);
  const uint64_t text_end = reader.text_end();
  // What a mailer adds to its log while it is cut lies past this.
  const uint64_t opened_length = dos.RecordCount(log);
  // A crash while a library file, the journal or the log was being replaced
  // leaves its temporary behind, journal or not: they go first.
  dos.EraseReplacementFiles(library_dir);
  dos.EraseReplacementFiles(DirectoryOf(log_name));

  // A cut of this log that a crash interrupted is first made whole.
  uint64_t start = 0;
  bool resumed = false;
  std::optional<CutJournal> journal = ReadCutJournal(dos);
  // The journal holds one log's cut: another's, stopped by a failure or a
  // crash, is finished before this log is cut, or its state would be lost.
  if (journal && journal->log != log_name) {
    const std::string line = std::string(log_name) + " is not cut: the interrupted cut of " +
                             journal->log + " comes first";
    dos.ConsoleLine(line);
    ReportLine(run, line);
    CloseReadOnly(dos, log);
    return;
  }
  if (journal) {
    if (!Recover(run, *journal, log, text_end, log_name, &start)) {
      CloseReadOnly(dos, log);
      return;
    }
    resumed = start > 0;
    if (!resumed) EraseCutJournal(dos);
    if (int16_t code = dos.TakeFileError(); code != kNoError) {
      StopBeforeWriting(run, log, log_name, code);
      return;
    }
  }
  CutJournal state{std::string(log_name), LogHead(dos, log, text_end), start, {}};

  reader.Seek(start);
  std::string_view line;
  std::string date;
  uint64_t at = 0;
  bool found = reader.Next(&line, &at);
  if (!found && dos.file_error() == kNoError && !resumed) {
    CloseReadOnly(dos, log);  // an empty log
    return;
  }
  while (found && (date = LineDate(type, line, today)).empty()) found = reader.Next(&line, &at);
  const bool last_line = found && reader.AtEnd();
  if (int16_t code = dos.TakeFileError(); code != kNoError) {
    StopBeforeWriting(run, log, log_name, code);
    return;
  }
  LogPeriod period;
  if (found) period = PeriodOf(period_letter, type, date, library_dir);
  const bool nothing_to_cut = !found || last_line || period.PeriodEnd > today;
  if (nothing_to_cut && !resumed) {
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

  // A group of periods is a unit: the journal names the state of its library
  // files before they take their places, and the next group's journal
  // commits it. Lines ahead of the first dated one go with its period.
  LineDates dates(type, today);
  LibraryWriter library(dos);
  LibraryGroup group;
  uint64_t period_at = start;  // where the period being written starts in the log
  // What the journal on disk says: which periods are committed.
  std::optional<CutJournal> durable;
  if (resumed) durable = *journal;
  bool unfinished = nothing_to_cut;
  // Puts the group's files in their places, behind a journal that can undo them.
  bool committing = false;  // a failure struck the commit, not a period
  auto commit_group = [&]() {
    library.Into(nullptr);
    if (group.files.empty() || dos.file_error() != kNoError) return;
    committing = true;
    state.done = group.start;
    state.files = group.before;
    WriteCutJournal(dos, state);
    if (dos.file_error() != kNoError) return;
    durable = state;
    // The group's bytes go to the disk in one sync, before any file takes
    // its name: undoing a period cuts its file back to the old length, so
    // the new file must hold what the old one did.
    for (auto& file : group.files) {
      if (dos.file_error() == kNoError) dos.Flush(*file);
    }
    if (dos.file_error() == kNoError) dos.SyncFileSystem(LibraryDirectory(dos, group));
    for (auto& file : group.files) {
      if (dos.file_error() == kNoError) dos.CloseUnsynced(*file);
    }
    if (dos.file_error() != kNoError) return;
    committing = false;
    group = LibraryGroup{};
  };
  auto begin_period = [&](uint64_t period_start) {
    // A file may take one period of a group: a later one of the same name
    // adds to what the earlier one committed.
    if (group.Holds(period.LibraryName) || group.files.size() >= kGroupFiles ||
        period_start - group.start >= kGroupBytes) {
      commit_group();
    }
    // The period before is whole once its last lines are written.
    library.Into(nullptr);
    if (dos.file_error() != kNoError) return;
    group.whole = group.files.size();
    if (group.files.empty()) group.start = period_start;
    Announce(dos, log_name, period);
    LibraryBefore before = InspectLibrary(dos, period.LibraryName);
    if (dos.file_error() != kNoError) return;
    group.before.push_back(before);
    group.starts.push_back(period_start);
    group.files.push_back(std::make_unique<RecordFile>());
    library.Into(group.files.back().get());
    OpenLibrary(dos, library, before);
  };
  reader.Seek(start);
  if (!unfinished) {
    begin_period(start);
    while (dos.file_error() == kNoError) {
      // The lines that share their date columns with one of the period go
      // straight on; the next one is looked at.
      dates.CopyHeld(reader, library);
      if (dos.file_error() != kNoError || !reader.Next(&line, &at)) break;
      const std::string& line_date = dates.Of(line);
      if (line_date.empty() || line_date < period.PeriodEnd) {
        dates.Hold(line);
        library.Line(line);
        continue;
      }
      period_at = at;
      period = PeriodOf(period_letter, type, line_date, library_dir);
      if (period.PeriodEnd > today) {
        unfinished = true;
        break;
      }
      dates.Forget();
      begin_period(period_at);
      dates.Hold(line);
      library.Line(line);
    }
    commit_group();
  }

  // Gives up on a failure: the periods of a group whose commit did not
  // finish, and those the journal on disk names, are undone; the log keeps
  // every line not in a committed library file.
  auto give_up = [&](int16_t code) {
    library.Into(nullptr);
    if (!committing && group.whole < group.files.size()) {
      // A period failed; the group's periods before it are whole and are
      // committed, so that the log keeps only the lines from it on.
      const uint64_t failed_at = group.starts[group.whole];
      for (size_t i = group.whole; i < group.files.size(); ++i) dos.Abandon(*group.files[i]);
      group.files.resize(group.whole);
      group.before.resize(group.whole);
      group.starts.resize(group.whole);
      commit_group();
      if (dos.TakeFileError() == kNoError && durable && failed_at > durable->done) {
        durable->done = failed_at;
        durable->files.clear();
      }
    }
    for (auto& file : group.files) dos.Abandon(*file);
    dos.DropFileError("the first failure is the one to tell");
    // The journal on disk tells which periods are committed: the files of
    // the group it names are undone, and the log keeps every line from the
    // group's start. Whatever fails here is left for the next run.
    if (durable) {
      for (auto it = durable->files.rbegin(); it != durable->files.rend(); ++it) {
        UndoLibrary(dos, *it);
      }
      const bool undone = dos.TakeFileError() == kNoError;
      if (undone && durable->done > 0) {
        durable->files.clear();
        WriteCutJournal(dos, *durable);
        if (dos.TakeFileError() == kNoError) {
          KeepFrom(dos, reader, log, log_name, opened_length, rest, durable->done);
          if (dos.TakeFileError() == kNoError) EraseCutJournal(dos);
        }
      } else if (undone) {
        EraseCutJournal(dos);
      }
    }
    if (rest.is_open()) dos.Abandon(rest);
    if (log.is_open()) dos.Close(log);
    dos.DropFileError("the first failure is the one to tell; the journal keeps the rest");
    ShowFailure(dos, log_name, code);
    NoteFailure(run, code);
  };
  if (int16_t code = dos.TakeFileError(); code != kNoError) {
    give_up(code);
    return;
  }
  // Every period before period_at is in its library file: the journal says
  // so before the log changes, so that a crash after it undoes nothing.
  state.done = unfinished ? period_at : text_end;
  state.files.clear();
  WriteCutJournal(dos, state);
  // Not written (a full disk): the last group's files, placed already, are
  // undone, or the next run would cut their periods into them again.
  if (int16_t code = dos.TakeFileError(); code != kNoError) {
    give_up(code);
    return;
  }
  if (unfinished) {
    KeepFrom(dos, reader, log, log_name, opened_length, rest, period_at);
  } else if (dos.RecordCountNow(log) > opened_length) {
    // Only the lines added meanwhile are left.
    KeepFrom(dos, reader, log, log_name, opened_length, rest, text_end);
  } else {
    // Every line of the log now lies in library files.
    dos.Abandon(rest);
    dos.Erase(log_name);
    KeepLateLines(dos, log, log_name, opened_length, false);
    CloseReadOnly(dos, log);
  }
  if (dos.file_error() == kNoError) EraseCutJournal(dos);
  if (rest.is_open()) dos.Abandon(rest);
  if (log.is_open()) dos.Close(log);
  if (int16_t code = dos.TakeFileError(); code != kNoError) {
    ShowFailure(dos, log_name, code);
    NoteFailure(run, code);
  }
}

void LogLibrary(RunContext& run) {
  NoteIoError(run);  // earlier failures stay noted; this job judges its own
  std::optional<LogType> mailer = MailerLogType(run.settings.LogLibMailer);
  run.dos.ConsoleLine(mailer ? "Looking at your LOG-FILES" : "Looking at your LOG-FILE");
  // A cut that a failure or a crash interrupted goes first.
  std::optional<CutJournal> pending = ReadCutJournal(run.dos);
  run.dos.DropFileError("an unreadable journal is looked at again by the cut");
  if (mailer && pending && pending->log == run.settings.LogLibLogFile) {
    CutLog(run, *mailer, run.settings.LogLibLogFile);
    CutLog(run, LogType::kSystem, kSystemLog);
    return;
  }
  CutLog(run, LogType::kSystem, kSystemLog);
  if (mailer) CutLog(run, *mailer, run.settings.LogLibLogFile);
}

}  // namespace quorvane
