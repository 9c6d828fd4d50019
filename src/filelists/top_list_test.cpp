/*
 * Checks how the download ranking is built and how it is written out. The first test puts entries
 * into a table one at a time and compares the whole table, flattened to a string by Ranking, with
 * the wanted order. The fixture's tests run WriteDownloadTop on an in-memory platform with a set
 * clock. They open the report before the call and close it before they compare its bytes.
 */
#include "filelists/top_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

using Met = std::vector<std::pair<std::string, uint16_t>>;

// Free places are shown too, as "=0 ", so a case also fixes how many places stay empty.
std::string Ranking(const TopTable& table) {
  std::string shown;
  for (const TopEntry& e : table.places) {
    shown += e.TopFileName + "=" + std::to_string(e.DownloadCount) + " ";
  }
  return shown;
}

// In the first case D=7 pushes C out; E=9 then stops behind B, as 9 is not smaller than 9, and
// pushes A out. A count of 0 never takes a place, since a free one already has count 0. Names are
// kept to 12 characters.
TEST(InsertTopEntry, RanksByCountWithEarlierFirstAmongTies) {
  struct Case {
    int16_t top_count;
    Met met;
    std::string want;
  } cases[] = {
      {3, {{"A", 5}, {"B", 9}, {"C", 5}, {"D", 7}, {"E", 9}}, "B=9 E=9 D=7 "},
      {3, {{"A", 0}, {"B", 2}}, "B=2 =0 =0 "},
      {2, {{"A", 1}, {"B", 1}, {"C", 1}}, "A=1 B=1 "},
      {1, {{"A", 65535}, {"B", 1}}, "A=65535 "},
      {3, {{"SAME", 4}, {"SAME", 6}}, "SAME=6 SAME=4 =0 "},
      {2, {{"THIRTEEN.CHR", 3}, {"LONGER-THAN-TWELVE.ZIP", 8}}, "LONGER-THAN-=8 THIRTEEN.CHR=3 "},
  };
  for (const Case& c : cases) {
    TopTable table = MakeTopTable(c.top_count);
    // Kept for the failure message, since among equal counts the order of arrival decides the
    // result.
    std::string order;
    for (const auto& [name, count] : c.met) {
      InsertTopEntry(table, name, count);
      order += name + "=" + std::to_string(count) + " ";
    }
    EXPECT_EQ(Ranking(table), c.want) << "top " << c.top_count << ", met " << order;
  }
}

class WriteDownloadTopTest : public ::testing::Test {
 protected:
  WriteDownloadTopTest() {
    run.VersionText = "1.0";
    run.run_date = {1989, 12, 4, 1};
    platform.SetClock({1989, 12, 4, 1, 9, 5, 7, 0});
    run.settings.DOWNLOADTOP = "TOP.TXT";
  }
  // The order of these members matters: dos is built on platform and run on dos, so each must come
  // after the one it refers to.
  MemoryPlatform platform;
  Dos dos{platform};
  RunContext run{dos};
};

TEST_F(WriteDownloadTopTest, WritesRankedPlacesBetweenRulers) {
  // Three entries for four places: the free one gets no line in the list. The count 65535 is the
  // largest the field holds.
  run.settings.TopCount = 4;
  TopTable table = MakeTopTable(4);
  InsertTopEntry(table, "GAME.ZIP", 70);
  InsertTopEntry(table, "LONGNAMEDFILE.ZIP", 65535);
  InsertTopEntry(table, "README", 3);
  dos.CreateText(run.report, "R.TXT");
  WriteDownloadTop(run, table);
  dos.Close(run.report);

  const std::string ruler(79, '-');
  EXPECT_EQ(platform.Contents("C:\\TOP.TXT"),
            "\f\r\n"
            "\r\n"
            "TOP   4 DOWNLOADED FILES      TIMES\r\n" +
                ruler + "\r\n" +
                "LONGNAMEDFIL                  65535\r\n"
                "GAME.ZIP                         70\r\n"
                "README                            3\r\n" +
                ruler + "\r\n" +
                "This top 4 was created by Quorvane ver 1.0\r\n"
                "Last updated on 04/12-89 at 09:05:07\r\n");
  EXPECT_EQ(platform.console(), "Writing top 4 for downloaded files\n");
  EXPECT_EQ(platform.Contents("C:\\R.TXT"),
            "The top list of most downloaded files has been created.\r\n");
}

TEST_F(WriteDownloadTopTest, CannotBeCreatedIsFatalAfterTheReportLine) {
  // A file below TOP.TXT turns that name into a directory, so creating the list fails.
  platform.PutFile("C:\\TOP.TXT\\INSIDE", "a directory now");
  dos.CreateText(run.report, "R.TXT");
  TopTable table = MakeTopTable(10);
  try {
    WriteDownloadTop(run, table);
    FAIL() << "no fatal error";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, "THE TOP LIST OF DOWNLOADED FILES \"TOP.TXT\" COULD NOT BE OPENED");
  }
  dos.Close(run.report);
  EXPECT_EQ(platform.Contents("C:\\R.TXT"),
            "The top list of most downloaded files has been created.\r\n");
}

}  // namespace
}  // namespace quorvane
