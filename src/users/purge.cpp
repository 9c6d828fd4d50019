#include "users/purge.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "run/run_context.h"
#include "users/mark_users.h"
#include "users/user_record.h"

namespace quorvane {

namespace {

// Past the Dos window, so that each chunk is read straight into it.
constexpr size_t kChunkBytes = 256 * 1024;

// One file compacted in place. Records before `read` are settled; the kept
// ones among them stand packed below `write`. Positions at or after `write`
// are never written before their record has been copied down, so at any
// moment the file holds every kept record at least once.
struct Compaction {
  size_t record_size = 0;
  RecordFile records;  // whole records, for the moves
  RecordFile bytes;    // the same file byte by byte: its size, its tail, its end
  uint64_t count = 0;  // whole records
  uint64_t size = 0;   // bytes, a partial record at the end included
  uint64_t read = 0, write = 0;
  std::vector<uint8_t> chunk;  // records [chunk_start, chunk_start + chunk_count)
  uint64_t chunk_start = 0;
  uint64_t chunk_count = 0;
  std::vector<uint8_t> tail;  // a partial record at the end, to keep behind the last kept one
};

struct UserPurge {
  Compaction users;
  Compaction lastread;
  bool with_lastread = false;
  bool failed = false;  // a read or write failed: nothing more is written
};

// A failed operation stops the purge; its code is not reported.
void Check(RunContext& run, UserPurge& purge) {
  if (TakeIoError(run) != kNoError) purge.failed = true;
}

// kNoError once the file is open for the purge; else why not
// (kFileNotFound when it is not there).
int16_t Open(RunContext& run, Compaction& file, const char* path, size_t record_size) {
  file.record_size = record_size;
  run.dos.OpenRecords(file.records, path, record_size, OpenMode::kReadWrite);
  run.dos.OpenRecords(file.bytes, path, 1, OpenMode::kReadWrite);
  int16_t code = TakeIoError(run);
  if (code == kNoError && (!file.records.is_open() || !file.bytes.is_open())) code = kFileNotFound;
  if (code != kNoError) return code;
  file.count = run.dos.RecordCount(file.records);
  file.size = run.dos.RecordCount(file.bytes);
  file.chunk.resize(std::max<size_t>(1, kChunkBytes / record_size) * record_size);
  return TakeIoError(run);
}

// Ends the use of a file: closed normally, or after a failure abandoned, so
// that no buffered write lands behind one that was lost.
void Finish(RunContext& run, Compaction& file, bool failed) {
  for (RecordFile* handle : {&file.records, &file.bytes}) {
    if (!handle->is_open()) continue;
    if (failed) {
      run.dos.Abandon(*handle);
    } else {
      run.dos.Close(*handle);
    }
  }
  DropIoError(run, "both files were flushed and checked before: a close loses nothing");
}

// Makes the chunk hold the records from start on.
void LoadChunk(RunContext& run, UserPurge& purge, Compaction& file, uint64_t start) {
  if (purge.failed) return;
  uint64_t want = std::min<uint64_t>(file.chunk.size() / file.record_size, file.count - start);
  run.dos.Seek(file.records, start);
  size_t got = run.dos.ReadBlock(
      file.records, std::span(file.chunk.data(), static_cast<size_t>(want) * file.record_size));
  file.chunk_start = start;
  file.chunk_count = got;
  Check(run, purge);
  if (got != want) purge.failed = true;
}

// Moves the records from `read` up to (not including) upto down to `write`.
void CopyDown(RunContext& run, UserPurge& purge, Compaction& file, uint64_t upto) {
  upto = std::min(upto, file.count);
  while (!purge.failed && file.read < upto) {
    if (file.read == file.write) {
      // Nothing removed before them: these records stay where they are.
      file.read = file.write = upto;
      return;
    }
    if (file.read < file.chunk_start || file.read >= file.chunk_start + file.chunk_count) {
      LoadChunk(run, purge, file, file.read);
      if (purge.failed) return;
    }
    uint64_t end = std::min(upto, file.chunk_start + file.chunk_count);
    run.dos.Seek(file.records, file.write);
    for (uint64_t r = file.read; r < end; ++r) {
      size_t at = static_cast<size_t>(r - file.chunk_start) * file.record_size;
      run.dos.WriteRecord(file.records, std::span(file.chunk.data() + at, file.record_size));
    }
    file.write += end - file.read;
    file.read = end;
    Check(run, purge);
  }
}

// Removes the record at position i (as counted before the purge) from
// USERS.BBS and, in step, from LASTREAD.BBS when that has a record there.
// Positions are given in increasing order; the kept records before i move
// down once each.
void RemoveUserRecord(RunContext& run, UserPurge& purge, uint64_t i) {
  if (purge.users.read == purge.users.write) {
    // The first removed record: from it on, both files are written anew.
    run.dos.ExpectRewrite(purge.users.records, i);
    if (purge.with_lastread && i < purge.lastread.count) {
      run.dos.ExpectRewrite(purge.lastread.records, i);
    }
    Check(run, purge);
  }
  CopyDown(run, purge, purge.users, i);
  purge.users.read = i + 1;
  if (purge.with_lastread && i < purge.lastread.count) {
    CopyDown(run, purge, purge.lastread, i);
    purge.lastread.read = i + 1;
  }
}

// Takes a partial record at the end into memory, while nothing is shortened.
void ReadTail(RunContext& run, UserPurge& purge, Compaction& file) {
  uint64_t whole = file.count * file.record_size;
  if (purge.failed || file.size == whole || file.write == file.count) return;
  file.tail.resize(static_cast<size_t>(file.size - whole));
  run.dos.Seek(file.bytes, whole);
  if (run.dos.ReadBlock(file.bytes, file.tail) != file.tail.size()) purge.failed = true;
  Check(run, purge);
}

// Cuts the file behind the last kept record, then puts the partial record
// back there. Failing in between loses that partial record, never a whole one.
void Shorten(RunContext& run, UserPurge& purge, Compaction& file) {
  if (purge.failed || file.write == file.count) return;
  run.dos.Seek(file.bytes, file.write * file.record_size);
  run.dos.Truncate(file.bytes);
  Check(run, purge);
  if (purge.failed || file.tail.empty()) return;
  for (uint8_t& b : file.tail) run.dos.WriteRecord(file.bytes, std::span(&b, 1));
  run.dos.Flush(file.bytes);
  Check(run, purge);
}

}  // namespace

bool PurgeUsers(RunContext& run) {
  run.dos.ConsoleLine("Purging User List");
  DropIoError(run, "an earlier job's code is not the purge's");
  UserPurge purge;
  purge.with_lastread = run.bbs_config.LastReadInUse != 0;
  // Either file missing: nothing is touched.
  int16_t code = Open(run, purge.users, kUsersFile, kUserRecordSize);
  if (code == kNoError && purge.with_lastread) {
    code = Open(run, purge.lastread, kLastReadFile, kLastReadRecordSize);
  }
  const bool opened = code == kNoError;
  if (!opened) purge.failed = true;

  Compaction& users = purge.users;
  for (uint64_t start = 0; !purge.failed && start < users.count;) {
    LoadChunk(run, purge, users, start);
    uint64_t end = start + users.chunk_count;
    for (uint64_t i = start; i < end && !purge.failed; ++i) {
      size_t at = static_cast<size_t>(i - start) * kUserRecordSize;
      if (users.chunk[at + kUserFlagsOffset] & kUserDeletedBit) RemoveUserRecord(run, purge, i);
    }
    // The chunk's kept records move while they are at hand.
    CopyDown(run, purge, users, end);
    start = end;
  }
  CopyDown(run, purge, users, users.count);
  if (purge.with_lastread) CopyDown(run, purge, purge.lastread, purge.lastread.count);
  // Every kept record of both files is in place before either gets shorter.
  for (Compaction* file : {&purge.users, &purge.lastread}) {
    if (file->records.is_open() && !purge.failed) {
      run.dos.Flush(file->records);
      Check(run, purge);
    }
    ReadTail(run, purge, *file);
  }
  Shorten(run, purge, users);
  if (purge.with_lastread) Shorten(run, purge, purge.lastread);
  Finish(run, purge.users, purge.failed);
  Finish(run, purge.lastread, purge.failed);
  // A file that is not there is done without; one that is there but cannot
  // be written (read-only) fails the purge.
  return opened ? !purge.failed : code == kFileNotFound || code == kPathNotFound;
}

}  // namespace quorvane

namespace quorvane {

void RunUserJobs(RunContext& run, bool mark, bool purge) {
  if (!mark && !purge) return;
  // The marks and the purge that removes the marked reach the files together.
  run.dos.BeginUnit("user marking and purge");
  run.dos.ClearRefusedWrite();
  try {
    if (mark) MarkAndListUsers(run);
  } catch (const FatalStop&) {
    CommitUnit(run);  // a list that cannot be made ends the run; the marks stay
    throw;
  }
  if (purge && !PurgeUsers(run)) {
    NameRefusedWrite(run);
    run.dos.AbandonUnit();
    std::string line = std::string(kUsersFile) + " COULD NOT BE PURGED: NOTHING WAS CHANGED";
    run.dos.ConsoleLine(line);
    ReportLine(run, line);
    return;
  }
  CommitUnit(run);
}

}  // namespace quorvane
