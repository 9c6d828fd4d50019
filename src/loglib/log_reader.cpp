#include "loglib/log_reader.h"

#include <algorithm>

namespace quorvane {

namespace {

// Reads of this size go straight from the file into the buffer.
constexpr size_t kBlockSize = 64 * 1024;
// The end mark is looked for backwards in steps of this size.
constexpr size_t kTailStep = 128;

}  // namespace

LogReader::LogReader(Dos& dos, RecordFile& file) : dos_(dos), file_(file) {
  text_end_ = dos_.RecordCount(file_);
  uint8_t tail[kTailStep];
  while (text_end_ > 0) {
    uint64_t start = text_end_ > kTailStep ? text_end_ - kTailStep : 0;
    size_t want = static_cast<size_t>(text_end_ - start);
    dos_.Seek(file_, start);
    if (dos_.ReadBlock(file_, {tail, want}) != want) break;
    size_t kept = want;
    while (kept > 0 && tail[kept - 1] == kCtrlZ) --kept;
    text_end_ = start + kept;
    if (kept > 0) break;
  }
  Seek(0);
}

void LogReader::Seek(uint64_t offset) {
  dos_.Seek(file_, offset);
  buffer_.clear();
  buffer_start_ = offset;
  pos_ = 0;
  after_cr_ = false;
}

bool LogReader::Fill() {
  if (pos_ < buffer_.size()) return true;
  uint64_t next = buffer_start_ + buffer_.size();
  if (next >= text_end_) return false;
  size_t want = static_cast<size_t>(std::min<uint64_t>(kBlockSize, text_end_ - next));
  buffer_.resize(want);
  size_t got = dos_.ReadBlock(file_, buffer_);
  buffer_.resize(got);
  buffer_start_ = next;
  pos_ = 0;
  return got > 0;
}

bool LogReader::SkipPendingLf() {
  if (!Fill()) return false;
  if (after_cr_) {
    after_cr_ = false;
    if (buffer_[pos_] == '\n') {
      ++pos_;
      return Fill();
    }
  }
  return true;
}

bool LogReader::AtEnd() { return !SkipPendingLf(); }

bool LogReader::Next(std::string* line, uint64_t* offset) {
  line->clear();
  if (!SkipPendingLf()) return false;
  *offset = buffer_start_ + pos_;
  while (Fill()) {
    const uint8_t* begin = buffer_.data() + pos_;
    const uint8_t* end = buffer_.data() + buffer_.size();
    const uint8_t* stop = std::find_if(begin, end, [](uint8_t c) { return c == '\r' || c == '\n'; });
    line->append(begin, stop);
    pos_ += static_cast<size_t>(stop - begin);
    if (stop == end) continue;  // the line goes on in the next block
    after_cr_ = *stop == '\r';
    ++pos_;
    return true;
  }
  // The last line, without a line end; a failed read gives no line.
  return dos_.file_error() == kNoError;
}

}  // namespace quorvane
