// Finding the ends of text lines in a block of bytes, many bytes at a time:
// the logs the jobs read run to a gigabyte, and looking at each byte alone
// would cost most of their time.
#ifndef QUORVANE_UTIL_LINE_BREAKS_H_
#define QUORVANE_UTIL_LINE_BREAKS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvane {

// Two bytes in a row that a reader looks for, and when before is not 0 the
// byte that must come before them; a letter matches in either case.
struct BytePair {
  uint8_t first, second, before = 0;
};

// The places where lines end in a block, one bit per byte, so that a reader
// finds each line's end from one bit to the next: every LF, every CR that no
// LF follows (the LF of a CR LF ends that line; a CR that is the block's last
// byte is marked), and with_end_mark every Ctrl-Z. A second map holds the
// places where one of up to three byte pairs starts, so that a reader can go
// from one such place to the next without looking at the lines between; a
// pair whose second byte, or the byte it needs before it, lies outside the
// block is not marked.
class LineBreakMap {
 public:
  static constexpr size_t kMaxPairs = 3;
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void Mark(const uint8_t* bytes, size_t size, bool with_end_mark,
            std::span<const BytePair> pairs = {});
  // The first break at or after from, or size when there is none.
  size_t Next(size_t from) const { return NextIn(breaks_, from); }
  // The last break before the place, or kNone.
  size_t Previous(size_t before) const;
  // The breaks as words of 64 bits, bit i of word w for byte 64 w + i.
  const std::vector<uint64_t>& break_words() const { return breaks_; }
  // The first place where a pair starts at or after from, or size.
  size_t NextPair(size_t from) const { return NextIn(pairs_, from); }
  // The first Ctrl-Z of the block (with_end_mark), or size.
  size_t end_mark() const { return end_mark_; }

  // The widest vector steps the host has, or narrower ones, so that the
  // tests see every way give the same map.
  enum class Path { kFastest, kAvx2, kSse2, kBytes };
  static void UsePath(Path path);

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

  std::vector<uint64_t> breaks_, pairs_;
  size_t size_ = 0;
  size_t end_mark_ = 0;
};

}  // namespace quorvane

#endif  // QUORVANE_UTIL_LINE_BREAKS_H_
