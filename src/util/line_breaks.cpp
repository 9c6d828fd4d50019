#include "util/line_breaks.h"

#include <algorithm>
#include <array>
#include <iterator>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quorvane {

namespace {

constexpr uint8_t kCr = '\r', kLf = '\n', kEndMark = 0x1A;

// A pair as compared: each byte with the bit that tells a letter's case set
// (for letters only), against the lower-case letter or the byte itself.
struct FoldedPair {
  uint8_t fold_first, first, fold_second, second, fold_before, before;
};

uint8_t FoldOf(uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? 0x20 : 0; }

struct Folded {
  std::array<FoldedPair, LineBreakMap::kMaxPairs> pairs{};
  size_t count = 0;
};

Folded FoldPairs(std::span<const BytePair> pairs) {
  Folded folded;
  folded.count = std::min(pairs.size(), LineBreakMap::kMaxPairs);
  for (size_t i = 0; i < folded.count; ++i) {
    const uint8_t a = FoldOf(pairs[i].first), b = FoldOf(pairs[i].second);
    const uint8_t c = FoldOf(pairs[i].before);
    folded.pairs[i] = {a, static_cast<uint8_t>(pairs[i].first | a),
                       b, static_cast<uint8_t>(pairs[i].second | b),
                       c, static_cast<uint8_t>(pairs[i].before == 0 ? 0 : pairs[i].before | c)};
  }
  return folded;
}

// A CR followed by an LF is no break of its own: the LF ends that line.
bool IsBreak(const uint8_t* p, const uint8_t* end, bool with_end_mark) {
  return *p == kLf || (with_end_mark && *p == kEndMark) ||
         (*p == kCr && (p + 1 == end || p[1] != kLf));
}

struct WordBits {
  uint64_t breaks = 0, pairs = 0, marks = 0;
};

// The bits of up to 64 bytes, one by one: the tail of a block, and hosts without SIMD.
WordBits MarkBytes(const uint8_t* p, size_t n, const uint8_t* begin, const uint8_t* end,
                   bool with_end_mark, const Folded& folded) {
  WordBits bits;
  for (size_t i = 0; i < n; ++i) {
    bits.breaks |= uint64_t{IsBreak(p + i, end, with_end_mark)} << i;
    bits.marks |= uint64_t{with_end_mark && p[i] == kEndMark} << i;
    if (p + i + 1 == end) continue;
    for (size_t k = 0; k < folded.count; ++k) {
      const FoldedPair& f = folded.pairs[k];
      const bool hit = (p[i] | f.fold_first) == f.first && (p[i + 1] | f.fold_second) == f.second &&
                       (f.before == 0 || (p + i > begin && ((p + i)[-1] | f.fold_before) == f.before));
      bits.pairs |= uint64_t{hit} << i;
    }
  }
  return bits;
}

#if defined(__x86_64__)
// Reads one byte past each word of 64, which the caller guarantees is there.
// What the loop compares with is held in registers before it: its stores
// could otherwise change the pairs, for all the compiler knows. The pairs'
// count is a constant, as in MarkAvx512 below, for the same reason.
template <size_t kCount>
__attribute__((target("avx2"))) void MarkAvx2(const uint8_t* p, size_t words, bool with_end_mark,
                                              const Folded& folded, uint64_t* breaks,
                                              uint64_t* pairs, uint64_t* marks) {
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(kCr));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(kLf));
  const __m256i end_mark = _mm256_set1_epi8(static_cast<char>(kEndMark));
  __m256i fold_first[kCount + 1], first[kCount + 1];
  __m256i fold_second[kCount + 1], second[kCount + 1];
  __m256i fold_before[kCount + 1], before[kCount + 1];
  for (size_t k = 0; k < kCount; ++k) {
    const FoldedPair& f = folded.pairs[k];
    fold_first[k] = _mm256_set1_epi8(static_cast<char>(f.fold_first));
    first[k] = _mm256_set1_epi8(static_cast<char>(f.first));
    fold_second[k] = _mm256_set1_epi8(static_cast<char>(f.fold_second));
    second[k] = _mm256_set1_epi8(static_cast<char>(f.second));
    // No byte before: every byte or'ed with all bits set matches.
    fold_before[k] = _mm256_set1_epi8(static_cast<char>(f.before == 0 ? 0xFF : f.fold_before));
    before[k] = _mm256_set1_epi8(static_cast<char>(f.before == 0 ? 0xFF : f.before));
  }
  uint64_t seen_marks = 0;
  for (size_t w = 0; w < words; ++w, p += 64) {
    uint64_t bits = 0, found = 0;
    for (int half = 0; half < 2; ++half) {
      const uint8_t* q = p + 32 * half;
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
      const __m256i lone_cr =
          _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(x, cr));
      __m256i hits = _mm256_or_si256(_mm256_cmpeq_epi8(x, lf), lone_cr);
      if (with_end_mark) {
        const __m256i mark = _mm256_cmpeq_epi8(x, end_mark);
        hits = _mm256_or_si256(hits, mark);
        seen_marks |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(mark))};
      }
      __m256i hit_pairs = _mm256_setzero_si256();
      if constexpr (kCount > 0) {
        const __m256i prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q - 1));
