#include "platform/dos.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/dos_names.h"

namespace quorvane {

namespace {

constexpr size_t kTextBufferSize = 64 * 1024;
// Most text files are a few lines long: a file's first read is small, and
// each next one four times larger up to the whole buffer.
constexpr size_t kFirstTextFill = 4 * 1024;
constexpr size_t kRandomWindowSize = 4 * 1024;
// Append looks for a Ctrl-Z only in the file's last 128 bytes, as DOS programs do.
constexpr uint64_t kAppendScan = 128;

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

TextFile::~TextFile() {
  if (dos_ != nullptr && is_open()) dos_->Abandon(*this);
}

RecordFile::~RecordFile() {
  if (dos_ != nullptr && is_open()) dos_->Abandon(*this);
}

int16_t Dos::TakeFileError() {
  int16_t code = file_error_;
  file_error_ = kNoError;
  return code;
}

void Dos::NoteRefused(std::string_view path, OpenMode mode, int16_t code) {
  if (mode == OpenMode::kRead) return;
  if (code == kNoError) {
    // Appending that falls back to making the file anew has written after all.
    std::erase_if(refused_, [&](const auto& refused) { return refused.first == path; });
    return;
  }
  refused_.emplace_back(std::string(path), code);
}

// ---- text files ----

void Dos::OpenTextAs(TextFile& file, std::string_view path, OpenMode mode) {
  if (file.is_open()) Abandon(file);
  file.dos_ = this;
  file.writing_ = mode != OpenMode::kRead;
  file.replacing_ = mode == OpenMode::kReplace;
  file.write_failed_ = false;
  file.at_ctrl_z_ = false;
  file.file_offset_ = 0;
  file.buffer_.clear();
  file.buffer_pos_ = 0;
  file.fill_size_ = kFirstTextFill;
  HostHandle handle = -1;
  int16_t code = platform_.Open(path, mode, &handle);
  NoteRefused(path, mode, code);
  if (code != kNoError) {
    RecordFileError(code);
    return;
  }
  file.handle_ = handle;
  if (mode != OpenMode::kAppend) return;

  uint64_t size = 0;
  code = platform_.FileSize(handle, &size);
  if (code == kNoError && size > 0) {
    uint64_t start = size > kAppendScan ? size - kAppendScan : 0;
    std::string tail(static_cast<size_t>(size - start), '\0');
    size_t got = 0;
    code = platform_.ReadAt(handle, start, {reinterpret_cast<uint8_t*>(tail.data()), tail.size()},
                            &got);
    size_t z = tail.find(kCtrlZ);
    size_t text_end = std::min(z, got);
    if (code == kNoError && z != std::string::npos && z < got) {
      size = start + z;
      code = platform_.Truncate(handle, size);
    }
    // Appended lines must not run on into a last line that has no line end,
    // as in a file an editor saved without one.
    if (code == kNoError && text_end > 0 && tail[text_end - 1] != '\n' &&
        tail[text_end - 1] != '\r') {
      file.buffer_ = "\r\n";
    }
  }
  file.file_offset_ = size;
  RecordFileError(code);
}

void Dos::OpenText(TextFile& file, std::string_view path) {
  OpenTextAs(file, path, OpenMode::kRead);
}

void Dos::CreateText(TextFile& file, std::string_view path) {
  OpenTextAs(file, path, OpenMode::kReplace);
}

void Dos::CreateScratchText(TextFile& file, std::string_view path) {
  OpenTextAs(file, path, OpenMode::kScratch);
}

void Dos::AppendText(TextFile& file, std::string_view path) {
  OpenTextAs(file, path, OpenMode::kAppend);
}

bool Dos::FillTextBuffer(TextFile& file) {
  if (file.buffer_pos_ < file.buffer_.size()) return true;
  if (file.at_ctrl_z_) return false;
  file.buffer_.resize(file.fill_size_);
  file.fill_size_ = std::min(file.fill_size_ * 4, kTextBufferSize);
  size_t got = 0;
  int16_t code = platform_.ReadAt(
      file.handle_, file.file_offset_,
      {reinterpret_cast<uint8_t*>(file.buffer_.data()), file.buffer_.size()}, &got);
  file.buffer_.resize(code == kNoError ? got : 0);
  file.buffer_pos_ = 0;
  file.file_offset_ += file.buffer_.size();
  RecordFileError(code);
  size_t z = file.buffer_.find(kCtrlZ);
  if (z != std::string::npos) {
    file.buffer_.resize(z);
    file.at_ctrl_z_ = true;
  }
  return !file.buffer_.empty();
}

bool Dos::AtEnd(TextFile& file) {
  if (file_error_ != kNoError) return true;
  if (!file.is_open() || file.writing_) {
    RecordFileError(kFileNotOpen);
    return true;
  }
  return !FillTextBuffer(file);
}

bool Dos::ReadLine(TextFile& file, std::string* line) {
  line->clear();
  if (AtEnd(file)) return false;
  // Take characters up to the line end, keeping at most kMaxTextLine of them.
  while (FillTextBuffer(file)) {
    const std::string& buf = file.buffer_;
    size_t start = file.buffer_pos_;
    size_t end = start;
    while (end < buf.size() && buf[end] != '\r' && buf[end] != '\n') ++end;
    if (line->size() < kMaxTextLine) {
      line->append(buf, start, std::min(end - start, kMaxTextLine - line->size()));
    }
    file.buffer_pos_ = end;
    if (end == buf.size()) continue;  // the line goes on in the next block
    // One line end: CR LF, CR or LF. The LF of a CR LF may start the next block.
    char first = buf[end];
    ++file.buffer_pos_;
    if (first == '\r' && FillTextBuffer(file) && file.buffer_[file.buffer_pos_] == '\n') {
      ++file.buffer_pos_;
    }
    return true;
  }
  return true;  // the last line of a file without a final line end
}

void Dos::FlushText(TextFile& file) {
  if (file.buffer_.empty()) return;
  int16_t code = platform_.WriteAt(file.handle_, file.file_offset_, AsBytes(file.buffer_));
  if (code == kNoError)
    file.file_offset_ += file.buffer_.size();
  else
    file.write_failed_ = true;
  file.buffer_.clear();
  RecordFileError(code);
}

void Dos::Write(TextFile& file, std::string_view text) {
  if (file_error_ != kNoError) return;
  if (!file.is_open() || !file.writing_) {
    RecordFileError(kFileNotOpen);
    return;
  }
  file.buffer_.append(text);
  if (file.buffer_.size() >= kTextBufferSize) FlushText(file);
}

void Dos::WriteLine(TextFile& file, std::string_view text) {
  // A line taken from a record field (a user's name, a message's subject) may
  // hold a CR or LF of its own, which would end it early for every reader.
  if (!ContainsAnyOf(text, "\r\n")) {
    Write(file, text);
  } else {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    Write(file, line);
  }
  Write(file, "\r\n");
}

void Dos::Close(TextFile& file) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return;
  }
  // Lines held back while a code was recorded were never accepted; drop them.
  if (file.writing_) FlushText(file);
  if (file.write_failed_ && file.replacing_) {
    // A replacement that lost a write never takes the old file's place.
    Abandon(file);
    return;
  }
  RecordFileError(platform_.Close(file.handle_));
  file.handle_ = -1;
  file.buffer_.clear();
}

