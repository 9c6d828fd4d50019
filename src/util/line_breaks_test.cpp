#include "util/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

std::vector<size_t> Breaks(const std::string& text, bool end_mark) {
  LineBreakMap map;
  map.Mark(reinterpret_cast<const uint8_t*>(text.data()), text.size(), end_mark, '-');
  std::vector<size_t> at;
  for (size_t i = map.Next(0); i < text.size(); i = map.Next(i + 1)) at.push_back(i);
  EXPECT_EQ(map.Next(text.size()), text.size());
  return at;
}

TEST(LineBreakMap, FindsEveryBreakAtEveryPlaceOfABlock) {
  // Every offset around the 64-byte words and the tail, each kind of break.
  for (size_t at = 0; at < 140; ++at) {
    for (char c : {'\r', '\n', '\x1a'}) {
      std::string text(at, 'x');
      text += c;
      text += std::string(at % 70, 'y') + "\n";
      const size_t last = text.size() - 1;
      const bool mark = c == '\x1a';
      // A CR right before the last LF is part of that line end.
      const bool cr_lf = c == '\r' && at % 70 == 0;
      const std::vector<size_t> both =
          cr_lf ? std::vector<size_t>{last} : std::vector<size_t>{at, last};
      EXPECT_EQ(Breaks(text, true), both) << at << " " << int(c);
      const std::vector<size_t> without_mark = mark ? std::vector<size_t>{last} : both;
      EXPECT_EQ(Breaks(text, false), without_mark) << at << " " << int(c);
    }
    EXPECT_TRUE(Breaks(std::string(at, 'x'), true).empty());
    // A CR as the block's last byte is marked: what follows is not known.
    EXPECT_EQ(Breaks(std::string(at, 'x') + "\r", true), std::vector<size_t>{at});
    // CR LF across a word's edge is one break, at the LF.
    EXPECT_EQ(Breaks(std::string(at, 'x') + "\r\n" + std::string(at, 'z'), true),
              std::vector<size_t>{at + 1});
    EXPECT_EQ(Breaks(std::string(at, 'x') + "\r\r\n", true), (std::vector<size_t>{at, at + 2}));
  }
  // Bytes that only look alike in some bits are no breaks.
  EXPECT_EQ(Breaks(std::string("\x8d\x8a\x9a\x0c\x0b\x0e\x0d", 7), true), std::vector<size_t>{6});
}

TEST(LineBreakMap, FindsTheOtherByteWithinARange) {
  std::string text(200, 'x');
  text[5] = '-';
  text[130] = '-';
  LineBreakMap map;
  map.Mark(reinterpret_cast<const uint8_t*>(text.data()), text.size(), true, '-');
  struct Case {
    size_t from, to;
    bool want;
  } cases[] = {{0, 5, false},  {0, 6, true},      {5, 6, true},  {6, 130, false},
               {6, 131, true}, {131, 200, false}, {7, 7, false}, {0, 200, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(map.AlsoWithin(c.from, c.to), c.want) << c.from << "-" << c.to;
  }
}

}  // namespace
}  // namespace quorvane
