// The DOS file services as job code sees them: text files with CR LF and
// Ctrl-Z, fixed-size record files, and the sticky file-error code.
//
// A failed operation records its code. While a code is recorded, text reads
// and writes do nothing (and a text file reports its end); every other
// operation is still carried out, and a failure of its own replaces the code.
// TakeFileError hands the code over and clears it.
#ifndef QUORVANE_PLATFORM_DOS_H_
#define QUORVANE_PLATFORM_DOS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/journal.h"
#include "platform/platform.h"

namespace quorvane {

class Dos;

// Longest text line; the rest of a longer line is skipped when reading.
inline constexpr size_t kMaxTextLine = 255;
inline constexpr char kCtrlZ = 0x1A;
// A record file gathers consecutive writes into one of up to this many bytes;
// a read of this many and more goes straight into the caller's buffer.
inline constexpr size_t kRecordWindowSize = 64 * 1024;

// An open text file. A file still open when it is destroyed is abandoned:
// lines not yet written are dropped and a replaced file keeps its old contents.
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();
  bool is_open() const { return handle_ >= 0; }

 private:
  friend class Dos;
  Dos* dos_ = nullptr;
  HostHandle handle_ = -1;
  bool writing_ = false;
  bool at_ctrl_z_ = false;
  bool replacing_ = false;
  bool write_failed_ = false;
  uint64_t file_offset_ = 0;  // next host offset to read or write
  std::string buffer_;
  size_t buffer_pos_ = 0;
  size_t fill_size_ = 0;  // the next read's size, growing from small to the whole buffer
};

// The bytes of a record file's window. Growing it does not zero the new bytes,
// which cost a memset of every window read: each byte is filled before use.
class WindowBytes {
 public:
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  void clear() { size_ = 0; }
  void resize(size_t size) {
    if (size > capacity_) {
      auto grown = std::make_unique_for_overwrite<uint8_t[]>(size);
      if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
      bytes_ = std::move(grown);
      capacity_ = size;
    }
    size_ = size;
  }
  operator std::span<uint8_t>() { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0, capacity_ = 0;
};

// An open file of fixed-size records; record size 1 makes a byte file.
// Reads and writes go through a window buffer; Flush writes it out. A file
// opened with kReplace whose write failed is abandoned, not committed, at Close.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();
  bool is_open() const { return handle_ >= 0; }
  size_t record_size() const { return record_size_; }

 private:
  friend class Dos;
  Dos* dos_ = nullptr;
  HostHandle handle_ = -1;
  size_t record_size_ = 1;
  bool replacing_ = false;
  bool read_only_ = false;  // opened kRead: it needs no mirror
  bool write_failed_ = false;
  uint64_t position_ = 0;   // in records
  uint64_t file_size_ = 0;  // in bytes, including buffered writes
  // Window of the file held in memory: bytes [window_start_, +window_.size()).
  uint64_t window_start_ = 0;
  WindowBytes window_;
  size_t dirty_begin_ = 0, dirty_end_ = 0;  // dirty byte range inside the window
  uint64_t read_end_ = 0;  // where the last record read ended: reading on from it reads ahead
  // Inside a unit, the file's bytes as last read or written at
  // [mirror_start_, +mirror_size_): a flush writes only the runs that differ.
  WindowBytes mirror_;
  uint64_t mirror_start_ = 0;
  size_t mirror_size_ = 0;
};

class Dos {
 public:
  explicit Dos(Platform& platform) : journal_(platform), platform_(journal_) {}
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  Platform& platform() { return platform_; }

  // The sticky code: TakeFileError returns it and clears it (IOResult).
  [[nodiscard]] int16_t TakeFileError();
  // Clears the sticky code where a failure may be dropped; why says why.
  void DropFileError([[maybe_unused]] std::string_view why) { file_error_ = kNoError; }
  int16_t file_error() const { return file_error_; }
  void RecordFileError(int16_t code) {
    if (code != kNoError) file_error_ = code;
  }

  // Text files. Line ends are CR LF, CR or LF when reading and CR LF when
  // writing; Ctrl-Z ends the file. Append starts at the end, over a Ctrl-Z,
  // and first ends a last line that has no line end.
  void OpenText(TextFile& file, std::string_view path);
  void CreateText(TextFile& file, std::string_view path);
  void AppendText(TextFile& file, std::string_view path);
  // A new text written in place and never synced, for a file erased after use.
  void CreateScratchText(TextFile& file, std::string_view path);
  // False when nothing was read: at the end, or while a code is recorded.
  bool ReadLine(TextFile& file, std::string* line);
  bool AtEnd(TextFile& file);
  void Write(TextFile& file, std::string_view text);
  // The text and CR LF; a CR or LF inside the text is written as a blank.
  void WriteLine(TextFile& file, std::string_view text);
  void Close(TextFile& file);
  void Abandon(TextFile& file);

