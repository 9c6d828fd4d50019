// Reads SYSTEM.LOG as the text file it is (line ends CR LF, CR or LF; a
// Ctrl-Z ends the text; a line keeps its first 255 characters) in large
// blocks, handing each line to the caller without copying it where it can:
// a log runs to a gigabyte, and most of its lines are only looked at.
#ifndef QUORVANE_LOGSCAN_LOG_LINES_H_
#define QUORVANE_LOGSCAN_LOG_LINES_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "util/line_breaks.h"

namespace quorvane {

// One line as the reader hands it out: its first 255 characters, without
// the line end, and where to look for a dash without going through them.
class LogLine {
 public:
  LogLine(std::string_view text, const LineBreakMap* map, size_t at)
      : text(text), map_(map), at_(at) {}
  // The place in text of the first '-' at or after from, or npos.
  size_t NextDash(size_t from) const {
    if (from >= text.size()) return std::string_view::npos;
    if (map_ == nullptr) return text.find('-', from);
    size_t at = map_->NextAlso(at_ + from) - at_;
    return at < text.size() ? at : std::string_view::npos;
  }

  std::string_view text;

 private:
  const LineBreakMap* map_;  // of the block that holds the line, or null
  size_t at_;                // the line's place in that block
};

class LogLines {
 public:
  // file is open for reading with records of one byte.
  LogLines(Dos& dos, RecordFile& file) : dos_(dos), file_(file), block_(kRecordWindowSize) {}

  // Calls on_line(const LogLine&) for each line in order. The lines end at
  // the end of the text, and at a failed read: a line that a read error cut
  // short is no line (the code stays recorded in the Dos).
  template <class OnLine>
  void ForEach(OnLine&& on_line);

 private:
  bool Fill();
  // A line that ran on from one block into the next, kept whole up to 255.
  void Carry(const uint8_t* begin, const uint8_t* end) {
    size_t room = kMaxTextLine - std::min(carried_.size(), kMaxTextLine);
    carried_.append(reinterpret_cast<const char*>(begin),
                    std::min(room, static_cast<size_t>(end - begin)));
  }
  static LogLine CarriedLine(const std::string& text) { return LogLine(text, nullptr, 0); }

  static constexpr uint8_t kEndMark = 0x1A;

  Dos& dos_;
  RecordFile& file_;
  std::vector<uint8_t> block_;
  LineBreakMap breaks_;
  size_t size_ = 0;
  bool ended_ = false;  // end of file, end mark or read error
  std::string carried_;
};

template <class OnLine>
void LogLines::ForEach(OnLine&& on_line) {
  bool carrying = false;
  bool after_cr = false;  // the last line ended in a CR: an LF next is its end too
  while (Fill()) {
    const uint8_t* const data = block_.data();
    const size_t size = size_;
    size_t start = after_cr && data[0] == '\n' ? 1 : 0;
    after_cr = false;
    const std::vector<uint64_t>& words = breaks_.break_words();
    for (size_t w = 0; w < words.size(); ++w) {
      // Each break of the block in turn, from its bit.
      for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
        const size_t stop = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        if (stop < start) continue;  // the LF of a CR LF split between blocks
        const uint8_t end_byte = data[stop];
        // The CR of a CR LF is no part of the line.
        const size_t text_end =
            end_byte == '\n' && stop > start && data[stop - 1] == '\r' ? stop - 1 : stop;
        if (carrying) {
          Carry(data + start, data + text_end);
          carrying = false;
          on_line(CarriedLine(carried_));
        } else if (end_byte != kEndMark || stop > start) {
          const size_t length = std::min(text_end - start, kMaxTextLine);
          on_line(LogLine(std::string_view(reinterpret_cast<const char*>(data + start), length),
                          &breaks_, start));
        }
        if (end_byte == kEndMark) {
          ended_ = true;
          return;
        }
        start = stop + 1;
        // A CR that ends a block may be followed by the LF of its line end.
        if (end_byte == '\r' && start == size) after_cr = true;
      }
    }
    if (start < size) {
      // The line runs on into the next block.
      if (!carrying) carried_.clear();
      Carry(data + start, data + size);
      carrying = true;
    }
  }
  // The text's last line has no line end; a failed read gives no line.
  if (carrying && dos_.file_error() == kNoError) on_line(CarriedLine(carried_));
}

}  // namespace quorvane

#endif  // QUORVANE_LOGSCAN_LOG_LINES_H_
