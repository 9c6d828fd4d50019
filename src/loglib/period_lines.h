// Copying a log's lines into the library file of their period. Most lines
// of a period share their date columns with the line before: those are
// told by comparing a few bytes, and runs of lines that already end in
// CR LF go from the reader's block to the library file without a copy.
#ifndef QUORVANE_LOGLIB_PERIOD_LINES_H_
#define QUORVANE_LOGLIB_PERIOD_LINES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "loglib/log_period.h"
#include "loglib/log_reader.h"
#include "platform/dos.h"

namespace quorvane {

// Lines on their way into the library file of the period in hand, gathered
// into large writes; long runs of bytes are written as they are.
class LibraryWriter {
 public:
  explicit LibraryWriter(Dos& dos);
  // The file the next lines go to (written out when the next one is set).
  void Into(RecordFile* file) {
    Flush();
    file_ = file;
  }
  RecordFile* file() { return file_; }
  // The line and CR LF.
  void Line(std::string_view line);
  // Bytes that are lines with their CR LF already.
  void Lines(std::span<const uint8_t> bytes);
  void Flush();

 private:
  void Append(const void* bytes, size_t size);
  void Write(std::span<const uint8_t> bytes);

  Dos& dos_;
  RecordFile* file_ = nullptr;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
};

// The dates of lines, kept for the columns they were read from: the lines of
// one day share them, and most lines are read in no other way.
class LineDates {
 public:
  LineDates(LogType type, std::string today);
  const std::string& Of(std::string_view line);

  // The line's date columns, of a line that went into the period in hand:
  // the lines with the same columns go there too, without a look at their
  // date. Forget() when the next period begins.
  void Hold(std::string_view line);
  void Forget() { held_count_ = 0; }
  // Writes the whole lines of the reader's block, from its place on, whose
  // columns are held, and stands the reader at the first line after them.
  void CopyHeld(LogReader& reader, LibraryWriter& writer) const;

 private:
  struct Slot {
    bool used = false;
    std::string columns, date;
  };
  // The columns as two loads of up to 8 bytes, the second ending at their end.
  struct Columns {
    uint64_t first = 0, last = 0;
  };
  Columns Load(const char* line) const;

  LogType type_;
  std::string today_;
  size_t first_ = 0, count_ = 0;
  // A dated line and the undated ones between its kind: two suffice.
  std::array<Slot, 2> slots_;
  size_t next_ = 0;
  std::string short_date_;
  std::array<Columns, 2> held_;
  size_t held_count_ = 0, held_next_ = 0;
};

}  // namespace quorvane

#endif  // QUORVANE_LOGLIB_PERIOD_LINES_H_