#pragma GCC unroll 4
        for (size_t k = 0; k < kCount; ++k) {
          const __m256i a = _mm256_cmpeq_epi8(_mm256_or_si256(x, fold_first[k]), first[k]);
          const __m256i b = _mm256_cmpeq_epi8(_mm256_or_si256(next, fold_second[k]), second[k]);
          const __m256i c = _mm256_cmpeq_epi8(_mm256_or_si256(prev, fold_before[k]), before[k]);
          hit_pairs = _mm256_or_si256(hit_pairs, _mm256_and_si256(_mm256_and_si256(a, b), c));
        }
      }
      bits |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hits))} << (32 * half);
      found |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hit_pairs))} << (32 * half);
    }
    breaks[w] = bits;
    pairs[w] = found;
  }
  *marks |= seen_marks;
}

void MarkSse2(const uint8_t* p, size_t words, bool with_end_mark, const Folded& folded,
              uint64_t* breaks, uint64_t* pairs, uint64_t* marks) {
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i end_mark = _mm_set1_epi8(static_cast<char>(kEndMark));
  for (size_t w = 0; w < words; ++w, p += 64) {
    uint64_t bits = 0, seen = 0;
    for (int part = 0; part < 4; ++part) {
      const uint8_t* q = p + part * 16;
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      __m128i lone_cr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(x, cr));
      __m128i h = _mm_or_si128(_mm_cmpeq_epi8(x, lf), lone_cr);
      if (with_end_mark) {
        const __m128i mark = _mm_cmpeq_epi8(x, end_mark);
        h = _mm_or_si128(h, mark);
        *marks |= static_cast<uint16_t>(_mm_movemask_epi8(mark));
      }
      __m128i found = _mm_setzero_si128();
      for (size_t k = 0; k < folded.count; ++k) {
        const FoldedPair& f = folded.pairs[k];
        const __m128i a =
            _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(static_cast<char>(f.fold_first))),
                           _mm_set1_epi8(static_cast<char>(f.first)));
        __m128i b =
            _mm_cmpeq_epi8(_mm_or_si128(next, _mm_set1_epi8(static_cast<char>(f.fold_second))),
                           _mm_set1_epi8(static_cast<char>(f.second)));
        if (f.before != 0) {
          const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 1));
          b = _mm_and_si128(
              b, _mm_cmpeq_epi8(_mm_or_si128(prev, _mm_set1_epi8(static_cast<char>(f.fold_before))),
                                _mm_set1_epi8(static_cast<char>(f.before))));
        }
        found = _mm_or_si128(found, _mm_and_si128(a, b));
      }
      bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(h))} << (part * 16);
      seen |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(found))} << (part * 16);
    }
    breaks[w] = bits;
    pairs[w] = seen;
  }
}

