#include "util/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

constexpr BytePair kPairs[] = {{'-', 'L'}, {'U', 'P'}};

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// Runs the check once for each way of marking (each gives the same map).
template <class Check>
void OnEveryPath(Check&& check) {
  using Path = LineBreakMap::Path;
  for (Path path : {Path::kFastest, Path::kAvx2, Path::kSse2, Path::kBytes}) {
    SCOPED_TRACE(static_cast<int>(path));
    LineBreakMap::UsePath(path);
    check();
  }
  LineBreakMap::UsePath(Path::kFastest);
}

std::vector<size_t> Breaks(const std::string& text, bool end_mark) {
  LineBreakMap map;
  map.Mark(reinterpret_cast<const uint8_t*>(text.data()), text.size(), end_mark, kPairs);
  std::vector<size_t> at;
  for (size_t i = map.Next(0); i < text.size(); i = map.Next(i + 1)) at.push_back(i);
  EXPECT_EQ(map.Next(text.size()), text.size());
  return at;
}

TEST(LineBreakMap, FindsEveryBreakAtEveryPlaceOfABlock) {
  OnEveryPath([] {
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
  });
}

TEST(LineBreakMap, FindsThePairsInEitherCaseAtEveryPlace) {
  OnEveryPath([] {
    for (size_t at = 0; at < 140; ++at) {
      for (const char* pair : {"-L", "-l", "UP", "uP", "Up", "up"}) {
        std::string text = std::string(at, 'x') + pair + std::string(at % 70, 'y');
        LineBreakMap map;
        map.Mark(Bytes(text), text.size(), true, kPairs);
        EXPECT_EQ(map.NextPair(0), at) << at << " " << pair;
        EXPECT_EQ(map.NextPair(at + 1), text.size()) << at << " " << pair;
      }
      // Halves of pairs, a dash's case-bit twin (CR) and a pair whose second
      // byte lies past the block are no pairs.
      for (std::string tail : {"-P", "UL", "U-P", "\rL", "\x0dl", "-", "u"}) {
        std::string text = std::string(at, 'x') + tail;
        LineBreakMap map;
        map.Mark(Bytes(text), text.size(), true, kPairs);
        EXPECT_EQ(map.NextPair(0), text.size()) << at << " " << tail;
      }
    }
  });
}

TEST(LineBreakMap, APairWithAByteBeforeItNeedsThatByte) {
  constexpr BytePair kAfterN[] = {{'-', 'L', 'N'}};
  OnEveryPath([&] {
    for (size_t at = 0; at < 140; ++at) {
      for (const char* text_at : {"n-l", "N-L", "x-L", "-L"}) {
        std::string text = std::string(at, 'x') + text_at + std::string(at % 70, 'y');
        LineBreakMap map;
        map.Mark(Bytes(text), text.size(), true, kAfterN);
        const bool after_n = text_at[0] == 'n' || text_at[0] == 'N';
        EXPECT_EQ(map.NextPair(0), after_n ? at + 1 : text.size()) << at << " " << text_at;
      }
    }
    // The byte before the block's first is not known: no pair there.
    std::string text = "-L" + std::string(200, 'x');
    LineBreakMap map;
    map.Mark(Bytes(text), text.size(), true, kAfterN);
    EXPECT_EQ(map.NextPair(0), text.size());
  });
}

