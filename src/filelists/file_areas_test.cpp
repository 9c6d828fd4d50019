/*
 * Checks how one line of the area file is cut into path, level and description, and which lines of
 * a whole file become areas. The first test feeds single lines to the parser and compares the
 * three fields. The others put an area file into an in-memory platform, read the table through a
 * RunContext and check the areas, and in some cases the console text and any I/O error left
 * behind.
 */
#include "filelists/file_areas.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

TEST(ParseAreaLine, SplitsPathLevelAndDescription) {
  struct Case {
    std::string line;
    bool usable;
    std::string path;
    int16_t level;
    std::string description;
  } cases[] = {
      {"C:\\BBS\\FILES\\UPLOADS 10 NEW_UPLOADS", true, "C:\\BBS\\FILES\\UPLOADS", 10,
       "NEW UPLOADS"},
      {"c:\\games   20    fun  and_games", true, "C:\\GAMES", 20, "FUN AND GAMES"},
      {"C:\\ONLY", false, "", 0, ""},
      {" C:\\LEADING 10 X", false, "", 0, ""},
      {"", false, "", 0, ""},
      {"C:\\X ABC DESC", true, "C:\\X", 0, "DESC"},
      {"C:\\X -5 DESC", true, "C:\\X", -5, "DESC"},
      {"C:\\X 99999 DESC", true, "C:\\X", 0, "DESC"},
      // No blank after the level: the level is empty and one character goes.
      {"C:\\X 10", true, "C:\\X", 0, "0"},
      // A level word longer than 5 leaves its tail in the description.
      {"C:\\X 1234567 DESC", true, "C:\\X", 12345, "7 DESC"},
      {"C:\\X 10 " + std::string(90, 'D'), true, "C:\\X", 10, std::string(80, 'D')},
      {"C:\\" + std::string(70, 'P') + " 10 D", true, "C:\\" + std::string(64, 'P'), 0, "10 D"},
  };
  for (const Case& c : cases) {
    std::optional<FileArea> area = ParseAreaLine(c.line);
    // Rows that are not usable end after this check, since an empty optional must not be
    // dereferenced.
    ASSERT_EQ(area.has_value(), c.usable) << "line: " << c.line;
    if (!area) continue;
    EXPECT_EQ(area->AreaPath, c.path) << "line: " << c.line;
    EXPECT_EQ(area->AreaLevel, c.level) << "line: " << c.line;
    EXPECT_EQ(area->AreaDescription, c.description) << "line: " << c.line;
  }
}

class ReadFileAreasTest : public ::testing::Test {
 protected:
  ReadFileAreasTest() {
    platform.PutDir("C:\\FILES\\GAMES");
    platform.PutDir("C:\\FILES\\UTILS");
    platform.PutDir("C:\\FILES\\SECRET");
  }
  // Declared in this order because dos is built on platform and run on dos.
  MemoryPlatform platform;
  Dos dos{platform};
  RunContext run{dos};
};

TEST_F(ReadFileAreasTest, KeepsExistingAreasInOrderAndNamesMissingOnes) {
  // Two of the five lines survive: GONE has no directory, SECRET is excluded and just_a_word has
  // no blank.
  platform.PutFile("C:\\FLSEARCH.CTL",
                   "C:\\FILES\\UTILS 5 UTILITIES\r\n"
                   "C:\\FILES\\GONE 5 GONE\r\n"
                   "C:\\FILES\\SECRET 5 SECRET\r\n"
                   "just_a_word\r\n"
                   "C:\\FILES\\GAMES\\ 10 GAMES\r\n");
  run.settings.ExcludeList = {"C:\\FILES\\SECRET"};
  std::vector<FileArea> areas = ReadFileAreas(run);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].AreaPath, "C:\\FILES\\UTILS");
  EXPECT_EQ(areas[0].AreaDescription, "UTILITIES");
  // The directory test drops the trailing backslash.
  EXPECT_EQ(areas[1].AreaPath, "C:\\FILES\\GAMES");
  EXPECT_EQ(areas[1].AreaLevel, 10);
  EXPECT_EQ(platform.console(), "THE PATH \"C:\\FILES\\GONE\" COULD NOT BE FOUND\n");
  EXPECT_EQ(platform.OpenHandles(), 0u);
  EXPECT_EQ(TakeIoError(run), kNoError);
}

TEST_F(ReadFileAreasTest, ExcludeComparesTheWrittenPathExactly) {
  platform.PutFile("C:\\AREAS.CTL", "C:\\FILES\\GAMES\\ 1 A\r\nC:\\FILES\\UTILS 1 B\r\n");
  run.settings.FLSEARCH = "AREAS.CTL";
  // Each entry differs from the path in the file by one trailing backslash, so neither excludes
  // its area.
  run.settings.ExcludeList = {"C:\\FILES\\GAMES", "C:\\FILES\\UTILS\\"};
  std::vector<FileArea> areas = ReadFileAreas(run);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].AreaPath, "C:\\FILES\\GAMES");
  EXPECT_EQ(areas[1].AreaPath, "C:\\FILES\\UTILS");
}

TEST_F(ReadFileAreasTest, MissingAreaFileGivesNoAreas) {
  EXPECT_TRUE(ReadFileAreas(run).empty());
  EXPECT_EQ(platform.console(), "");
  EXPECT_EQ(TakeIoError(run), kNoError);
}

TEST_F(ReadFileAreasTest, KeepsMoreThan200Areas) {
  std::string text;
  // The 250 lines name the same directory, so duplicates are kept too; the level is the loop
  // index, which makes the last one 249.
  for (int i = 0; i < 250; ++i) text += "C:\\FILES\\GAMES " + std::to_string(i) + " G\r\n";
  platform.PutFile("C:\\FLSEARCH.CTL", text);
  std::vector<FileArea> areas = ReadFileAreas(run);
  ASSERT_EQ(areas.size(), 250u);
  EXPECT_EQ(areas.back().AreaLevel, 249);
}

}  // namespace
}  // namespace quorvane
