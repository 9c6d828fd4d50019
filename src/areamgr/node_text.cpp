/*
 * Converts addresses between two numbers and the text form net/node, rejecting text that would not
 * fit the 16-bit fields.
 */
#include "areamgr/node_text.h"

namespace quorvane {

namespace {

// Five digits give at most 99999, so the sum cannot overflow; the range check then rejects 32768
// and above before the narrowing cast.
std::optional<int16_t> ReadPart(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(value);
}

}  // namespace

std::string NodeText(int16_t net, int16_t node) {
  return std::to_string(net) + "/" + std::to_string(node);
}

std::optional<NodeAddress> ParseNodeText(std::string_view text) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::optional<int16_t> net = ReadPart(text.substr(0, slash));
  std::optional<int16_t> node = ReadPart(text.substr(slash + 1));
  if (!net || !node) return std::nullopt;
  return NodeAddress{*net, *node};
}

}  // namespace quorvane