void Dos::Abandon(TextFile& file) {
  if (!file.is_open()) return;
  platform_.Abandon(file.handle_);
  file.handle_ = -1;
  file.buffer_.clear();
}

// ---- record files ----

void Dos::OpenRecords(RecordFile& file, std::string_view path, size_t record_size, OpenMode mode) {
  if (file.is_open()) Abandon(file);
  file.dos_ = this;
  file.record_size_ = std::max<size_t>(record_size, 1);
  file.position_ = 0;
  file.file_size_ = 0;
  file.window_start_ = 0;
  file.window_.clear();
  file.dirty_begin_ = file.dirty_end_ = 0;
  file.read_end_ = 0;
  file.mirror_size_ = 0;
  file.replacing_ = mode == OpenMode::kReplace;
  file.read_only_ = mode == OpenMode::kRead;
  file.write_failed_ = false;
  HostHandle handle = -1;
  int16_t code = platform_.Open(path, mode, &handle);
  NoteRefused(path, mode, code);
  if (code == kNoError) {
    file.handle_ = handle;
    if (mode != OpenMode::kReplace) code = platform_.FileSize(handle, &file.file_size_);
  }
  RecordFileError(code);
}

namespace {

// Runs of changed bytes closer than this go out as one write.
constexpr size_t kChangeGap = 64;

// Bytes from the start on which the two agree.
size_t SameRun(const uint8_t* a, const uint8_t* b, size_t size) {
  size_t at = 0;
  while (at + 64 <= size && std::memcmp(a + at, b + at, 64) == 0) at += 64;
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

void Dos::FlushWindow(RecordFile& file) {
  if (file.dirty_end_ <= file.dirty_begin_) return;
  size_t at = file.dirty_begin_, end = file.dirty_end_;
  file.dirty_begin_ = file.dirty_end_ = 0;
  // Where the window lies over the mirror, bytes that did not change stay
  // unwritten: a scan that rewrites a few fields of many records then hands
  // the unit a few small changes instead of whole windows.
  uint64_t base = file.window_start_;
  size_t known_from = 0, known_to = 0;  // window offsets the mirror covers
  if (file.mirror_size_ > 0 && base + end > file.mirror_start_ &&
      base < file.mirror_start_ + file.mirror_size_) {
    known_from = static_cast<size_t>(std::max(base, file.mirror_start_) - base);
    known_to =
        static_cast<size_t>(std::min(base + end, file.mirror_start_ + file.mirror_size_) - base);
  }
  const uint8_t* window = file.window_.data();
  // The mirror's byte under window offset w (known_from <= w < known_to).
  auto mirror = [&](size_t w) {
    return file.mirror_.data() + static_cast<size_t>(w + base - file.mirror_start_);
  };
  int16_t code = kNoError;
  while (code == kNoError && at < end) {
    if (at >= known_from && at < known_to) {
      at += SameRun(window + at, mirror(at), known_to - at);
      if (at == end) break;
    }
    // The run goes on to where kChangeGap bytes in a row are unchanged,
    // taken eight at a time; bytes the mirror does not cover count as changed.
    size_t stop = at + 1, same = 0;
    while (stop < end && same < kChangeGap) {
      if (stop < known_from || stop >= known_to) {
        stop = stop < known_from ? std::min(known_from, end) : end;
        same = 0;
        continue;
      }
      size_t step = std::min<size_t>(8, known_to - stop);
      same = std::memcmp(window + stop, mirror(stop), step) == 0 ? same + step : 0;
      stop += step;
    }
    stop = std::min(stop - same, end);
    code = platform_.WriteAt(file.handle_, base + at, std::span(window + at, stop - at));
    size_t copy_from = std::max(at, known_from), copy_to = std::min(stop, known_to);
    if (copy_from < copy_to)
      std::memcpy(mirror(copy_from), window + copy_from, copy_to - copy_from);
    at = stop;
  }
  if (code != kNoError) {
    file.write_failed_ = true;
    file.mirror_size_ = 0;
  }
  RecordFileError(code);
}

// Makes the window start at byte_offset, holding what the file has there.
bool Dos::LoadWindow(RecordFile& file, uint64_t byte_offset) {
  FlushWindow(file);
  // Reading on (from the start, the window's end, or a little past the last
  // read, as a skipping scan does) reads ahead a large block; a jump elsewhere
  // reads a small one, as random access wants.
  bool reading_on =
      byte_offset >= file.read_end_ && byte_offset - file.read_end_ < kRandomWindowSize;
  bool sequential =
      byte_offset == 0 || reading_on || byte_offset == file.window_start_ + file.window_.size();
  size_t window_size = sequential ? kRecordWindowSize : kRandomWindowSize;
  file.window_start_ = byte_offset;
  file.window_.clear();
  if (byte_offset >= file.file_size_) return true;
  size_t want = static_cast<size_t>(std::min<uint64_t>(window_size, file.file_size_ - byte_offset));
  want = std::max(want, file.record_size_);
  file.window_.resize(want);
  size_t got = 0;
  int16_t code = platform_.ReadAt(file.handle_, byte_offset, file.window_, &got);
  file.window_.resize(code == kNoError ? got : 0);
  file.mirror_size_ = 0;
  if (journal_.in_unit() && !file.read_only_ && code == kNoError) {
    file.mirror_.resize(got);
    std::memcpy(file.mirror_.data(), file.window_.data(), got);
    file.mirror_start_ = byte_offset;
    file.mirror_size_ = got;
  }
  RecordFileError(code);
  return code == kNoError;
}

size_t Dos::ReadBlock(RecordFile& file, std::span<uint8_t> records) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return 0;
  }
  size_t wanted = records.size() / file.record_size_;
  size_t done = 0;
  uint64_t start = file.position_ * file.record_size_;
  uint64_t window_end = file.window_start_ + file.window_.size();
  if (wanted * file.record_size_ >= kRecordWindowSize &&
      (start < file.window_start_ || start >= window_end)) {
    // A large block is read straight into the caller's buffer, not through the window.
    FlushWindow(file);
    uint64_t available = file.file_size_ > start ? file.file_size_ - start : 0;
    size_t whole = static_cast<size_t>(std::min<uint64_t>(wanted, available / file.record_size_));
    size_t got = 0;
    int16_t code =
        platform_.ReadAt(file.handle_, start, records.first(whole * file.record_size_), &got);
    RecordFileError(code);
    done = code == kNoError ? got / file.record_size_ : 0;
    file.position_ += done;
    if (done > 0) file.read_end_ = start + done * file.record_size_;
    return done;
  }
  while (done < wanted) {
    uint64_t offset = file.position_ * file.record_size_;
    if (offset + file.record_size_ > file.file_size_) break;
    uint64_t window_end = file.window_start_ + file.window_.size();
    if (offset < file.window_start_ || offset + file.record_size_ > window_end) {
      if (!LoadWindow(file, offset)) break;
      if (file.window_.size() < file.record_size_) break;
    }
    std::memcpy(records.data() + done * file.record_size_,
                file.window_.data() + (offset - file.window_start_), file.record_size_);
    ++file.position_;
    ++done;
    file.read_end_ = offset + file.record_size_;
  }
  return done;
}

