#include "areamgr/area_list.h"

#include <gtest/gtest.h>

#include "areamgr/testing/areamgr_fixture.h"
#include "platform/fault_platform.h"

namespace quorvane {
namespace {

using testing_areamgr::AreaManagerFixture;
using testing_areamgr::CrLf;

TEST(FindNodeTest, WholeEntriesInFullAndShort) {
  struct Case {
    const char* line;
    const char* node;
    NodeListing listing;
    size_t position;
  };
  const Case cases[] = {
      {"1 ECHO 2/5 7 9 3/1", "2/7", NodeListing::kListedShort, 11},
      {"1 ECHO 2/5 7 9 3/1", "2/5", NodeListing::kListedInFull, 7},
      {"1 ECHO 2/5 7 9 3/1", "2/9", NodeListing::kListedShort, 13},
      {"1 ECHO 2/5 7 9 3/1", "3/1", NodeListing::kListedInFull, 15},
      {"1 ECHO 2/5 7 9 3/1", "3/9", NodeListing::kNotListed, 0},
      {"1 ECHO 12/50", "2/5", NodeListing::kNotListed, 0},
      {"1 ECHO 2/ 7", "2/7", NodeListing::kListedShort, 10},
      {"1  ECHO   2/5    7", "2/7", NodeListing::kListedShort, 17},
      {"1 ECHO 7 2/5", "2/7", NodeListing::kNotListed, 0},  // no net before the 7
      {"1 2/5", "2/5", NodeListing::kNotListed, 0},         // the netname is no node
      {"1 ECHO 2/5 2/5", "2/5", NodeListing::kListedInFull, 7},
  };
  for (const Case& c : cases) {
    NodePlace place = FindNode(c.line, c.node);
    EXPECT_EQ(place.listing, c.listing) << c.line << " / " << c.node;
    if (c.listing != NodeListing::kNotListed) {
      EXPECT_EQ(place.position, c.position) << c.line << " / " << c.node;
    }
  }
}

TEST(FindAreaTest, NumberedAndPassedThroughLinesOnly) {
  AreaList areas;
  areas.Lines = {"My origin line 2/1", "; 5 ECHO comment", "", "12 Echo 2/5", "P ECHO 2/1",
                 "p PASSED", "X ECHO", "3 ECHO 2/9", "5", "P  "};
  EXPECT_EQ(FindArea(areas, "echo"), 4u);
  EXPECT_EQ(FindArea(areas, "passed"), 6u);
  EXPECT_EQ(FindArea(areas, "ORIGIN"), 0u);
  EXPECT_EQ(FindArea(areas, "COMMENT"), 0u);
  EXPECT_EQ(FindArea(areas, ""), 0u);
  areas.Lines = {"P ECHO 2/1"};
  EXPECT_EQ(FindArea(areas, "echo"), 1u);
}

class AreaFileTest : public AreaManagerFixture {};

TEST_F(AreaFileTest, WrittenBackWithoutTrailingBlanksAndNothingElseChanged) {
  std::string long_line = "1 LONG_ECHO";
  while (long_line.size() < 400) long_line += " 2/" + std::to_string(long_line.size());
  // LF and CR line ends, no final line end, and junk behind a Ctrl-Z.
  platform.PutFile("C:\\AREAS.BBS", "Origin  \r\n1 ECHO 2/5   \n   \r\n\rP X 2/1\r\n" +
                                        long_line + "\r\nlast\x1ajunk");
  AreaList areas;
  ASSERT_TRUE(LoadAreaList(run, &areas));
  EXPECT_TRUE(areas.Loaded);
  ASSERT_EQ(areas.Lines.size(), 7u);
  EXPECT_EQ(areas.Lines[5], long_line);
  SaveAreaList(run, areas);
  EXPECT_EQ(Areas(), CrLf({"Origin", "1 ECHO 2/5", "", "", "P X 2/1", long_line, "last"}));
  EXPECT_EQ(platform.console(), "Writing maintained AREAS.BBS\n");
  EXPECT_EQ(platform.OpenHandles(), 0u);
  EXPECT_EQ(TakeIoError(run), kNoError);
}

TEST_F(AreaFileTest, MissingFileIsNotLoaded) {
  AreaList areas;
  EXPECT_FALSE(LoadAreaList(run, &areas));
  EXPECT_FALSE(areas.Loaded);
  EXPECT_EQ(TakeIoError(run), kNoError);
}

TEST_F(AreaFileTest, EmptyFileLoadsAsNoLines) {
  platform.PutFile("C:\\AREAS.BBS", "");
  AreaList areas;
  ASSERT_TRUE(LoadAreaList(run, &areas));
  EXPECT_TRUE(areas.Lines.empty());
}

// Wherever the writing fails, AREAS.BBS keeps its old bytes; only a write
// without failure puts the whole new list in place.
TEST(AreaFileFaultTest, FailedWriteLeavesTheOldFile) {
  const std::string old_text = CrLf({"Origin", "1 ECHO 2/5", "2 OTHER 3/1"});
  AreaList areas;
  areas.Lines = {"Origin", "1 ECHO 2/5 9", "2 OTHER 3/1"};
  for (int size : {1, 70000}) {  // one buffer, or beyond the text buffer's size
    std::string big;
    if (size > 1) big = std::string(size, 'x');
    std::vector<std::string> lines = areas.Lines;
    if (!big.empty()) lines.push_back(big);
    AreaList list;
    list.Lines = lines;
    const std::string new_text = CrLf(lines);
    for (int k = 1; k <= 12; ++k) {
      MemoryPlatform memory;
      memory.PutFile("C:\\AREAS.BBS", old_text);
      FaultPlatform faults(memory);
      faults.FailFrom(k, kDiskWriteError, FaultMode::kFromThenOn);
      Dos dos(faults);
      RunContext run(dos);
      SaveAreaList(run, list);
      std::string now = memory.Contents("C:\\AREAS.BBS");
      EXPECT_EQ(now, faults.injected_failures() > 0 ? old_text : new_text)
          << "failure from operation " << k;
      EXPECT_EQ(memory.OpenHandles(), 0u);
      EXPECT_EQ(TakeIoError(run), kNoError) << "write errors leave no code behind";
    }
  }
}

}  // namespace
}  // namespace quorvane
