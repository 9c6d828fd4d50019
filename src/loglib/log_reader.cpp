#include "loglib/log_reader.h"

#include <algorithm>

namespace quorvane {

namespace {

// Reads of this size go straight from the file into the buffer.
constexpr size_t kBlockSize = 4 * kRecordWindowSize;
// The end mark is looked for backwards in steps of this size.
constexpr size_t kTailStep = 128;

}  // namespace

// A small log is read in one block of its own size.
LogReader::LogReader(Dos& dos, RecordFile& file)
    : dos_(dos), file_(file), buffer_(dos.BlockSizeFor(file, kBlockSize)) {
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
  size_ = 0;
  buffer_start_ = offset;
  pos_ = 0;
  after_cr_ = false;
}

bool LogReader::Fill() {
  if (pos_ < size_) return true;
  uint64_t next = buffer_start_ + size_;
  if (next >= text_end_) return false;
  size_t want = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), text_end_ - next));
  size_t got = dos_.ReadBlock(file_, {buffer_.data(), want});
  size_ = got;
  buffer_start_ = next;
  pos_ = 0;
  breaks_.Mark(buffer_.data(), size_, false);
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

bool LogReader::WholeLines(Lines* lines) {
  if (!SkipPendingLf()) return false;
  const size_t last = breaks_.Previous(size_);
  if (last == LineBreakMap::kNone || last < pos_) return false;
  *lines = Lines{buffer_.data(), &breaks_, pos_, last + 1};
  return true;
}

void LogReader::Advance(size_t at) {
  pos_ = at;
  // A CR that ends the block may be followed by the LF of its line end.
  after_cr_ = at == size_ && at > 0 && buffer_[at - 1] == '\r';
}

bool LogReader::Next(std::string_view* line, uint64_t* offset) {
  if (!SkipPendingLf()) return false;
  *offset = buffer_start_ + pos_;
  bool carrying = false;
  while (Fill()) {
    const size_t stop = breaks_.Next(pos_);
    const char* begin = reinterpret_cast<const char*>(buffer_.data() + pos_);
    if (stop == size_) {
      // The line goes on in the next block.
      if (!carrying) carried_.clear();
      carried_.append(begin, stop - pos_);
      carrying = true;
      pos_ = stop;
      continue;
    }
    // The CR of a CR LF is no part of the line.
    const bool cr_lf = buffer_[stop] == '\n' && stop > pos_ && buffer_[stop - 1] == '\r';
    const size_t length = stop - pos_ - (cr_lf ? 1 : 0);
    if (carrying) {
      carried_.append(begin, length);
      *line = carried_;
    } else {
      *line = std::string_view(begin, length);
    }
    // A CR that ends the block may be followed by the LF of its line end.
    after_cr_ = buffer_[stop] == '\r';
    pos_ = stop + 1;
    if (after_cr_ && pos_ < size_) after_cr_ = false;
    return true;
  }
  // The last line, without a line end; a failed read gives no line.
  if (!carrying || dos_.file_error() != kNoError) return false;
  *line = carried_;
  return true;
}

bool LogReader::Next(std::string* line, uint64_t* offset) {
  std::string_view view;
  if (!Next(&view, offset)) {
    line->clear();
    return false;
  }
  line->assign(view);
  return true;
}

}  // namespace quorvane
