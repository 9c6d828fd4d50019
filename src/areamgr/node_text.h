// FidoNet addresses as the area manager writes and compares them: net, "/"
// and node in decimal, without zone or point.
#ifndef QUORVANE_AREAMGR_NODE_TEXT_H_
#define QUORVANE_AREAMGR_NODE_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

struct NodeAddress {
  int16_t Net = 0;
  int16_t Node = 0;
};

// 2 and 5 give "2/5".
std::string NodeText(int16_t net, int16_t node);

// Two runs of decimal digits around one slash, each fitting 0..32767; nothing
// else (no blanks, signs or control characters) is an address.
std::optional<NodeAddress> ParseNodeText(std::string_view text);

}  // namespace quorvane

#endif  // QUORVANE_AREAMGR_NODE_TEXT_H_
