/*
 * Runs the line functions over tables of sample lines and expected results, with no file or
 * platform behind them. DownloadCount is tested together with EntryName, because where the name
 * ends decides where the count is looked for.
 */
#include "filelists/catalogue_line.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(EntryName, IsTheFirstWordCutTo67) {
  struct Case {
    // The last case has its first blank at 70, past the limit, so the name is cut inside the word.
    std::string line, name;
  } cases[] = {
      {"README.TXT  The readme", "README.TXT"},
      {"ALONE.ZIP", "ALONE.ZIP"},
      {"  continued text", ""},
      {"", ""},
      {"TAB\tIN.ZIP desc", "TAB\tIN.ZIP"},
      {std::string(70, 'N') + " x", std::string(67, 'N')},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryName(c.line), c.name) << "line: " << c.line;
}

TEST(IsFileEntry, WantsOneToTwelveCharactersNotStartingWithDash) {
  struct Case {
    // The names of 12 and 13 characters sit on either side of the limit. Only length and a leading
    // dash count, so "|" passes and the inner dash of "READ-ME" does no harm.
    const char* name;
    bool file;
  } cases[] = {
      {"A", true},  {"TWELVE.CHARS", true}, {"THIRTEEN.CHRS", false}, {"", false},
      {"-", false}, {"-README", false},     {"READ-ME", true},        {"|", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFileEntry(c.name), c.file) << "name: " << c.name;
}

TEST(DownloadCount, ReadsABracketedWholeNumberAfterTheName) {
  struct Case {
    const char* line;
    // No value means that no count was read, which differs from a count of 0. In "README[12] part
    // of the name" the bracket belongs to the name, as no blank precedes it, and the text after
    // the name starts with "p".
    std::optional<uint16_t> count;
  } cases[] = {
      {"README      [3] Read me first", 3},
      {"README[12] part of the name", std::nullopt},
      {"README [ 7] leading blanks inside", 7},
      {"README [70000] wraps", 4464},
      {"README [-1] wraps", 65535},
      {"README [0] zero is a count", 0},
      {"README [7 ] trailing blank", std::nullopt},
      {"README [x] no number", std::nullopt},
      {"README [] empty", std::nullopt},
      {"README [3 never closed", std::nullopt},
      {"README desc [3]", std::nullopt},
      {"README", std::nullopt},
      {"README ]3[", std::nullopt},
      {"README [99999999999] too big", std::nullopt},
  };
  for (const Case& c : cases) {
    // EntryName returns a view into this string, so it needs a named object that outlives the
    // call.
    std::string line = c.line;
    EXPECT_EQ(DownloadCount(line, EntryName(line)), c.count) << "line: " << c.line;
  }
}

TEST(SizeText, IsEightColumnsOrMissing) {
  EXPECT_EQ(SizeText(std::nullopt), " MISSING");
  EXPECT_EQ(SizeText(0), "       0");
  EXPECT_EQ(SizeText(1234), "    1234");
  // Eight digits fill the columns exactly; the next case shows nine digits running over.
  EXPECT_EQ(SizeText(99999999), "99999999");
  EXPECT_EQ(SizeText(123456789), "123456789");
}

TEST(ExtendedLine, PutsSizeAndDateAfterColumn12) {
  struct Case {
    // "README" and six blanks make 12 characters, so the size lands right before "[3]". The column
    // counts, not the word: "TWELVE.CHARSX" is split before its X. An empty date still leaves the
    // blank after the size. In the last case 12 + 9 + 234 make 255, so four of the 250 letters are
    // dropped.
    std::string line, size, date, want;
  } cases[] = {
      {"README      [3] Read me", "    1234", "04/12-89",
       "README          1234 04/12-89[3] Read me"},
      {"README      Read me", "    1234", "", "README          1234 Read me"},
      {"A.ZIP", " MISSING", "        ", "A.ZIP MISSING         "},
      {"TWELVE.CHARS", "       1", "", "TWELVE.CHARS       1 "},
      {"TWELVE.CHARSX", "       1", "", "TWELVE.CHARS       1 X"},
      {std::string(250, 'L'), "       1", "",
       std::string(12, 'L') + "       1 " + std::string(234, 'L')},
  };
  for (const Case& c : cases) {
    std::string got = ExtendedLine(c.line, c.size, c.date);
    EXPECT_EQ(got, c.want) << "line: " << c.line;
    EXPECT_LE(got.size(), 255u) << "line: " << c.line;
  }
}

}  // namespace
}  // namespace quorvane