bool Dos::ReadRecord(RecordFile& file, std::span<uint8_t> record) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return false;
  }
  if (record.size() < file.record_size_) {
    RecordFileError(kReadPastEnd);
    return false;
  }
  if (ReadBlock(file, record.first(file.record_size_)) == 1) return true;
  RecordFileError(kReadPastEnd);
  return false;
}

void Dos::WriteRecord(RecordFile& file, std::span<const uint8_t> record) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return;
  }
  size_t size = file.record_size_;
  uint64_t offset = file.position_ * size;
  uint64_t window_end = file.window_start_ + file.window_.size();
  // Writes extend the window while they run on from its end (appends, compaction).
  if (offset < file.window_start_ || offset > window_end ||
      offset + size > file.window_start_ + std::max(kRecordWindowSize, file.window_.size())) {
    FlushWindow(file);
    file.window_start_ = offset;
    file.window_.clear();
    window_end = offset;
  }
  size_t at = static_cast<size_t>(offset - file.window_start_);
  if (at + size > file.window_.size()) file.window_.resize(at + size);
  std::memcpy(file.window_.data() + at, record.data(), std::min(size, record.size()));
  if (record.size() < size)
    std::memset(file.window_.data() + at + record.size(), 0, size - record.size());
  if (file.dirty_end_ <= file.dirty_begin_) {
    file.dirty_begin_ = at;
    file.dirty_end_ = at + size;
  } else {
    file.dirty_begin_ = std::min(file.dirty_begin_, at);
    file.dirty_end_ = std::max(file.dirty_end_, at + size);
  }
  ++file.position_;
  file.file_size_ = std::max<uint64_t>(file.file_size_, offset + size);
}

