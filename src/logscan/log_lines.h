// Reads SYSTEM.LOG as the text file it is (line ends CR LF, CR or LF; a
// Ctrl-Z ends the text; a line keeps its first 255 characters) in large
// blocks, handing the caller whole blocks of lines with the map of their
// ends, so that it can pass over the lines it need not look at: a log runs
// to a gigabyte, and most of its lines matter for nothing but their stamp.
#ifndef QUORVANE_LOGSCAN_LOG_LINES_H_
#define QUORVANE_LOGSCAN_LOG_LINES_H_

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "util/line_breaks.h"

namespace quorvane {

// The whole lines of one block: a line starts at begin and after each break
// before end; the last one ends at the break end - 1.
struct LogBlock {
  const uint8_t* data;
  const LineBreakMap* map;
  size_t begin, end;

  // The line from start (a line's start before end), without its line end
  // and cut to 255 characters; its break is *stop.
  std::string_view LineAt(size_t start, size_t* stop) const {
    *stop = map->Next(start);
    const size_t text_end =
        data[*stop] == '\n' && *stop > start && data[*stop - 1] == '\r' ? *stop - 1 : *stop;
    return Text(start, text_end);
  }
  // The same line, but one that ends in CR LF keeps its CR: the bytes are not
  // looked at, so a reader that a CR at the end cannot mislead need not wait
  // for them.
  std::string_view LineThrough(size_t start, size_t* stop) const {
    *stop = map->Next(start);
    return Text(start, *stop);
  }

 private:
  // The bytes from start to end, cut to a line's 255 characters.
  std::string_view Text(size_t start, size_t end) const {
    return std::string_view(reinterpret_cast<const char*>(data + start),
                            std::min(end - start, kMaxTextLine));
  }
};

class LogLines {
 public:
  // The size of a read: large, for few calls to the host.
  static constexpr size_t kBlockSize = 4 * kRecordWindowSize;

  // file is open for reading with records of one byte; pairs are marked in
  // each block's map (LineBreakMap). A small log is read in one block.
  LogLines(Dos& dos, RecordFile& file, std::span<const BytePair> pairs)
      : dos_(dos), file_(file), block_(dos.BlockSizeFor(file, kBlockSize)), pairs_(pairs) {}

  // Calls on_block(const LogBlock&) for the whole lines of each block and
  // on_line(std::string_view) for each line that runs on from one block
  // into the next, in the order of the lines. The lines end at the end of
  // the text, and at a failed read: a line that a read error cut short is
  // no line (the code stays recorded in the Dos).
  template <class OnBlock, class OnLine>
  void ForEach(OnBlock&& on_block, OnLine&& on_line);

  // The blocks' pairs are not marked until MarkPairs, which marks them in
  // the block in hand (whose map a LogBlock holds) and in every next one.
  void PassOverPairs() { with_pairs_ = false; }
  void MarkPairs() {
    if (with_pairs_) return;
    with_pairs_ = true;
    if (size_ > 0) breaks_.Mark(block_.data(), size_, true, pairs_);
  }

 private:
  bool Fill();
  // A line that ran on from one block into the next, kept whole up to 255.
  void Carry(const uint8_t* begin, const uint8_t* end) {
    size_t room = kMaxTextLine - std::min(carried_.size(), kMaxTextLine);
    carried_.append(reinterpret_cast<const char*>(begin),
                    std::min(room, static_cast<size_t>(end - begin)));
  }

  Dos& dos_;
  RecordFile& file_;
  std::vector<uint8_t> block_;
  std::span<const BytePair> pairs_;
  bool with_pairs_ = true;
  LineBreakMap breaks_;
  size_t size_ = 0;
  bool ended_ = false;  // end of file, end mark or read error
  std::string carried_;
};

template <class OnBlock, class OnLine>
void LogLines::ForEach(OnBlock&& on_block, OnLine&& on_line) {
  bool carrying = false;
  bool after_cr = false;  // the last line ended in a CR: an LF next is its end too
  while (Fill()) {
    const uint8_t* const data = block_.data();
    // The text ends at the first end mark; the map's breaks past it count for nothing.
    const size_t end_mark = breaks_.end_mark();
    const size_t size = std::min(size_, end_mark);
    size_t start = after_cr && size_ > 0 && data[0] == '\n' ? 1 : 0;
    after_cr = false;
    if (carrying) {
      // The first break ends the line carried from the block before.
      const size_t stop = breaks_.Next(start);
      if (stop >= size && end_mark == size_) {
        Carry(data + start, data + size);
        continue;
      }
      const size_t text_end =
          data[stop] == '\n' && stop > start && data[stop - 1] == '\r' ? stop - 1 : stop;
      Carry(data + start, data + std::min(text_end, size));
      carrying = false;
      on_line(std::string_view(carried_));
      if (stop >= end_mark) return;
      start = stop + 1;
      if (data[stop] == '\r' && start == size_) after_cr = true;
    }
    // The whole lines end at the last break before the end of the text.
    const size_t last = breaks_.Previous(size);
    const size_t end = last == LineBreakMap::kNone || last < start ? start : last + 1;
    if (end > start) on_block(LogBlock{data, &breaks_, start, end});
    if (end_mark < size_) {
      // Text before the end mark on its line is a last line.
      if (end < end_mark)
        on_line(std::string_view(reinterpret_cast<const char*>(data + end),
                                 std::min(end_mark - end, kMaxTextLine)));
      return;
    }
    if (end == size_ && data[end - 1] == '\r') after_cr = true;
    if (end < size_) {
      // The line runs on into the next block.
      carried_.clear();
      Carry(data + end, data + size_);
      carrying = true;
    }
  }
  // The text's last line has no line end; a failed read gives no line.
  if (carrying && dos_.file_error() == kNoError) on_line(std::string_view(carried_));
}

}  // namespace quorvane

#endif  // QUORVANE_LOGSCAN_LOG_LINES_H_
