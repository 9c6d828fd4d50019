// All-or-nothing units of work. The Dos layer talks to the host through a
// JournalPlatform: outside a unit every call passes straight through; inside
// one, the changes of the unit's files are held in memory (later reads of the
// unit see them) and reach the drive only at the commit, behind a rollback
// journal that holds what undoing them needs. A journal found at start is
// rolled back, or, when it already says the unit was committed, finished.
// Small new files take their names last, past the commit point, so that no
// other program (a tosser packing netmail) sees one that undoing takes back.
//
// Held back until the commit: writes, truncation and syncs of files opened in
// the unit; files replaced whole; erasing, renaming and file times. Files
// opened before the unit began (the report file) write through at once.
// Directories are made at once: an empty directory is harmless. Scratch files
// (kScratch) are written at once: nothing reads them after a crash.
#ifndef QUORVANE_PLATFORM_JOURNAL_H_
#define QUORVANE_PLATFORM_JOURNAL_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace quorvane {

// The journal's name, in the directory that is current when the run starts.
inline constexpr std::string_view kJournalName = "QUORVANE.JNL";

// One step of undoing a committed-in-progress unit, as the journal keeps it.
struct UndoStep {
  enum Kind : uint8_t {
    kPatch = 'P',    // path: old length and the old bytes of each changed range
    kBackup = 'B',   // path was renamed to other before anything took its place
    kCreated = 'N',  // path did not exist before the unit; the unit put placed_* there
    kMoved = 'M',    // path (from) was renamed to other (to)
    kTime = 'T',     // path had the file time old_time
    kSweep = 'S',    // the host's replacement files left in directory path are erased
    // In a committed record: path is made, with old_bytes[0] as its bytes,
    // unless a file stands there (the unit's own, as a tosser may have
    // marked it sent, or another program's).
    kMadeAfter = 'W',
  };
  Kind kind = kPatch;
  std::string path;
  std::string other;
  uint64_t old_length = 0;
  uint32_t old_time = 0;
  std::vector<std::pair<uint64_t, std::string>> old_bytes;
  // kCreated: the length and PlacedCheck of the file the unit puts at path,
  // so that undoing erases only that file, never another program's made at
  // the name after a crash. Journals of the older format have no check.
  bool has_check = false;
  uint64_t placed_length = 0;
  uint64_t placed_check = 0;
};

// A fingerprint of a file's bytes for kCreated: FNV-1a of its length and of
// its first and last kPlacedCheckSpan bytes (all of a smaller file).
inline constexpr uint64_t kPlacedCheckSpan = 64 * 1024;
uint64_t PlacedCheck(uint64_t length, std::string_view head, std::string_view tail);

struct JournalRecord {
  bool committed = false;       // the unit's changes are all in place
  std::string unit;             // what the unit was, for the console
  std::vector<UndoStep> steps;  // in the order they were applied
};

std::string EncodeJournal(const JournalRecord& record);
// False when the bytes are not a whole journal.
bool DecodeJournal(std::string_view bytes, JournalRecord* record);
// The record the bytes start with, and its length; false when they start
// with none (a record cut short by a crash while it was written).
bool DecodeJournalRecord(std::string_view bytes, JournalRecord* record, size_t* length);

enum class RecoveryResult { kNone, kRolledBack, kFinished, kFailed };

struct Recovery {
  RecoveryResult result = RecoveryResult::kNone;
  std::string unit;
  std::string failed_path;  // kFailed: the file that could not be put back
  int16_t code = kNoError;
};

// "C:\\NET\\1.MSG" -> "C:\\NET"; "C:\\X" -> "C:\\".
std::string JournalDirOf(const std::string& path);

class JournalPlatform : public Platform {
 public:
  explicit JournalPlatform(Platform& inner) : inner_(inner) {}
  ~JournalPlatform() override;

  // Where the journal lives: kJournalName in the directory current now.
  // Fixed at the first call of this, Recover or BeginUnit.
  void FixJournalPath();
  // Brings back the state before (or finishes) a unit whose journal is left
  // from an earlier run. Erases the journal unless putting back failed.
  Recovery Recover();

  // Units nest: only the outermost Begin and Commit count.
  void BeginUnit(std::string_view name);
  // Puts the unit's changes in place. On failure everything of the unit is
  // undone again and the file that could not be written is named.
  bool CommitUnit(std::string* failed_path, int16_t* code);
  // Forgets the unit's changes: nothing of them reaches the drive.
  void AbandonUnit();
  // Erases the journal file, kept empty between the units of a run, at its end.
  void FinishUnits();
  bool in_unit() const { return depth_ > 0; }
  // Past this many bytes a replacement, or a large file rewritten over half
  // its length, goes to the drive as it is written (tests make it small).
  void set_spill_threshold(uint64_t bytes) { spill_at_ = bytes; }
  // The writes to come rewrite the file of handle from offset to its end (a
  // compaction). When that is past the spill threshold and half the file,
  // its new file is built on the drive from now on: holding the moves in
  // memory until they reach half the file would copy them twice.
  int16_t ExpectRewrite(HostHandle handle, uint64_t offset);