void Dos::WriteBlock(RecordFile& file, std::span<const uint8_t> records) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return;
  }
  size_t count = records.size() / file.record_size_;
  if (count == 0) return;
  std::span<const uint8_t> whole = records.first(count * file.record_size_);
  uint64_t offset = file.position_ * file.record_size_;
  FlushWindow(file);
  int16_t code = platform_.WriteAt(file.handle_, offset, whole);
  if (code != kNoError) {
    // What the file now holds under the block is unknown: read it afresh.
    file.window_.clear();
    file.mirror_size_ = 0;
    file.write_failed_ = true;
  } else {
    uint64_t mirror_end = file.mirror_start_ + file.mirror_size_;
    uint64_t over_from = std::max(offset, file.mirror_start_);
    uint64_t over_to = std::min(offset + whole.size(), mirror_end);
    if (over_from < over_to) {
      std::memcpy(file.mirror_.data() + (over_from - file.mirror_start_),
                  whole.data() + (over_from - offset), static_cast<size_t>(over_to - over_from));
    }
    // The window keeps what the file holds: its bytes under the block change too.
    uint64_t window_end = file.window_start_ + file.window_.size();
    uint64_t from = std::max(offset, file.window_start_);
    uint64_t to = std::min(offset + whole.size(), window_end);
    if (from < to) {
      std::memcpy(file.window_.data() + (from - file.window_start_), whole.data() + (from - offset),
                  static_cast<size_t>(to - from));
    }
  }
  RecordFileError(code);
  file.position_ += count;
  file.file_size_ = std::max<uint64_t>(file.file_size_, offset + whole.size());
}

