/*
 * Checks frames by character code and by width, first on the strings that BoxLines and
 * AreaHeaderText return, then on the bytes that BoxedLine leaves in a file of an in-memory
 * platform. The box type table holds all sixteen mixes of S and D, plus an empty and a one-letter
 * type for the missing letters.
 */
#include "filelists/boxed_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_platform.h"

namespace quorvane {
namespace {

// Where char is signed, '\xC9' reads as -55 and would not equal the 201 in the table.
unsigned char At(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }

TEST(BoxLines, CornersSidesAndEdgesFollowEachLetter) {
  // Letters: right side, left side, top edge, bottom edge.
  struct Case {
    const char* box_type;
    // The left column stands before the right one here, though the right side's letter comes
    // first: "SDDD" expects left 186 (double) and right 179 (single). Its top right corner is 184,
    // a double edge meeting a single side, while the top left stays 201.
    int top_left, top_right, bottom_left, bottom_right, left, right, top, bottom;
  } cases[] = {
      {"DDDD", 201, 187, 200, 188, 186, 186, 205, 205},
      {"", 201, 187, 200, 188, 186, 186, 205, 205},
      {"SSSS", 218, 191, 192, 217, 179, 179, 196, 196},
      {"SSDD", 213, 184, 212, 190, 179, 179, 205, 205},
      {"DDSS", 214, 183, 211, 189, 186, 186, 196, 196},
      {"SDSD", 214, 191, 200, 190, 186, 179, 196, 205},
      {"DSDS", 213, 187, 192, 189, 179, 186, 205, 196},
      {"SDDS", 201, 184, 211, 217, 186, 179, 205, 196},
      {"DSSD", 218, 183, 212, 188, 179, 186, 196, 205},
      {"SDDD", 201, 184, 200, 190, 186, 179, 205, 205},
      {"DSDD", 213, 187, 212, 188, 179, 186, 205, 205},
      {"DDSD", 214, 183, 200, 188, 186, 186, 196, 205},
      {"DDDS", 201, 187, 211, 189, 186, 186, 205, 196},
      {"DSSS", 218, 183, 192, 189, 179, 186, 196, 196},
      {"SDSS", 214, 191, 211, 217, 186, 179, 196, 196},
      {"SSDS", 213, 184, 192, 217, 179, 179, 205, 196},
      {"SSSD", 218, 191, 212, 190, 179, 179, 196, 205},
      {"S", 201, 184, 200, 190, 186, 179, 205, 205},  // missing letters are double
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("BOXTYPE \"") + c.box_type + "\"");
    auto lines = BoxLines("X", c.box_type);
    // These two stop the test on a wrong length, so that index 78 below is not read out of range.
    ASSERT_EQ(lines[0].size(), 79u);
    ASSERT_EQ(lines[2].size(), 79u);
    EXPECT_EQ(At(lines[0], 0), c.top_left);
    EXPECT_EQ(At(lines[0], 78), c.top_right);
    EXPECT_EQ(At(lines[2], 0), c.bottom_left);
    EXPECT_EQ(At(lines[2], 78), c.bottom_right);
    EXPECT_EQ(lines[0].substr(1, 77), std::string(77, static_cast<char>(c.top)));
    EXPECT_EQ(lines[2].substr(1, 77), std::string(77, static_cast<char>(c.bottom)));
    EXPECT_EQ(At(lines[1], 0), c.left);
    // The middle line for "X" has 78 characters, one fewer than the edges, so the right side is
    // found from the line's own length and not at index 78.
    EXPECT_EQ(At(lines[1], lines[1].size() - 1), c.right);
  }
}

TEST(BoxLines, MiddleLinePadsTheTextTo75) {
  struct Case {
    size_t text_length;
    // The larger of 75 and the text length, plus three for the sides and the blank: 76 gives 79
    // and 90 gives 93.
    size_t middle_length;
  } cases[] = {
      {0, 78}, {1, 78}, {75, 78}, {76, 79}, {90, 93},
  };
  for (const Case& c : cases) {
    std::string text(c.text_length, 'T');
    std::string middle = BoxLines(text, "DDDD")[1];
    EXPECT_EQ(middle.size(), c.middle_length) << "text of " << c.text_length;
    EXPECT_EQ(middle.substr(1, 1 + c.text_length), " " + text) << "text of " << c.text_length;
    // The search starts just past the text, so the first character there that is not a blank must
    // be the closing side. With 75 characters it starts on that side itself, at index 77.
    EXPECT_EQ(middle.find_first_not_of(' ', 2 + c.text_length), middle.size() - 1)
        << "text of " << c.text_length;
  }
}

TEST(AreaHeaderText, IsThreeBlanksAndTheDescriptionIn76Columns) {
  // The name has 11 characters, which leaves 73 - 11 = 62 blanks.
  EXPECT_EQ(AreaHeaderText("NEW UPLOADS"), "   NEW UPLOADS" + std::string(62, ' '));
  EXPECT_EQ(AreaHeaderText("").size(), 76u);
  EXPECT_EQ(AreaHeaderText(std::string(73, 'D')).size(), 76u);
  // A description over 73 is kept whole, with nothing after it.
  EXPECT_EQ(AreaHeaderText(std::string(80, 'D')), "   " + std::string(80, 'D'));
  // Framed, the header line is as wide as the edges.
  EXPECT_EQ(BoxLines(AreaHeaderText("GAMES"), "")[1].size(), 79u);
}

TEST(BoxedLine, WritesTheThreeLinesToAFile) {
  MemoryPlatform platform;
  Dos dos(platform);
  TextFile file;
  dos.CreateText(file, "C:\\BOX.TXT");
  ListOutput out(dos, file);
  BoxedLine(out, "HI", "SSSS");
  // The file is closed before its contents are read back, and an error ends the test ahead of the
  // comparison.
  dos.Close(file);
  ASSERT_EQ(dos.TakeFileError(), kNoError);
  std::string edge(77, '\xC4');
  EXPECT_EQ(platform.Contents("C:\\BOX.TXT"), "\xDA" + edge + "\xBF\r\n\xB3 HI" +
                                                  std::string(73, ' ') + "\xB3\r\n\xC0" + edge +
                                                  "\xD9\r\n");
}

}  // namespace
}  // namespace quorvane