  // Record files. kReplace creates the file anew; the others open an existing one.
  void OpenRecords(RecordFile& file, std::string_view path, size_t record_size, OpenMode mode);
  bool ReadRecord(RecordFile& file, std::span<uint8_t> record);
  // Reads up to records.size() / record_size whole records; returns how many.
  size_t ReadBlock(RecordFile& file, std::span<uint8_t> records);
  void WriteRecord(RecordFile& file, std::span<const uint8_t> record);
  // Writes whole records from the current position straight to the file, past
  // the window; the buffered writes before it go out first.
  void WriteBlock(RecordFile& file, std::span<const uint8_t> records);
  void Seek(RecordFile& file, uint64_t record);
  uint64_t Position(const RecordFile& file) const { return file.position_; }
  uint64_t RecordCount(RecordFile& file);
  // As RecordCount, but of a file open for reading asks the host again: a
  // file that another program appends to meanwhile (a mailer's log) has grown.
  uint64_t RecordCountNow(RecordFile& file);
  // The size to read a file in blocks of: its whole length when small, from
  // 4 KiB up to largest.
  size_t BlockSizeFor(const RecordFile& file, size_t largest) const {
    const uint64_t length = file.is_open() ? file.file_size_ : 0;
    return static_cast<size_t>(std::clamp<uint64_t>(length, 4096, largest));
  }
  void Truncate(RecordFile& file);  // at the current position
  // The writes to come rewrite the file from record on to its end, as a
  // compaction does: inside a unit a large one is then built on the drive
  // at once (JournalPlatform::ExpectRewrite).
  void ExpectRewrite(RecordFile& file, uint64_t record);
  void Flush(RecordFile& file);
  void Close(RecordFile& file);
  // As Close, but a replacement takes its name without a sync of its own:
  // for files whose bytes were flushed and their file system synced before.
  void CloseUnsynced(RecordFile& file);
  void Abandon(RecordFile& file);

  // All-or-nothing units (journal.h). Every file change between BeginUnit
  // and CommitUnit reaches the drive together at the commit, or not at all.
  // A failed commit leaves the files as before the unit and names the file
  // that could not be written.
  void BeginUnit(std::string_view name) { journal_.BeginUnit(name); }
  bool CommitUnit(std::string* failed_path, int16_t* code) {
    return journal_.CommitUnit(failed_path, code);
  }
  void AbandonUnit() { journal_.AbandonUnit(); }
  // Past this many bytes a unit's large files go to the drive as written.
  void SetSpillThreshold(uint64_t bytes) { journal_.set_spill_threshold(bytes); }
  // At the end of a run: the journal file, empty between units, goes.
  void FinishUnits() { journal_.FinishUnits(); }
  bool in_unit() const { return journal_.in_unit(); }
  // Undoes, or finishes, a unit left by an interrupted run.
  Recovery RecoverUnit() { return journal_.Recover(); }
  // The first file since ClearRefusedWrite that could not be opened for
  // writing or made, and why ("" when none); a unit's writes are held back,
  // so this is where they fail before its commit. A file that was made
  // after all (appending falls back to making it) is no longer named.
  std::string refused_write() const { return refused_.empty() ? "" : refused_[0].first; }
  int16_t refused_code() const { return refused_.empty() ? int16_t{kNoError} : refused_[0].second; }
  void ClearRefusedWrite() { refused_.clear(); }
  // A file made straight through the platform (a busy flag) that could not be.
  void NoteRefusedWrite(std::string_view path, int16_t code) {
    NoteRefused(path, OpenMode::kReplace, code);
  }

  // Whole-file operations; failures are recorded.
  void Erase(std::string_view path);
  void Rename(std::string_view from, std::string_view to);
  void MakeDir(std::string_view path);
  // Everything written on the file system of the directory is on the disk.
  void SyncFileSystem(std::string_view dir) { RecordFileError(platform_.SyncFileSystem(dir)); }
  // The host's replacement files that a stopped run left in dir go; no
  // error is kept, as one that stays loses nothing.
  void EraseReplacementFiles(std::string_view dir) {
    quorvane::EraseReplacementFiles(platform_, dir);
  }
  void ChangeDir(std::string_view path);
  std::string CurrentDir() { return platform_.CurrentDir(); }

  // Directory search and file times report their code instead of recording
  // it, as DOS's FindFirst and GetFTime set DosError rather than IOResult.
  int16_t FindFiles(std::string_view pattern, uint8_t attribute_mask,
                    std::vector<DirEntry>* entries) {
    return platform_.FindFiles(pattern, attribute_mask, entries);
  }
  int16_t GetFileTime(std::string_view path, uint32_t* dos_time) {
    return platform_.GetFileTime(path, dos_time);
  }
  int16_t SetFileTime(std::string_view path, uint32_t dos_time) {
    return platform_.SetFileTime(path, dos_time);
  }

  ClockReading ReadClock() { return platform_.ReadClock(); }
  uint16_t TimerTicks() { return platform_.TimerTicks(); }
  uint64_t FreeMemory() { return platform_.FreeMemory(); }

  // Console lines end in LF, as terminals and pipes on the host expect.
  void ConsoleWrite(std::string_view text) { platform_.ConsoleWrite(text); }
  void ConsoleLine(std::string_view text);

 private:
  void OpenTextAs(TextFile& file, std::string_view path, OpenMode mode);
  bool FillTextBuffer(TextFile& file);
  void FlushText(TextFile& file);
  void FlushWindow(RecordFile& file);
  void CloseRecords(RecordFile& file, bool synced);
  bool LoadWindow(RecordFile& file, uint64_t byte_offset);

  void NoteRefused(std::string_view path, OpenMode mode, int16_t code);

  JournalPlatform journal_;
  Platform& platform_;
  int16_t file_error_ = kNoError;
  std::vector<std::pair<std::string, int16_t>> refused_;
};

}  // namespace quorvane

#endif  // QUORVANE_PLATFORM_DOS_H_
