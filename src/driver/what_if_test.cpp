/*
 * Checks the what-if listing from its parts up: the count of changed records, the record size
 * found by file name, and the whole text for one change of each kind.
 */
#include "driver/what_if.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(ChangedRecords, CountsRecordsThatDifferOrExistOnOneSideOnly) {
  struct Case {
    const char* before;
    const char* after;
    size_t want;
  } const cases[] = {
      {"AAABBBCCC", "AAABBBCCC", 0},
      {"AAABBBCCC", "AAAbBBCCc", 2},
      {"AAABBBCCC", "AAACCC", 2},     // a purge: B gone, C moved up
      {"AAABBB", "AAABBBCCCDDD", 2},  // appended
      {"", "AAA", 1},
      {"AAABB", "AAABBB", 1},  // a short last record counts
  };
  for (const Case& c : cases) {
    // The record size is 3 throughout, so each group of three letters in the table is one record.
    EXPECT_EQ(ChangedRecords(c.before, c.after, 3), c.want) << c.before << " -> " << c.after;
  }
}

// The sizes are written as plain numbers, so a change to a record layout shows up here. The last
// path has a record file's name as a directory, which must not count.
TEST(RecordSizeOf, KnowsTheRecordFilesByNameInAnyCase) {
  EXPECT_EQ(RecordSizeOf("/srv/bbs/USERS.BBS"), 158u);
  EXPECT_EQ(RecordSizeOf("/srv/bbs/msghdr.bbs"), 187u);
  EXPECT_EQ(RecordSizeOf("QUORVANE.DAT"), 28u);
  EXPECT_EQ(RecordSizeOf("/srv/bbs/FILES.BBS"), 0u);
  EXPECT_EQ(RecordSizeOf("/srv/USERS.BBS/x"), 0u);
}

TEST(WhatIfReport, OneLinePerChangeWithBytesAndRecords) {
  using K = FileChange::Kind;
  // The user file shrinks from two records of 158 bytes to one, so one record counts as changed.
  // The renamed file keeps its bytes, and the directory line carries none.
  std::vector<FileChange> changes = {
      {K::kCreated, "/b/NEW.LST", "", "", "12345"},
      {K::kReplaced, "/b/USERS.BBS", "", std::string(316, 'a'), std::string(158, 'a')},
      {K::kAppended, "/b/REPORT.TXT", "", "ab", "abcd"},
      {K::kErased, "/b/X.TMP", "", "xyz", ""},
      {K::kRenamed, "/b/FWD/A.ZIP", "/b/IN/A.ZIP", "zip", "zip"},
      {K::kMadeDir, "/b/NEWDIR", "", "", ""},
  };
  EXPECT_EQ(WhatIfReport(changes),
            "What if: 6 changes, none made on the host\n"
            "  created   /b/NEW.LST  0 -> 5 bytes\n"
            "  replaced  /b/USERS.BBS  316 -> 158 bytes, 1 record of 158 bytes changed\n"
            "  appended  /b/REPORT.TXT  2 -> 4 bytes\n"
            "  erased    /b/X.TMP  3 -> 0 bytes\n"
            "  renamed   /b/IN/A.ZIP -> /b/FWD/A.ZIP  3 -> 3 bytes\n"
            "  created   /b/NEWDIR/ (directory)\n");
  // An empty list gives the heading alone, in a wording without a count.
  EXPECT_EQ(WhatIfReport({}), "What if: no file would change\n");
}

}  // namespace
}  // namespace quorvane
