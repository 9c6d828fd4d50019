// Finding the ends of text lines in a block of bytes, many bytes at a time:
// the logs the jobs read run to a gigabyte, and looking at each byte alone
// would cost most of their time.
#ifndef QUORVANE_UTIL_LINE_BREAKS_H_
#define QUORVANE_UTIL_LINE_BREAKS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

// The places where lines end in a block, one bit per byte, so that a reader
// finds each line's end from one bit to the next: every LF, every CR that no
// LF follows (the LF of a CR LF ends that line; a CR that is the block's last
// byte is marked), and with_end_mark every Ctrl-Z. A second map holds the
// places of one more byte the reader looks for.
class LineBreakMap {
 public:
  void Mark(const uint8_t* bytes, size_t size, bool with_end_mark, uint8_t also);
  // The first break at or after from, or size when there is none.
  size_t Next(size_t from) const { return NextIn(breaks_, from); }
  // The breaks as words of 64 bits, bit i of word w for byte 64 w + i.
  const std::vector<uint64_t>& break_words() const { return breaks_; }
  // The first place of the other byte at or after from, or size.
  size_t NextAlso(size_t from) const { return NextIn(also_, from); }
  // Whether the other byte occurs in [from, to).
  bool AlsoWithin(size_t from, size_t to) const { return from < to && NextIn(also_, from) < to; }

 private:
  size_t NextIn(const std::vector<uint64_t>& words, size_t from) const {
    size_t word = from / 64;
    if (word >= words.size()) return size_;
    uint64_t bits = words[word] & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
      if (++word == words.size()) return size_;
      bits = words[word];
    }
    size_t at = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
    return at < size_ ? at : size_;
  }

  std::vector<uint64_t> breaks_, also_;
  size_t size_ = 0;
};

}  // namespace quorvane

#endif  // QUORVANE_UTIL_LINE_BREAKS_H_
