// Test helpers for the bytes of a mail packet (FTS-0001 type 2): building one
// word by word and taking one apart again.
#ifndef QUORVANE_NETMAIL_TESTING_PACKET_BYTES_H_
#define QUORVANE_NETMAIL_TESTING_PACKET_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvane::testing_netmail {

inline void PutWord(std::string* bytes, uint16_t value) {
  bytes->push_back(static_cast<char>(value & 0xFF));
  bytes->push_back(static_cast<char>(value >> 8));
}

inline uint16_t WordAt(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(offset)) |
                               (static_cast<uint8_t>(bytes.at(offset + 1)) << 8));
}

// The zero-ended text at *offset; *offset moves behind its zero byte.
inline std::string TakeZeroText(const std::string& bytes, size_t* offset) {
  size_t end = bytes.find('\0', *offset);
  if (end == std::string::npos) end = bytes.size();
  std::string text = bytes.substr(*offset, end - *offset);
  *offset = end + 1;
  return text;
}

}  // namespace quorvane::testing_netmail

#endif  // QUORVANE_NETMAIL_TESTING_PACKET_BYTES_H_
