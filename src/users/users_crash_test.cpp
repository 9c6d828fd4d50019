// Marking and purge as one unit: a crash at any of its changing operations,
// followed by a new run, leaves both user files as before the unit or as
// after it, never between.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/crash_steps.h"
#include "users/purge.h"
#include "users/testing/user_fixtures.h"

namespace quorvane {
namespace {

using testing_platform::CheckEveryStep;
using testing_platform::CrashSteps;
using testing_users::FixtureUser;
using testing_users::LastReadBytes;
using testing_users::UserBytes;

// Callers 1 and 2 deleted already, 4 silent long enough for the rule, the
// last deleted too: removals at the start, in the middle and at the end.
void MakeDrive(MemoryPlatform& memory) {
  std::string users, lastread;
  for (int i = 0; i < 7; ++i) {
    FixtureUser u{"Caller " + std::to_string(i), i == 4 ? "01-01-89" : "11-30-89", 30, 0};
    if (i == 1 || i == 2 || i == 6) u.flags |= kUserDeletedBit;
    users += UserBytes(u, i + 1);
    lastread += LastReadBytes(i + 1);
  }
  memory.PutFile("C:\\USERS.BBS", users);
  memory.PutFile("C:\\LASTREAD.BBS", lastread);
}

// Large enough (316 KB) that the purge, which rewrites most of it, puts the
// file in whole beside the old one instead of changing it in place.
void MakeLargeDrive(MemoryPlatform& memory) {
  std::string users, lastread;
  for (int i = 0; i < 2000; ++i) {
    FixtureUser u{"Caller " + std::to_string(i), "11-30-89", 30, 0};
    if (i % 5 == 1) u.flags |= kUserDeletedBit;
    users += UserBytes(u, i + 1);
    lastread += LastReadBytes(i + 1);
  }
  memory.PutFile("C:\\USERS.BBS", users);
  memory.PutFile("C:\\LASTREAD.BBS", lastread);
}

// The marking and the purge; spill_at is where large files go to the drive.
void RunUsersSpilling(Platform& platform, uint64_t spill_at) {
  Dos dos(platform);
  dos.SetSpillThreshold(spill_at);
  RunContext run(dos);
  run.run_date = {1989, 12, 4, 1};
  run.settings.MarkUserRules = {{90, 32767, -1, ""}};
  run.settings.PURGEUSER = true;
  run.bbs_config.LastReadInUse = 1;
  RunUserJobs(run, true, true);
  dos.FinishUnits();
}

void RunUsers(Platform& platform) { RunUsersSpilling(platform, uint64_t{1} << 20); }

// Every tenth caller silent: the marking sets a field here and there, then
// the purge rewrites nearly all of the file.
void MakeMarkingDrive(MemoryPlatform& memory) {
  std::string users, lastread;
  for (int i = 0; i < 2000; ++i) {
    FixtureUser u{"Caller " + std::to_string(i), i % 10 == 3 ? "01-01-89" : "11-30-89", 30, 0};
    users += UserBytes(u, i + 1);
    lastread += LastReadBytes(i + 1);
  }
  memory.PutFile("C:\\USERS.BBS", users);
  memory.PutFile("C:\\LASTREAD.BBS", lastread);
}

// Held in memory or spilled to the drive as written, the unit's files come
// out the same.
TEST(UsersCrashTest, SpilledPurgeEqualsHeldPurge) {
  std::vector<std::map<std::string, std::string>> results;
  for (uint64_t spill_at : {uint64_t{1} << 30, uint64_t{16384}, uint64_t{1000}}) {
    MemoryPlatform memory;
    MakeMarkingDrive(memory);
    RunUsersSpilling(memory, spill_at);
    EXPECT_EQ(memory.Contents("C:\\USERS.BBS").size(), 1800 * kUserRecordSize) << spill_at;
    results.push_back(testing_platform::StateOf(memory));
  }
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(results[2], results[0]);
}

TEST(UsersCrashTest, SpilledPurgeLeavesBeforeOrAfter) {
  auto job = [](Platform& platform) { RunUsersSpilling(platform, 16384); };
  for (bool torn : {false, true}) {
    EXPECT_GT(CheckEveryStep(CrashSteps{MakeMarkingDrive, job, {}, ""}, torn), 5);
  }
}

TEST(UsersCrashTest, EveryStepLeavesBeforeOrAfter) {
  for (bool torn : {false, true}) {
    int steps = CheckEveryStep(CrashSteps{MakeDrive, RunUsers, {}, ""}, torn);
    EXPECT_GT(steps, 3);
  }
}

TEST(UsersCrashTest, LargeFilesReplacedWholeLeaveBeforeOrAfter) {
  for (bool torn : {false, true}) {
    EXPECT_GT(CheckEveryStep(CrashSteps{MakeLargeDrive, RunUsers, {}, ""}, torn), 5);
  }
  MemoryPlatform memory;
  MakeLargeDrive(memory);
  memory.ClearLog();
  RunUsers(memory);
  EXPECT_EQ(memory.Contents("C:\\USERS.BBS").size(), 1600 * kUserRecordSize);
  EXPECT_EQ(memory.Contents("C:\\LASTREAD.BBS").substr(0, 2 * kLastReadRecordSize),
            LastReadBytes(1) + LastReadBytes(3));
  EXPECT_EQ(memory.Files().size(), 2u) << "no backup is left";
  const auto& log = memory.log();
  EXPECT_NE(std::find(log.begin(), log.end(), "rename C:\\USERS.BBS C:\\QV000001.BAK"), log.end())
      << "the old file went aside whole";
}

TEST(UsersCrashTest, CleanRunRemovesTheMarkedFromBothFiles) {
  MemoryPlatform memory;
  MakeDrive(memory);
  RunUsers(memory);
  EXPECT_EQ(memory.Contents("C:\\USERS.BBS").size(), 3 * kUserRecordSize);
  EXPECT_EQ(memory.Contents("C:\\LASTREAD.BBS"),
            LastReadBytes(1) + LastReadBytes(4) + LastReadBytes(6));
  EXPECT_FALSE(memory.Exists("C:\\QUORVANE.JNL"));
}

}  // namespace
}  // namespace quorvane
