/*
 * Table-driven GoogleTest checks that pin the text helpers at their edges: padding, the 255-byte
 * cut, code page 865 capitals, replacement order and number ranges. Most tests loop over a local
 * array of cases and stream the input into the failure message, so a failing row can be
 * identified. The tests share no state and can run in any order.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvane {
namespace {

TEST(TextTest, ZeroPad2) {
  struct Case {
    int16_t n;
    const char* want;
  };
  // The cut to two characters counts the minus sign, so -12 becomes "-12" and then "-1", while -5
  // already fits.
  const Case cases[] = {{0, "00"},   {9, "09"},  {10, "10"},  {99, "99"},
                        {123, "12"}, {-5, "-5"}, {-12, "-1"}, {32767, "32"}};
  for (const Case& c : cases) EXPECT_EQ(ZeroPad2(c.n), c.want) << "n=" << c.n;
}

TEST(TextTest, RepeatChar) {
  struct Case {
    int16_t count;
    char c;
    std::string want;
  };
  const Case cases[] = {{3, '-', "---"},
                        {1, 'x', "x"},
                        {0, '*', ""},
                        {-3, '*', ""},
                        {255, '=', std::string(255, '=')},
                        {300, '=', std::string(255, '=')}};
  for (const Case& c : cases) {
    EXPECT_EQ(RepeatChar(c.count, c.c), c.want) << "count=" << c.count;
  }
}

TEST(TextTest, UpperTextRaisesAsciiAndCodePage865Letters) {
  struct Case {
    std::string in, want;
  };
  // Bytes above 127 are written as hex escapes. A literal is split after \x86 and \x8F where a b
  // or B follows, because a hex escape takes in every hex digit after it.
  const Case cases[] = {
      {"abc xyz", "ABC XYZ"},
      {"Already UP", "ALREADY UP"},
      {"0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
       "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
      {"\x91\x9B\x86", "\x92\x9D\x8F"},                          // ae, o-stroke, a-ring raised
      {"\x92\x9D\x8F", "\x92\x9D\x8F"},                          // already capitals
      {"\x81\x84\x94\x80\xFF\x7F", "\x81\x84\x94\x80\xFF\x7F"},  // other high bytes stay
      {"bl\x86"
       "b\x91r",
       "BL\x8F"
       "B\x92R"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperText(c.in), c.want) << "in=" << c.in;
}

TEST(TextTest, UpperTextCutsAt255) {
  EXPECT_EQ(UpperText(std::string(300, 'a')), std::string(255, 'A'));
}

TEST(TextTest, ReplaceAll) {
  struct Case {
    std::string s, old_text, new_text, want;
  };
  // Three blanks in "A   B" shrink to two and then one, since each search also sees the text the
  // last replacement left. Likewise "aab" becomes "ab" and then "b".
  const Case cases[] = {
      {"A   B", "  ", " ", "A B"},  // every search starts at the front
      {"  A    B  ", "  ", " ", " A B "},
      {"a-b-c", "-", "+", "a+b+c"},
      {"abc", "x", "y", "abc"},
      {"abc", "", "y", "abc"},  // empty old changes nothing
      {"abcabc", "abc", "", ""},
      {"aab", "ab", "b", "b"},  // a replacement that makes a new occurrence
      {"DD/MM", "DD", "04", "04/MM"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) {
    // ReplaceAll edits in place, so a copy keeps the original text for the failure message.
    std::string s = c.s;
    ReplaceAll(&s, c.old_text, c.new_text);
    EXPECT_EQ(s, c.want) << "s=\"" << c.s << "\" old=\"" << c.old_text << "\" new=\"" << c.new_text
                         << "\"";
  }
}

TEST(TextTest, ReplaceAllCutsAt255) {
  std::string s = std::string(200, 'x') + "ab";
  ReplaceAll(&s, "a", std::string(100, 'y'));
  // The full result would be 200 + 100 + 1 = 301 bytes; the cut leaves 55 of the y's and drops the
  // b.
  EXPECT_EQ(s, std::string(200, 'x') + std::string(55, 'y'));
}

TEST(TextTest, ReplaceAllEndsWhenNewHoldsOld) {
  // The search resumes behind each inserted "[a]", so the a inside it is not matched again.
  std::string s = "a.a";
  ReplaceAll(&s, "a", "[a]");
  EXPECT_EQ(s, "[a].[a]");
}

TEST(TextTest, ReadWholeNumber) {
  struct Case {
    const char* in;
    std::optional<int32_t> want;
  };
  // 2147483648 is valid only with a minus sign, so the digit loop lets it through and the final
  // range check rejects it unsigned. The twenty nines stop the loop early, before the 64-bit sum
  // can overflow.
  const Case cases[] = {
      {"0", 0},
      {"1989", 1989},
      {"04", 4},
      {"-12", -12},
      {"+7", 7},
      {" 4", 4},
      {"   -3", -3},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"4 ", std::nullopt},
      {"1a", std::nullopt},
      {"- 5", std::nullopt},
      {"1.5", std::nullopt},
      {"$1F", std::nullopt},
      {"\t5", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadWholeNumber(c.in), c.want) << "in=\"" << c.in << "\"";
}

TEST(TextTest, WholeNumberFitsSixteenBits) {
  struct Case {
    const char* in;
    std::optional<int16_t> want;
  };
  // 65535 must be refused, not wrapped to -1.
  const Case cases[] = {
      {"32767", 32767},        {"-32768", -32768},       {"+12", 12},
      {"32768", std::nullopt}, {"-32769", std::nullopt}, {"65535", std::nullopt},
      {"", std::nullopt},      {"12 ", std::nullopt},    {"x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumber(c.in), c.want) << "in=\"" << c.in << "\"";
}

}  // namespace
}  // namespace quorvane
