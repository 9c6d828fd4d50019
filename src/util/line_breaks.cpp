#include "util/line_breaks.h"

#include <algorithm>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quorvane {

namespace {

constexpr uint8_t kCr = '\r', kLf = '\n', kEndMark = 0x1A;

// A CR followed by an LF is no break of its own: the LF ends that line.
bool IsBreak(const uint8_t* p, const uint8_t* end, bool with_end_mark) {
  return *p == kLf || (with_end_mark && *p == kEndMark) ||
         (*p == kCr && (p + 1 == end || p[1] != kLf));
}

// The bits of up to 64 bytes, one by one: the tail of a block, and hosts without SIMD.
void MarkBytes(const uint8_t* p, size_t n, const uint8_t* end, bool with_end_mark, uint8_t also,
               uint64_t* breaks, uint64_t* found) {
  uint64_t b = 0, f = 0;
  for (size_t i = 0; i < n; ++i) {
    b |= uint64_t{IsBreak(p + i, end, with_end_mark)} << i;
    f |= uint64_t{p[i] == also} << i;
  }
  *breaks = b;
  *found = f;
}

#if defined(__x86_64__)
// The break and found bits of 32 bytes; reads the byte after them too.
__attribute__((target("avx2"))) std::pair<uint32_t, uint32_t> MarkHalfAvx2(const uint8_t* q,
                                                                           uint8_t mark_byte,
                                                                           uint8_t also) {
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(kCr));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(kLf));
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
  const __m256i lone_cr =
      _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(x, cr));
  const __m256i hits =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, lf), lone_cr),
                      _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(mark_byte))));
  const __m256i other = _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(also)));
  return {static_cast<uint32_t>(_mm256_movemask_epi8(hits)),
          static_cast<uint32_t>(_mm256_movemask_epi8(other))};
}

// Reads one byte past each word of 64, which the caller guarantees is there.
__attribute__((target("avx2"))) void MarkAvx2(const uint8_t* p, size_t words, uint64_t* out,
                                              bool with_end_mark, uint8_t also, uint64_t* found) {
  // Without the end mark, an LF stands in for it and adds nothing.
  const uint8_t mark_byte = with_end_mark ? kEndMark : kLf;
  for (size_t w = 0; w < words; ++w, p += 64) {
    auto [breaks_a, found_a] = MarkHalfAvx2(p, mark_byte, also);
    auto [breaks_b, found_b] = MarkHalfAvx2(p + 32, mark_byte, also);
    out[w] = breaks_a | uint64_t{breaks_b} << 32;
    found[w] = found_a | uint64_t{found_b} << 32;
  }
}

void MarkSse2(const uint8_t* p, size_t words, uint64_t* out, bool with_end_mark, uint8_t also,
              uint64_t* found) {
  const __m128i other = _mm_set1_epi8(static_cast<char>(also));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i mark = _mm_set1_epi8(static_cast<char>(with_end_mark ? kEndMark : kLf));
  for (size_t w = 0; w < words; ++w, p += 64) {
    uint64_t bits = 0, seen = 0;
    for (int part = 0; part < 4; ++part) {
      const uint8_t* q = p + part * 16;
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      __m128i lone_cr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(x, cr));
      __m128i h =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, lf), lone_cr), _mm_cmpeq_epi8(x, mark));
      bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(h))} << (part * 16);
      seen |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, other)))}
              << (part * 16);
    }
    out[w] = bits;
    found[w] = seen;
  }
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

void LineBreakMap::Mark(const uint8_t* bytes, size_t size, bool with_end_mark, uint8_t also) {
  size_ = size;
  breaks_.resize((size + 63) / 64);
  also_.resize(breaks_.size());
  // The vector steps read one byte ahead: they stop a word before the last byte.
  size_t done = 0;
#if defined(__x86_64__)
  done = size > 64 ? (size - 1) / 64 : 0;
  if (kHasAvx2) {
    MarkAvx2(bytes, done, breaks_.data(), with_end_mark, also, also_.data());
  } else {
    MarkSse2(bytes, done, breaks_.data(), with_end_mark, also, also_.data());
  }
#endif
  for (size_t w = done; w < breaks_.size(); ++w) {
    size_t n = std::min<size_t>(64, size - w * 64);
    MarkBytes(bytes + w * 64, n, bytes + size, with_end_mark, also, &breaks_[w], &also_[w]);
  }
}

}  // namespace quorvane
