/*
 * Moves a log's lines into library files in large writes and works out dates as seldom as it can.
 * Of answers from dates kept by column text, while CopyHeld compares raw column bytes, hands whole
 * runs of the reader's block to the writer and moves the reader past them. Line and Lines share
 * one buffer, so bytes reach the file in call order. What is still gathered at the end needs a
 * last Flush: destroying the writer does not write it.
 */
#include "loglib/period_lines.h"

#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {

// Library lines are gathered into writes of this size; runs of lines this
// long or longer are written from where they lie.
constexpr size_t kWriteBlock = 16 * kRecordWindowSize;
constexpr size_t kDirectRun = kRecordWindowSize;

}  // namespace

LibraryWriter::LibraryWriter(Dos& dos) : dos_(dos), buffer_(new uint8_t[kWriteBlock]) {}

void LibraryWriter::Write(std::span<const uint8_t> bytes) {
  if (!bytes.empty() && file_ != nullptr && file_->is_open()) dos_.WriteBlock(*file_, bytes);
}

void LibraryWriter::Flush() {
  Write({buffer_.get(), used_});
  used_ = 0;
}

// A piece that does not fit beside what is gathered flushes first, so the copy stays inside the
// buffer. One of exactly kWriteBlock still fits once it is emptied; a longer one is written
// directly.
void LibraryWriter::Append(const void* bytes, size_t size) {
  if (used_ + size > kWriteBlock) Flush();
  if (size > kWriteBlock) {
    Write({static_cast<const uint8_t*>(bytes), size});
    return;
  }
  std::memcpy(buffer_.get() + used_, bytes, size);
  used_ += size;
}

void LibraryWriter::Line(std::string_view line) {
  Append(line.data(), line.size());
  Append("\r\n", 2);
}

void LibraryWriter::Lines(std::span<const uint8_t> bytes) {
  if (bytes.size() < kDirectRun) {
    Append(bytes.data(), bytes.size());
    return;
  }
  // What is gathered came earlier, so it must reach the file ahead of this run.
  Flush();
  Write(bytes);
}

LineDates::LineDates(LogType type, std::string today) : type_(type), today_(std::move(today)) {
  switch (type) {
    case LogType::kSystem:
      first_ = 0, count_ = 9;
      break;  // DD-Mon-YY
    case LogType::kBinkley:
    case LogType::kFrontDoor:
      first_ = 2, count_ = 6;
      break;  // DD Mon, after the status
    case LogType::kDBridge:
      first_ = 0, count_ = 8;
      break;  // MM/DD/YY
  }
}

const std::string& LineDates::Of(std::string_view line) {
  if (line.size() < first_ + count_) {
    short_date_ = LineDate(type_, line, today_);
    return short_date_;
  }
  std::string_view columns = line.substr(first_, count_);
  for (Slot& slot : slots_) {
    if (slot.used && slot.columns == columns) return slot.date;
  }
  // A miss refills the two slots in turn, so a returned reference keeps its date only until its
  // slot comes round again.
  Slot& slot = slots_[next_];
  next_ = (next_ + 1) % slots_.size();
  slot.used = true;
  slot.columns.assign(columns);
  slot.date = LineDate(type_, line, today_);
  return slot.date;
}

// Reads without a length check, so callers first make sure of first_ + count_ bytes. With count_ 9
// the loads cover bytes 0-7 and 1-8, with 6 they cover 0-3 and 2-5.
LineDates::Columns LineDates::Load(const char* line) const {
  // count_ is 6 to 9: two loads of 4 or of 8 bytes cover it, overlapping.
  const char* at = line + first_;
  Columns c;
  if (count_ >= 8) {
    std::memcpy(&c.first, at, 8);
    std::memcpy(&c.last, at + count_ - 8, 8);
  } else {
    uint32_t a = 0, b = 0;
    std::memcpy(&a, at, 4);
    std::memcpy(&b, at + count_ - 4, 4);
    c.first = a, c.last = b;
  }
  return c;
}

void LineDates::Hold(std::string_view line) {
  if (line.size() < first_ + count_) return;
  held_[held_next_] = Load(line.data());
  held_next_ = (held_next_ + 1) % held_.size();
  held_count_ = std::min(held_count_ + 1, held_.size());
}

void LineDates::CopyHeld(LogReader& reader, LibraryWriter& writer) const {
  LogReader::Lines block;
  if (held_count_ == 0 || !reader.WholeLines(&block)) return;
  const uint8_t* const data = block.data;
  auto held = [&](size_t start, size_t length) {
    if (length < first_ + count_) return false;
    const Columns c = Load(reinterpret_cast<const char*>(data + start));
    for (size_t i = 0; i < held_count_; ++i) {
      if (held_[i].first == c.first && held_[i].last == c.last) return true;
    }
    return false;
  };
  size_t at = block.begin;
  size_t run = at;  // where the lines start that are written as they are
  while (at < block.end) {
    const size_t stop = block.map->Next(at);
    // Without stop > at, an empty line would look for its CR in the byte before its own start.
    const bool cr_lf = data[stop] == '\n' && stop > at && data[stop - 1] == '\r';
    const size_t text_end = cr_lf ? stop - 1 : stop;
    if (!held(at, text_end - at)) break;
    // For "a" CR LF, "b" LF, "c" CR LF this writes the run holding "a", then "b" with a new CR LF,
    // and starts the next run at "c".
    if (!cr_lf) {
      // A line that ends otherwise gets its CR LF.
      writer.Lines({data + run, at - run});
      writer.Line(std::string_view(reinterpret_cast<const char*>(data + at), text_end - at));
      run = stop + 1;
    }
    at = stop + 1;
  }
  writer.Lines({data + run, at - run});
  reader.Advance(at);
}

}  // namespace quorvane
