/*
 * Runs PurgeUsers and RunUserJobs on an in-memory drive and compares the files they leave, byte
 * for byte, with files joined from the records that should survive. Input and expected contents
 * come from the same record vectors, so a kept record that is altered, dropped, reordered or
 * matched with another caller's last-read record shows up as a difference. Where equal contents
 * would hide needless work, the tests read the platform's log of file operations instead. Each run
 * gets a fresh UserToolsRun, so no file, error or console text carries over.
 */
#include "users/purge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "users/testing/user_fixtures.h"

namespace quorvane {
namespace {

using testing_users::FixtureUser;
using testing_users::LastReadBytes;
using testing_users::UserBytes;
using testing_users::UserToolsRun;

// Six or more callers, user k (1-based) built with seed k; `marked` get the deleted bit.
std::vector<std::string> Callers(int count, const std::vector<int>& marked) {
  // The seed's filler pattern repeats after 53 seeds, but the number in the name still tells such
  // records apart: callers 1 and 54 share filler and differ as "User 1" and "User 54".
  std::vector<std::string> records;
  for (int k = 1; k <= count; ++k) {
    bool is_marked = std::find(marked.begin(), marked.end(), k) != marked.end();
    // Unmarked callers carry 0x20 as well, so a purge that took a nonzero flags byte for a mark
    // would remove everyone; only the deleted bit may decide.
    FixtureUser u{"User " + std::to_string(k), "01-01-89", 10,
                  static_cast<uint8_t>(is_marked ? kUserDeletedBit | 0x20 : 0x20)};
    records.push_back(UserBytes(u, k));
  }
  return records;
}

// Joins the records in the order of kept, whose numbers are 1-based: {1, 3} takes records[0] and
// records[2]. Each number must lie within the vector, as nothing checks it.
std::string Pick(const std::vector<std::string>& records, const std::vector<int>& kept) {
  std::string file;
  for (int k : kept) file += records[k - 1];
  return file;
}

// Record k belongs to caller k and holds k in its first two bytes, so a purge that lets the two
// files slip out of step leaves a visibly wrong record.
std::vector<std::string> LastReads(int count) {
  std::vector<std::string> records;
  for (int k = 1; k <= count; ++k) records.push_back(LastReadBytes(k));
  return records;
}

// Upto(0) is empty, which makes Pick return an empty file.
std::vector<int> Upto(int n) {
  std::vector<int> all;
  for (int k = 1; k <= n; ++k) all.push_back(k);
  return all;
}

// first..last (1-based, inclusive).
std::vector<int> Span(int first, int last) {
  std::vector<int> all;
  for (int k = first; k <= last; ++k) all.push_back(k);
  return all;
}

// 1..n without first..last.
std::vector<int> UptoWithout(int n, int first, int last) {
  std::vector<int> kept;
  for (int k = 1; k <= n; ++k) {
    if (k < first || k > last) kept.push_back(k);
  }
  return kept;
}

// Counts entries equal to the whole line, so the operation and the full path must both match.
int CountLog(const MemoryPlatform& platform, std::string_view line) {
  const auto& log = platform.log();
  return static_cast<int>(std::count(log.begin(), log.end(), std::string(line)));
}

constexpr char kUsers[] = "C:\\USERS.BBS";
constexpr char kLastRead[] = "C:\\LASTREAD.BBS";
// At 14 bytes it is shorter than a record of either file, so it can only be a remainder behind the
// last whole record.
constexpr char kTail[] = "partial record";

// The two files may differ in length. With 2 and 5 marked among six callers, a last-read file of 4
// records keeps 1, 3 and 4, while one of 8 also keeps 7 and 8, which belong to no caller.
TEST(PurgeUsers, RemovesMarkedCallersFromBothFiles) {
  struct Case {
    const char* what;
    int users;
    std::vector<int> marked;
    int lastreads;  // -1: no LASTREAD.BBS
    bool in_use;
    bool users_tail, lastread_tail;
    // Numbers of the original records, not positions after the purge; want_lastread goes unused
    // when lastreads is -1.
    std::vector<int> want_users, want_lastread;
  } cases[] = {
      {"none marked", 6, {}, 6, true, false, false, Upto(6), Upto(6)},
      {"empty user file", 0, {}, 0, true, false, false, {}, {}},
      {"first marked", 6, {1}, 6, true, false, false, {2, 3, 4, 5, 6}, {2, 3, 4, 5, 6}},
      {"adjacent marked", 6, {3, 4}, 6, true, false, false, {1, 2, 5, 6}, {1, 2, 5, 6}},
      {"last marked", 6, {6}, 6, true, false, false, Upto(5), Upto(5)},
      {"all marked", 6, Upto(6), 6, true, false, false, {}, {}},
      {"2 and 5 of 6", 6, {2, 5}, 6, true, false, false, {1, 3, 4, 6}, {1, 3, 4, 6}},
      {"not in use, file kept", 6, {2, 5}, 6, false, false, false, {1, 3, 4, 6}, Upto(6)},
      {"not in use, no file", 6, {2, 5}, -1, false, false, false, {1, 3, 4, 6}, {}},
      {"last-read file shorter", 6, {2, 5}, 4, true, false, false, {1, 3, 4, 6}, {1, 3, 4}},
      {"last-read file ends at a removal",
       6,
       {2, 5},
       5,
       true,
       false,
       false,
       {1, 3, 4, 6},
       {1, 3, 4}},
      {"last-read file longer", 6, {2, 5}, 8, true, false, false, {1, 3, 4, 6}, {1, 3, 4, 6, 7, 8}},
      {"in use, no last-read file: nothing touched",
       6,
       {2, 5},
       -1,
       true,
       false,
       false,
       Upto(6),
       {}},
      {"partial records stay at the ends",
       6,
       {2, 6},
       6,
       true,
       true,
       true,
       {1, 3, 4, 5},
       {1, 3, 4, 5}},
      {"partial record, nothing marked", 3, {}, 3, true, true, false, Upto(3), Upto(3)},
      // A 64 KB window holds 414 user records or 163 last-read records: marked
      // runs across window ends, with LASTREAD.BBS ending after or inside them.
      {"marked run across windows", 1000, Span(400, 430), 700, true, true, true,
       UptoWithout(1000, 400, 430), UptoWithout(700, 400, 430)},
      {"last-read file ends inside a marked run", 1000, Span(150, 480), 300, true, false, true,
       UptoWithout(1000, 150, 480), Upto(149)},
  };
  for (const Case& c : cases) {
    UserToolsRun t;
    std::vector<std::string> users = Callers(c.users, c.marked);
    std::vector<std::string> lastreads = LastReads(std::max(c.lastreads, 0));
    std::string users_tail = c.users_tail ? kTail : "";
    std::string lastread_tail = c.lastread_tail ? kTail : "";
    t.platform.PutFile(kUsers, Pick(users, Upto(c.users)) + users_tail);
    // Zero still puts an empty file on the drive; only -1 leaves it absent.
    if (c.lastreads >= 0) {
      t.platform.PutFile(kLastRead, Pick(lastreads, Upto(c.lastreads)) + lastread_tail);
    }
    t.run.bbs_config.LastReadInUse = c.in_use ? 1 : 0;
    PurgeUsers(t.run);
    // The tail is expected straight after the last kept record, so it has to move down with the
    // compaction.
    EXPECT_EQ(t.platform.Contents(kUsers), Pick(users, c.want_users) + users_tail) << c.what;
    if (c.lastreads >= 0) {
      EXPECT_EQ(t.platform.Contents(kLastRead), Pick(lastreads, c.want_lastread) + lastread_tail)
          << c.what;
    } else {
      // Opening the file for the purge must not create it.
      EXPECT_FALSE(t.platform.Exists(kLastRead)) << c.what;
    }
    EXPECT_EQ(t.platform.console(), "Purging User List\n") << c.what;
    EXPECT_EQ(t.platform.OpenHandles(), 0u) << c.what;
    // An error left pending here would be taken by a later step as its own, so even the case with
    // the absent last-read file has to end with none.
    EXPECT_EQ(TakeIoError(t.run), kNoError) << c.what;
  }
}

// Rewriting the same bytes would pass a contents check, so this looks for write and truncate
// entries of any file in the log.
TEST(PurgeUsers, WritesNothingWhenNobodyIsMarked) {
  UserToolsRun t;
  t.platform.PutFile(kUsers, Pick(Callers(4, {}), Upto(4)) + kTail);
  t.platform.PutFile(kLastRead, Pick(LastReads(4), Upto(4)));
  t.run.bbs_config.LastReadInUse = 1;
  t.platform.ClearLog();
  PurgeUsers(t.run);
  for (const std::string& line : t.platform.log()) {
    EXPECT_FALSE(line.starts_with("write") || line.starts_with("truncate")) << line;
  }
}

// LastReadInUse is not set here, so the test relies on its starting value meaning not in use.
TEST(PurgeUsers, LeavesTheLastReadFileClosedWhenNotInUse) {
  UserToolsRun t;
  t.platform.PutFile(kUsers, Pick(Callers(3, {2}), Upto(3)));
  t.platform.PutFile(kLastRead, Pick(LastReads(3), Upto(3)));
  t.platform.ClearLog();
  PurgeUsers(t.run);
  // An open that changes nothing would escape the contents check below.
  EXPECT_EQ(CountLog(t.platform, "open C:\\LASTREAD.BBS"), 0);
  EXPECT_EQ(t.platform.Contents(kLastRead), Pick(LastReads(3), Upto(3)));
}

TEST(PurgeUsers, MissingUserFileTouchesNothing) {
  UserToolsRun t;
  t.platform.PutFile(kLastRead, Pick(LastReads(3), Upto(3)));
  t.run.bbs_config.LastReadInUse = 1;
  PurgeUsers(t.run);
  // The purge may not leave an empty user file behind where there was none.
  EXPECT_FALSE(t.platform.Exists(kUsers));
  EXPECT_EQ(t.platform.Contents(kLastRead), Pick(LastReads(3), Upto(3)));
  EXPECT_EQ(t.platform.console(), "Purging User List\n");
  EXPECT_EQ(t.platform.OpenHandles(), 0u);
}

// A last-read file that is there but read-only keeps the marks and the purge
// back, named; a writable one is purged with the user file.
TEST(PurgeUsers, AReadOnlyLastReadFileKeepsTheMarkingAndThePurgeBack) {
  const std::string users = Pick(Callers(4, {}), Upto(4));
  const std::string lastreads = Pick(LastReads(4), Upto(4));
  // Both rounds start from the same bytes, so the read-only attribute alone accounts for the
  // different outcome.
  for (bool read_only : {true, false}) {
    UserToolsRun t;
    t.platform.PutFile(kUsers, users);
    t.platform.PutFile(kLastRead, lastreads, 0, kAttrArchive | (read_only ? kAttrReadOnly : 0));
    t.run.bbs_config.LastReadInUse = 1;
    t.run.settings.MarkUserRules = {{90, 32767, -1, ""}};  // every caller goes
    t.OpenReport();
    RunUserJobs(t.run, true, true);
    const std::string named =
        "COULD NOT WRITE LASTREAD.BBS (ERROR 5)\nUSERS.BBS COULD NOT BE PURGED: NOTHING WAS "
        "CHANGED\n";
    if (read_only) {
      // These are the bytes from before the marking pass, so equality shows that its marks were
      // held back too, not just the removals.
      EXPECT_EQ(t.platform.Contents(kUsers), users);
      EXPECT_EQ(t.platform.Contents(kLastRead), lastreads);
      // Only the end is compared, since earlier steps of the same run print lines of their own.
      EXPECT_TRUE(t.platform.console().ends_with(named)) << t.platform.console();
    } else {
      EXPECT_EQ(t.platform.Contents(kUsers), "") << "every caller purged";
      EXPECT_EQ(t.platform.Contents(kLastRead), "");
      EXPECT_EQ(t.platform.console().find("COULD NOT"), std::string::npos) << t.platform.console();
    }
    EXPECT_EQ(t.platform.OpenHandles(), 1u) << "the report only";
  }
}

// Each kept record moves at most once: the I/O grows with the file size, not
// with the removals times the size.
TEST(PurgeUsers, IsOnePassOverEachFile) {
  UserToolsRun t;
  constexpr int kCount = 3000;
  std::vector<int> marked, kept;
  // Marking every second caller leaves 1500 separate gaps, so moving the rest of the file once for
  // each removal would far exceed the limits below.
  for (int k = 1; k <= kCount; ++k) (k % 2 == 0 ? marked : kept).push_back(k);
  std::vector<std::string> users = Callers(kCount, marked);
  std::vector<std::string> lastreads = LastReads(kCount);
  t.platform.PutFile(kUsers, Pick(users, Upto(kCount)));
  t.platform.PutFile(kLastRead, Pick(lastreads, Upto(kCount)));
  t.run.bbs_config.LastReadInUse = 1;
  t.platform.ClearLog();
  PurgeUsers(t.run);
  EXPECT_EQ(t.platform.Contents(kUsers), Pick(users, kept));
  EXPECT_EQ(t.platform.Contents(kLastRead), Pick(lastreads, kept));
  // 64 KB windows: a read and at most one write per window of the file.
  int users_windows = kCount * 158 / 65536 + 1;
  // 3000 * 400 / 65536 is 18, plus 1 makes 19 windows, matching 3000 records at 163 to a window;
  // the user file comes to 8 in the same way. The limits add one more operation, which leaves room
  // for a read that finds the end.
  int lastread_windows = kCount * 400 / 65536 + 1;
  EXPECT_LE(CountLog(t.platform, "read C:\\USERS.BBS"), users_windows + 1);
  EXPECT_LE(CountLog(t.platform, "write C:\\USERS.BBS"), users_windows + 1);
  EXPECT_LE(CountLog(t.platform, "read C:\\LASTREAD.BBS"), lastread_windows + 1);
  EXPECT_LE(CountLog(t.platform, "write C:\\LASTREAD.BBS"), lastread_windows + 1);
}

}  // namespace
}  // namespace quorvane
