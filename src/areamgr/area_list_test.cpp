/*
 * Checks the AREAS.BBS list at three levels: how one line is read, how the name and node index
 * answers, and how the file is loaded and saved. The lookup tests fill an AreaList through
 * SetAreaLines, because FindArea, FindBoard and LinesListing answer from the index built there.
 * The index test compares those answers with a plain reading of every line. The file tests run
 * against an in-memory drive, the last one with write errors injected at successive operations.
 */
#include "areamgr/area_list.h"

#include <gtest/gtest.h>

#include "areamgr/testing/areamgr_fixture.h"
#include "platform/fault_platform.h"
#include "util/text.h"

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
  // Positions count characters from 0. In "1 ECHO 2/5 7 9 3/1" the entry 2/5 starts at 7 and the
  // bare 7 at 11. The entry "2/" still sets the net although its node part is empty, so the 7
  // after it reads as 2/7.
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
    // An unlisted node has no meaningful position, so only matches compare it.
    if (c.listing != NodeListing::kNotListed) {
      EXPECT_EQ(place.position, c.position) << c.line << " / " << c.node;
    }
  }
}

TEST(FindAreaTest, NumberedAndPassedThroughLinesOnly) {
  AreaList areas;
  SetAreaLines(&areas, {"My origin line 2/1", "; 5 ECHO comment", "", "12 Echo 2/5", "P ECHO 2/1",
                        "p PASSED", "X ECHO", "3 ECHO 2/9", "5", "P  "});
  EXPECT_EQ(FindArea(areas, "echo"), 4u);
  EXPECT_EQ(FindArea(areas, "passed"), 6u);
  EXPECT_EQ(FindArea(areas, "ORIGIN"), 0u);
  EXPECT_EQ(FindArea(areas, "COMMENT"), 0u);
  EXPECT_EQ(FindArea(areas, ""), 0u);
  SetAreaLines(&areas, {"P ECHO 2/1"});
  EXPECT_EQ(FindArea(areas, "echo"), 1u);
}

TEST(FindAreaTest, BoardOfTheFirstNumberedLineOfTheName) {
  AreaList areas;
  SetAreaLines(&areas, {"P ECHO 2/1", "7 Echo 2/5", "9 ECHO", "1234567 BIG", "3"});
  EXPECT_EQ(FindBoard(areas, "ECHO"), 7);
  EXPECT_EQ(FindBoard(areas, "BIG"), 1000000);
  EXPECT_EQ(FindBoard(areas, "OTHER"), std::nullopt);
  EXPECT_EQ(FindBoard(areas, ""), std::nullopt);
}

// The lines listing a node, read from every line as FindNode reads it.
std::vector<size_t> ListingByReading(const AreaList& areas, const std::string& node) {
  std::vector<size_t> lines;
  for (size_t i = 0; i < areas.Lines.size(); ++i) {
    const std::string& line = areas.Lines[i];
    // FindNode never looks at the first two words' meaning, so the conditions IndexLine sets
    // before indexing a line are repeated here.
    if (IsAreaLine(line) && !NetNameOf(line).empty() &&
        FindNode(line, node).listing != NodeListing::kNotListed) {
      lines.push_back(i);
    }
  }
  return lines;
}