// One load for 64 bytes: whether a byte is followed by an LF is the mask of
// the next bytes shifted by one. The pairs' count is a constant, so that the
// loop over them is unrolled with their bytes in registers and no branch:
// looped over at run time, it took a fifth more of the log analysis.
template <size_t kCount>
__attribute__((target("avx512bw"))) void MarkAvx512(const uint8_t* p, size_t words,
                                                    bool with_end_mark, const Folded& folded,
                                                    uint64_t* breaks, uint64_t* pairs,
                                                    uint64_t* marks) {
  const __m512i cr = _mm512_set1_epi8(static_cast<char>(kCr));
  const __m512i lf = _mm512_set1_epi8(static_cast<char>(kLf));
  const __m512i end_mark = _mm512_set1_epi8(static_cast<char>(kEndMark));
  __m512i fold_first[kCount + 1], first[kCount + 1];
  __m512i fold_second[kCount + 1], second[kCount + 1];
  __m512i fold_before[kCount + 1], before[kCount + 1];
  for (size_t k = 0; k < kCount; ++k) {
    const FoldedPair& f = folded.pairs[k];
    fold_first[k] = _mm512_set1_epi8(static_cast<char>(f.fold_first));
    first[k] = _mm512_set1_epi8(static_cast<char>(f.first));
    fold_second[k] = _mm512_set1_epi8(static_cast<char>(f.fold_second));
    second[k] = _mm512_set1_epi8(static_cast<char>(f.second));
    // No byte before: every byte or'ed with all bits set matches.
    fold_before[k] = _mm512_set1_epi8(static_cast<char>(f.before == 0 ? 0xFF : f.fold_before));
    before[k] = _mm512_set1_epi8(static_cast<char>(f.before == 0 ? 0xFF : f.before));
  }
  uint64_t seen_marks = 0;
  for (size_t w = 0; w < words; ++w, p += 64) {
    const __m512i x = _mm512_loadu_si512(p);
    const uint8_t after = p[64];
    const uint64_t is_lf = _mm512_cmpeq_epi8_mask(x, lf);
    const uint64_t lf_next = is_lf >> 1 | uint64_t{after == kLf} << 63;
    uint64_t bits = is_lf | (_mm512_cmpeq_epi8_mask(x, cr) & ~lf_next);
    if (with_end_mark) {
      const uint64_t mark = _mm512_cmpeq_epi8_mask(x, end_mark);
      bits |= mark;
      seen_marks |= mark;
    }
    __mmask64 found = 0;
    if constexpr (kCount > 0) {
      // The pairs' second bytes are compared in the bytes one further on.
      const __m512i next = _mm512_loadu_si512(p + 1);
      const __m512i prev = _mm512_loadu_si512(p - 1);
      // A byte's miss of a pair is zero where its three bytes match, each as
      // (byte | fold) ^ wanted, or'ed; the least miss is tested once. Compares
      // into a mask were the loop's bottleneck: with nine of them it took
      // about 15 % longer.
      __m512i least_miss = _mm512_set1_epi8(-1);
#pragma GCC unroll 4
      for (size_t k = 0; k < kCount; ++k) {
        constexpr int kOrThenXor = 0x56, kOrOfThree = 0xFE;  // ternary logic tables
        const __m512i a = _mm512_ternarylogic_epi32(x, fold_first[k], first[k], kOrThenXor);
        const __m512i b = _mm512_ternarylogic_epi32(next, fold_second[k], second[k], kOrThenXor);
        const __m512i c = _mm512_ternarylogic_epi32(prev, fold_before[k], before[k], kOrThenXor);
        least_miss = _mm512_min_epu8(least_miss, _mm512_ternarylogic_epi32(a, b, c, kOrOfThree));
      }
      found = _mm512_testn_epi8_mask(least_miss, least_miss);
    }
    breaks[w] = bits;
    pairs[w] = found;
  }
  *marks |= seen_marks;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
const bool kHasAvx512 = __builtin_cpu_supports("avx512bw");

// The vector steps for each count of pairs, from none to kMaxPairs.
using MarkSteps = void (*)(const uint8_t*, size_t, bool, const Folded&, uint64_t*, uint64_t*,
                           uint64_t*);
constexpr MarkSteps kAvx2Steps[] = {MarkAvx2<0>, MarkAvx2<1>, MarkAvx2<2>, MarkAvx2<3>};
constexpr MarkSteps kAvx512Steps[] = {MarkAvx512<0>, MarkAvx512<1>, MarkAvx512<2>, MarkAvx512<3>};
static_assert(std::size(kAvx2Steps) == LineBreakMap::kMaxPairs + 1 &&
              std::size(kAvx512Steps) == LineBreakMap::kMaxPairs + 1);
#endif

LineBreakMap::Path chosen_path = LineBreakMap::Path::kFastest;

}  // namespace