  // --- Platform ---
  int16_t Open(std::string_view path, OpenMode mode, HostHandle* handle) override;
  int16_t ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                 size_t* got) override;
  int16_t WriteAt(HostHandle handle, uint64_t offset, std::span<const uint8_t> data) override;
  int16_t FileSize(HostHandle handle, uint64_t* size) override;
  int16_t Truncate(HostHandle handle, uint64_t size) override;
  int16_t Sync(HostHandle handle) override;
  int16_t SyncDir(std::string_view dir) override { return inner_.SyncDir(dir); }
  int16_t SyncFileSystem(std::string_view dir) override { return inner_.SyncFileSystem(dir); }
  int16_t Close(HostHandle handle) override;
  // Inside a unit as Close: the commit syncs what it puts in place.
  int16_t CloseUnsynced(HostHandle handle) override;
  void Abandon(HostHandle handle) override;
  int16_t Erase(std::string_view path) override;
  int16_t Rename(std::string_view from, std::string_view to) override;
  int16_t MakeDir(std::string_view path) override { return inner_.MakeDir(path); }
  // Made at once (a busy flag shared with the mailer); erasing it inside a
  // unit waits for the unit's end, committed or not, so the flag guards the
  // unit's writes and never outlives it.
  int16_t CreateExclusive(std::string_view path) override;
  int16_t FindFiles(std::string_view pattern, uint8_t attribute_mask,
                    std::vector<DirEntry>* entries) override;
  int16_t GetFileTime(std::string_view path, uint32_t* dos_time) override;
  int16_t SetFileTime(std::string_view path, uint32_t dos_time) override;
  std::string CurrentDir() override { return inner_.CurrentDir(); }
  int16_t ChangeDir(std::string_view path) override { return inner_.ChangeDir(path); }
  int16_t LockRunDir(bool wait) override { return inner_.LockRunDir(wait); }
  ClockReading ReadClock() override { return inner_.ReadClock(); }
  uint16_t TimerTicks() override { return inner_.TimerTicks(); }
  uint64_t FreeMemory() override { return inner_.FreeMemory(); }
  void Sleep(uint32_t milliseconds) override { inner_.Sleep(milliseconds); }
  void ConsoleWrite(std::string_view text) override { inner_.ConsoleWrite(text); }
  void ConsoleFlush() override { inner_.ConsoleFlush(); }

 private:
  // The bytes of a replacement: in memory, or once spilled in the host's own
  // replacement file for path, which the commit puts in place.
  struct Body {
    Body(Platform* host, std::string path, OpenMode mode)
        : host(host), path(std::move(path)), mode(mode) {}
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;
    ~Body() {
      if (spill >= 0) host->Abandon(spill);
    }
    uint64_t size() const { return spill < 0 ? bytes.size() : spill_size; }
    Platform* host;
    std::string path;
    OpenMode mode;
    std::string bytes;
    HostHandle spill = -1;
    uint64_t spill_size = 0;
  };
  // A file as the unit left it so far.
  struct Pending {
    enum Kind { kPatched, kReplaced, kErased, kMoved };
    Kind kind = kPatched;
    std::string path;         // absolute DOS path
    bool existed = false;     // a file stood at path before the unit
    bool moved_away = false;  // kErased: renamed by the unit, not erased
    // kPatched: the file's new length and the new bytes of changed ranges,
    // which never overlap, nor touch inside one piece (journal.cpp).
    uint64_t base_length = 0, length = 0;
    uint64_t kept_base = 0;  // host bytes still seen: a truncation hides the rest
    bool whole = false;      // goes in as a new file beside the old one, not in place
    std::map<uint64_t, std::string> extents{};
    uint64_t held = 0;  // bytes in extents
    // kPatched, spilled: the whole new file goes in from spill, which holds
    // the covered ranges (start -> end) and nothing else; extents are empty.
    std::shared_ptr<Body> spill{};
    std::map<uint64_t, uint64_t> covered{};
    std::shared_ptr<Body> content{};             // kReplaced
    OpenMode replace_mode = OpenMode::kReplace;  // kReplaced: how it is put in place
    std::string moved_from{};                    // kMoved: the file it was
    std::optional<uint32_t> time{};              // a file time set by the unit
    bool made_after = false;                     // named only past the commit point (MadeAfter)
  };
  // A handle of this layer: a host handle the unit reads or changes through,
  // or one without a host file (a replacement being written, a read of one).
  struct Handle {
    std::string key;
    OpenMode mode = OpenMode::kRead;
    HostHandle inner = -1;
    std::shared_ptr<Body> content;  // without a host file
    bool replacing = false;         // becomes the file at Close
    std::string path;
    bool existed = false;  // replacing: a file stood at path when it was opened
  };

  std::string Absolute(std::string_view path);
  static std::string KeyOf(const std::string& absolute);
  Pending* Find(const std::string& key);
  bool Exists(const std::string& key, const std::string& absolute);
  Pending& Add(const std::string& key, Pending pending);
  void Forget(const std::string& key);
  int16_t ReadOverlay(const Pending& pending, HostHandle inner, uint64_t offset,
                      std::span<uint8_t> buffer, size_t* got);
  // Copies the ranges held in memory over buffer, which holds the file from offset.
  static void CopyExtents(const Pending& pending, uint64_t offset, std::span<uint8_t> buffer);
  static void PutExtent(Pending& pending, uint64_t offset, std::span<const uint8_t> data);
  static void PutInPiece(Pending& pending, uint64_t piece_start, uint64_t offset,
                         std::span<const uint8_t> data);
  int16_t CutExtents(Pending& pending, uint64_t size);

  // Bodies and spilling (journal_spill.cpp).
  int16_t ReadBody(const Body& body, uint64_t offset, std::span<uint8_t> buffer, size_t* got);
  int16_t WriteBody(Body& body, uint64_t offset, std::span<const uint8_t> data);
  int16_t TruncateBody(Body& body, uint64_t size);
  int16_t SpillBody(Body& body);
  int16_t UnspillBody(Body& body);
  int16_t WritePatched(Pending& pending, uint64_t offset, std::span<const uint8_t> data);
  // Whether this many bytes of a file's rewrite go to the drive rather than
  // stay in memory: past the spill threshold and half the file.
  bool PastSpillPoint(const Pending& pending, uint64_t bytes) const {
    return bytes > std::max(spill_at_, pending.base_length / 2);
  }
  int16_t SpillPatched(Pending& pending);
  int16_t ReadSpilled(const Pending& pending, HostHandle inner, uint64_t offset,
                      std::span<uint8_t> buffer, size_t* got);
  int16_t FillSpilled(Pending& pending);
  // Says in the journal, before a spilled file is made, where to look for
  // it should the run stop.
  int16_t NoteSpill(const std::string& path);
  std::vector<UndoStep> SweepSteps() const;
  HostHandle NewVirtual(Handle handle);
  Handle* FindHandle(HostHandle handle);
  void EndUnit();

  // Commit and undo (journal_commit.cpp).
  int16_t WriteJournal(const JournalRecord& record);
  int16_t MarkJournalCommitted();
  int16_t AppendJournal(const JournalRecord& record);
  // Whether a new file takes its name only past the commit point (kMadeAfter).
  static bool MadeAfter(const Pending& pending);
  // Makes the files of kMadeAfter steps where nothing stands.
  void MakeAfter(const JournalRecord& record);
  void ClearJournal();
  void UndoFailedCommit(const JournalRecord& record);

  // grouped: the files are not synced one by one; the commit syncs their
  // file systems once they are all in place.
  int16_t Apply(Pending& pending, const JournalRecord& record, bool grouped,
                std::string* failed_path);
  int16_t SyncFileSystems(std::string* failed_path);
  int16_t Undo(const std::vector<UndoStep>& steps, std::string* failed_path);
  std::string BackupName(const std::string& absolute);
  std::string HostSpelling(const std::string& path);
  void DropBackups(const JournalRecord& record);
  // Makes the names of the directories the unit touched durable.
  int16_t SyncDirs(const JournalRecord& record);
  bool InnerExists(const std::string& path);
  // The PlacedCheck of a replacement's bytes, and whether the file at a
  // kCreated step's path is the one the unit put there.
  int16_t CheckBody(const Body& body, uint64_t* check);
  int16_t IsPlacedFile(const UndoStep& step, bool* placed);

  Platform& inner_;
  std::string journal_path_;
  HostHandle journal_file_ = -1;  // open while a commit is in hand
  bool journal_made_ = false;     // the file stands, made and named by this run
  bool journal_stuck_ = false;    // holds an undo that failed: kept for the next run
  int depth_ = 0;
  std::string unit_name_;
  std::map<std::string, Pending> pending_;
  std::vector<std::string> order_;  // keys in the order the unit first touched them
  std::unordered_map<HostHandle, Handle> handles_;
  HostHandle next_virtual_ = 1 << 24;
  std::vector<std::string> exclusive_;     // keys of files made by CreateExclusive
  std::vector<std::string> erase_at_end_;  // their paths, erased when the unit ends
  int backups_made_ = 0;

  uint64_t spill_at_ = 1024 * 1024;
  // Directories of the unit's spilled files and replacements: swept on undo.
  std::vector<std::string> sweep_dirs_;
};

}  // namespace quorvane

#endif  // QUORVANE_PLATFORM_JOURNAL_H_