// The index answers as reading every line would, after each change and after
// a roll-back, which also gives back the lines as they were when marked.
TEST(AreaIndexTest, FollowsChangesAndRollBack) {
  const std::vector<std::string> start = {"Origin 2/5",    "1 ECHO 2/5 7 3/1",
                                          "P PASSED 2/ 7", "2 OTHER 3/1 2/5 5",
                                          "3 2/5",         "4 LAST 7 2/9"};
  // "/7" is the key of a bare number with no net before it, as in "4 LAST 7 2/9"; "2/" is that of
  // a full entry without a node.
  const std::vector<std::string> nodes = {"2/5", "2/7", "3/1", "3/5", "2/9", "/7", "2/"};
  const std::vector<std::string> names = {"ECHO", "passed", "OTHER", "2/5",
                                          "LAST", "NEW",    "ORIGIN"};
  AreaList areas;
  auto expect_agrees = [&](const char* when) {
    for (const std::string& node : nodes) {
      EXPECT_EQ(LinesListing(areas, node), ListingByReading(areas, node)) << when << " " << node;
    }
    for (const std::string& name : names) {
      size_t want = 0;
      // Stops at the first match; want stays 0 without one, just as FindArea reports it.
      for (size_t i = 0; i < areas.Lines.size() && want == 0; ++i) {
        std::string_view net_name = NetNameOf(areas.Lines[i]);
        if (IsAreaLine(areas.Lines[i]) && !net_name.empty() &&
            UpperText(net_name) == UpperText(name)) {
          want = i + 1;
        }
      }
      EXPECT_EQ(FindArea(areas, name), want) << when << " " << name;
    }
  };
  SetAreaLines(&areas, start);
  expect_agrees("loaded");
  MarkAreaList(&areas);
  SetAreaLine(&areas, 2, "1 ECHO 2/5 3/1");
  // A second change to the same line leaves two undo entries. They must be undone last to first:
  // the other order would end with "1 ECHO 2/5 3/1" instead of the marked text.
  SetAreaLine(&areas, 2, "1 ECHO 2/5 9 3/1 5");
  SetAreaLine(&areas, 3, "P PASSED 2/ 7 3/5");
  SetAreaLine(&areas, 6, "4 RENAMED 7 2/9");
  AddAreaLine(&areas, "P NEW 2/7 3/5");
  AddAreaLine(&areas, "P ECHO 2/9");
  SetAreaLine(&areas, 7, "P NEW 3/5");
  expect_agrees("changed");
  EXPECT_EQ(FindArea(areas, "ECHO"), 2u);
  RollBackAreaList(&areas);
  EXPECT_EQ(areas.Lines, start);
  expect_agrees("rolled back");
  // A roll-back goes back to the latest mark only.
  SetAreaLine(&areas, 1, "Origin 2/6");
  // Marking clears the undo entry of the change just made. Without it the roll-back would bring
  // back "Origin 2/5".
  MarkAreaList(&areas);
  AddAreaLine(&areas, "5 MORE 2/5");
  RollBackAreaList(&areas);
  EXPECT_EQ(areas.Lines[0], "Origin 2/6");
  EXPECT_EQ(areas.Lines.size(), start.size());
  expect_agrees("second mark");
}

class AreaFileTest : public AreaManagerFixture {};

TEST_F(AreaFileTest, WrittenBackWithoutTrailingBlanksAndNothingElseChanged) {
  std::string long_line = "1 LONG_ECHO";
  while (long_line.size() < 400) long_line += " 2/" + std::to_string(long_line.size());
  // LF and CR line ends, no final line end, and junk behind a Ctrl-Z.
  platform.PutFile("C:\\AREAS.BBS", "Origin  \r\n1 ECHO 2/5   \n   \r\n\rP X 2/1\r\n" + long_line +
                                        "\r\nlast\x1ajunk");
  AreaList areas;
  ASSERT_TRUE(LoadAreaList(run, &areas));
  EXPECT_TRUE(areas.Loaded);
  // The blank-only line and the empty line ended by the lone CR both count, and "last" counts
  // without a line end: seven in all.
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
  // Loaded must stay false here, since the area manager reads it to decide whether the file still
  // has to be loaded.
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
  // Lines can be set directly, without an index, because SaveAreaList reads nothing else.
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
      // Each round needs a fresh drive: after one successful save the old text would be gone. The
      // file is put there before the fault layer exists, so that step cannot fail.
      MemoryPlatform memory;
      memory.PutFile("C:\\AREAS.BBS", old_text);
      FaultPlatform faults(memory);
      faults.FailFrom(k, kDiskWriteError, FaultMode::kFromThenOn);
      Dos dos(faults);
      RunContext run(dos);
      SaveAreaList(run, list);
      std::string now = memory.Contents("C:\\AREAS.BBS");
      // When the save ends before operation k, no failure was injected and the new text is
      // expected.
      EXPECT_EQ(now, faults.injected_failures() > 0 ? old_text : new_text)
          << "failure from operation " << k;
      EXPECT_EQ(memory.OpenHandles(), 0u);
      EXPECT_EQ(TakeIoError(run), kNoError) << "write errors leave no code behind";
    }
  }
}

}  // namespace
}  // namespace quorvane