void Dos::Seek(RecordFile& file, uint64_t record) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return;
  }
  // DOS allows seeking to the end of the file but not past it.
  if (record * file.record_size_ > file.file_size_) {
    RecordFileError(kReadPastEnd);
    return;
  }
  file.position_ = record;
}

uint64_t Dos::RecordCount(RecordFile& file) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return 0;
  }
  return file.file_size_ / file.record_size_;
}

uint64_t Dos::RecordCountNow(RecordFile& file) {
  if (file.is_open() && file.read_only_) {
    uint64_t size = 0;
    int16_t code = platform_.FileSize(file.handle_, &size);
    RecordFileError(code);
    // Bytes read before stay as they were: the file only grows.
    if (code == kNoError) file.file_size_ = std::max(file.file_size_, size);
  }
  return RecordCount(file);
}

void Dos::Flush(RecordFile& file) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return;
  }
  FlushWindow(file);
}

void Dos::ExpectRewrite(RecordFile& file, uint64_t record) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return;
  }
  RecordFileError(journal_.ExpectRewrite(file.handle_, record * file.record_size_));
}

void Dos::Truncate(RecordFile& file) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return;
  }
  FlushWindow(file);
  uint64_t size = file.position_ * file.record_size_;
  int16_t code = platform_.Truncate(file.handle_, size);
  if (code == kNoError) {
    file.file_size_ = size;
    if (file.window_start_ + file.window_.size() > size) {
      file.window_.resize(size > file.window_start_ ? size - file.window_start_ : 0);
    }
    if (file.mirror_start_ + file.mirror_size_ > size) {
      file.mirror_size_ = size > file.mirror_start_ ? size_t(size - file.mirror_start_) : 0;
    }
  }
  RecordFileError(code);
}

void Dos::Close(RecordFile& file) { CloseRecords(file, true); }

void Dos::CloseUnsynced(RecordFile& file) { CloseRecords(file, false); }

void Dos::CloseRecords(RecordFile& file, bool synced) {
  if (!file.is_open()) {
    RecordFileError(kFileNotOpen);
    return;
  }
  FlushWindow(file);
  if (file.write_failed_ && file.replacing_) {
    // A replacement that lost a write never takes the old file's place.
    Abandon(file);
    return;
  }
  RecordFileError(synced ? platform_.Close(file.handle_) : platform_.CloseUnsynced(file.handle_));
  file.handle_ = -1;
  file.window_.clear();
}

void Dos::Abandon(RecordFile& file) {
  if (!file.is_open()) return;
  platform_.Abandon(file.handle_);
  file.handle_ = -1;
  file.window_.clear();
}

// ---- whole files ----

void Dos::Erase(std::string_view path) { RecordFileError(platform_.Erase(path)); }

void Dos::Rename(std::string_view from, std::string_view to) {
  RecordFileError(platform_.Rename(from, to));
}

void Dos::MakeDir(std::string_view path) { RecordFileError(platform_.MakeDir(path)); }

void Dos::ChangeDir(std::string_view path) { RecordFileError(platform_.ChangeDir(path)); }

void Dos::ConsoleLine(std::string_view text) {
  platform_.ConsoleWrite(text);
  platform_.ConsoleWrite("\n");
}

}  // namespace quorvane