// A SYSTEM.LOG line from the fuzzer: the "-l" of "off-line" starts the
// 64-byte tail, so the byte before the pair lies in the word before. It was
// read through an index that wrapped below zero, which clang's UBSan reports
// as a pointer overflow.
TEST(LineBreakMap, APairStartingAWordLooksBackIntoTheWordBefore) {
  constexpr BytePair kAfterN[] = {{'-', 'L', 'N'}};
  const std::string line =
      "0Dec-89 08:25  John xxxxxxxxxxx on-liNe atxxxx on-liN on-lie off-line\r\n";
  std::string before_n = line;
  before_n[63] = 'n';
  OnEveryPath([&] {
    for (const auto& [text, want] :
         {std::pair{line, std::vector<size_t>{34, 49, 56}},
          std::pair{before_n, std::vector<size_t>{34, 49, 56, 64}}}) {
      LineBreakMap map;
      map.Mark(Bytes(text), text.size(), false, kAfterN);
      std::vector<size_t> at;
      for (size_t i = map.NextPair(0); i < text.size(); i = map.NextPair(i + 1)) at.push_back(i);
      EXPECT_EQ(at, want) << text;
    }
  });
}

// The vector steps are made for each count of pairs: every count, up to the
// log analysis's three, gives on every path the map that byte by byte gives.
TEST(LineBreakMap, EveryCountOfPairsGivesTheSameMapOnEveryPath) {
  constexpr BytePair kLogPairs[] = {{'-', 'L', 'N'}, {'U', 'P'}, {'E', '!'}};
  // Every pair, half pairs, case twins and line ends, in an order that moves
  // them across the 64-byte words.
  std::string text;
  const char* pieces[] = {"on-line", "N-L", "f-l", "Up", "uP", "u", "p", "NAME!", "e!", "E",
                          "!",       "\r\n", "\r", "\n", "-",  "n-",  "x", "ON-LINE", "\x1a"};
  for (int i = 0; text.size() < 3000; ++i) text += pieces[(i * 7 + i / 19) % 19];
  auto maps_of = [&](size_t count) {
    LineBreakMap map;
    map.Mark(Bytes(text), text.size(), true, std::span<const BytePair>(kLogPairs, count));
    std::vector<size_t> at;
    for (size_t i = map.Next(0); i < text.size(); i = map.Next(i + 1)) at.push_back(i);
    at.push_back(text.size());
    for (size_t i = map.NextPair(0); i < text.size(); i = map.NextPair(i + 1)) at.push_back(i);
    at.push_back(map.end_mark());
    return at;
  };
  for (size_t count = 0; count <= 3; ++count) {
    SCOPED_TRACE(count);
    LineBreakMap::UsePath(LineBreakMap::Path::kBytes);
    const std::vector<size_t> want = maps_of(count);
    EXPECT_GT(want.size(), 200u);
    OnEveryPath([&] { EXPECT_EQ(maps_of(count), want); });
  }
}

TEST(LineBreakMap, FindsTheBreakBeforeAPlace) {
  std::string text(300, 'x');
  for (size_t at : {0, 63, 64, 200}) text[at] = '\n';
  LineBreakMap map;
  map.Mark(Bytes(text), text.size(), true, kPairs);
  struct Case {
    size_t before, want;
  } cases[] = {{0, LineBreakMap::kNone},
               {1, 0},
               {63, 0},
               {64, 63},
               {65, 64},
               {128, 64},
               {200, 64},
               {201, 200},
               {300, 200}};
  for (const Case& c : cases) EXPECT_EQ(map.Previous(c.before), c.want) << c.before;
}

TEST(LineBreakMap, FindsTheFirstEndMark) {
  OnEveryPath([] {
    for (size_t at = 0; at < 200; at += 7) {
      std::string text(220, 'x');
      text[at] = '\x1a';
      text[at + 10] = '\x1a';
      LineBreakMap map;
      map.Mark(Bytes(text), text.size(), true, kPairs);
      EXPECT_EQ(map.end_mark(), at);
      EXPECT_EQ(map.Next(0), at);
      map.Mark(Bytes(text), text.size(), false);
      EXPECT_EQ(map.end_mark(), text.size()) << "not looked for";
      EXPECT_EQ(map.Next(0), text.size());
    }
    LineBreakMap map;
    std::string none(100, 'x');
    map.Mark(Bytes(none), none.size(), true);
    EXPECT_EQ(map.end_mark(), none.size());
  });
}

}  // namespace
}  // namespace quorvane
