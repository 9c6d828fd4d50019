// Little-endian fields of the binary records other programs share. Records
// are coded field by field at their offsets, never by copying a struct.
#ifndef QUORVANE_UTIL_CODING_H_
#define QUORVANE_UTIL_CODING_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

inline uint16_t DecodeU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t DecodeI16(const uint8_t* p) { return static_cast<int16_t>(DecodeU16(p)); }
inline void EncodeU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void EncodeI16(uint8_t* p, int16_t v) { EncodeU16(p, static_cast<uint16_t>(v)); }

// A length-prefixed text of at most width characters (Pascal string[width]),
// read in place: valid while the bytes are.
inline std::string_view PascalTextView(const uint8_t* p, size_t width) {
  size_t length = p[0] < width ? p[0] : width;
  return std::string_view(reinterpret_cast<const char*>(p + 1), length);
}
inline std::string DecodePascalText(const uint8_t* p, size_t width) {
  return std::string(PascalTextView(p, width));
}
// Writes the length byte and the characters; the filler behind them is kept.
inline void EncodePascalText(uint8_t* p, size_t width, std::string_view text) {
  size_t length = text.size() < width ? text.size() : width;
  p[0] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) p[1 + i] = static_cast<uint8_t>(text[i]);
}

}  // namespace quorvane

#endif  // QUORVANE_UTIL_CODING_H_