void LineBreakMap::Mark(const uint8_t* bytes, size_t size, bool with_end_mark,
                        std::span<const BytePair> pairs) {
  const Folded folded = FoldPairs(pairs);
  size_ = size;
  end_mark_ = size;
  breaks_.resize((size + 63) / 64);
  pairs_.resize(breaks_.size());
  // The vector steps read one byte behind and one ahead: they start at the
  // second word and stop a word before the last byte; the first word and
  // the tail are marked byte by byte.
  const size_t words = breaks_.size();
  size_t done = 0;  // the vector steps mark words 1 to done - 1
  // Whether an end mark was seen by the vector steps: it is then looked for
  // again, byte by byte, as it is rare.
  uint64_t marks = 0;
#if defined(__x86_64__)
  done = size > 64 ? (size - 1) / 64 : 0;
  const size_t vector_words = done > 1 ? done - 1 : 0;
  const uint8_t* from = bytes + 64;
  uint64_t* to_breaks = breaks_.data() + 1;
  uint64_t* to_pairs = pairs_.data() + 1;
  const Path path = chosen_path;
  if (vector_words == 0 || path == Path::kBytes) {
    done = 0;
  } else if (kHasAvx512 && path == Path::kFastest) {
    kAvx512Steps[folded.count](from, vector_words, with_end_mark, folded, to_breaks, to_pairs,
                               &marks);
  } else if (kHasAvx2 && (path == Path::kFastest || path == Path::kAvx2)) {
    kAvx2Steps[folded.count](from, vector_words, with_end_mark, folded, to_breaks, to_pairs,
                             &marks);
  } else {
    MarkSse2(from, vector_words, with_end_mark, folded, to_breaks, to_pairs, &marks);
  }
#endif
  auto by_bytes = [&](size_t w) {
    size_t n = std::min<size_t>(64, size - w * 64);
    const WordBits bits = MarkBytes(bytes + w * 64, n, bytes, bytes + size, with_end_mark, folded);
    breaks_[w] = bits.breaks;
    pairs_[w] = bits.pairs;
    if (bits.marks != 0 && end_mark_ == size) {
      end_mark_ = w * 64 + static_cast<size_t>(__builtin_ctzll(bits.marks));
    }
  };
  if (words > 0) by_bytes(0);
  if (marks != 0 && end_mark_ == size) {
    end_mark_ = static_cast<size_t>(std::find(bytes + 64, bytes + done * 64, kEndMark) - bytes);
  }
  for (size_t w = std::max<size_t>(done, 1); w < words; ++w) by_bytes(w);
}

void LineBreakMap::UsePath(Path path) { chosen_path = path; }

size_t LineBreakMap::Previous(size_t before) const {
  if (before == 0) return kNone;
  size_t word = (before - 1) / 64;
  if (word >= breaks_.size()) return kNone;
  const size_t used = (before - 1) % 64 + 1;  // bits of the word below before
  uint64_t bits = used == 64 ? breaks_[word] : breaks_[word] & ((uint64_t{1} << used) - 1);
  while (bits == 0) {
    if (word == 0) return kNone;
    bits = breaks_[--word];
  }
  return word * 64 + 63 - static_cast<size_t>(__builtin_clzll(bits));
}

}  // namespace quorvane
