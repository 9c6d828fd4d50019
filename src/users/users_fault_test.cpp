// Marking and purge with the k-th file operation failing, for every k: no
// record that the purge keeps is ever lost, and no byte of a record changes
// other than the level and the deleted bit that marking sets.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/fault_platform.h"
#include "users/mark_users.h"
#include "users/purge.h"
#include "users/testing/user_fixtures.h"

namespace quorvane {
namespace {

using testing_users::FixtureUser;
using testing_users::LastReadBytes;
using testing_users::UserBytes;

constexpr char kUsers[] = "C:\\USERS.BBS";
constexpr char kLastRead[] = "C:\\LASTREAD.BBS";
constexpr char kTail[] = "half a record";

// Enough callers to span several 64 KB windows: every third already deleted,
// every fifth silent long enough for a rule, every seventh protected; a few
// of level 20 go into a special list.
constexpr int kCallers = 600;

struct Fixture {
  std::vector<std::string> users, lastreads;
  std::set<int> kept;                      // callers (0-based) that a run without failures keeps
  std::map<std::string, int> by_name;      // length byte and name -> caller
  std::map<std::string, int> by_lastread;  // last-read record -> caller
};

Fixture MakeFixture() {
  Fixture f;
  for (int i = 0; i < kCallers; ++i) {
    FixtureUser u{"Caller " + std::to_string(i), i % 5 == 0 ? "01-01-89" : "11-30-89",
                  static_cast<int16_t>(i % 40 == 1 ? 20 : 30), 0};
    if (i % 3 == 0) u.flags |= kUserDeletedBit;
    if (i % 7 == 0) u.flags |= kProtectedBit;
    f.users.push_back(UserBytes(u, i + 1));
    f.lastreads.push_back(LastReadBytes(i + 1));
    f.by_name[f.users.back().substr(kNameOffset, 1 + u.name.size())] = i;
    f.by_lastread[f.lastreads.back()] = i;
    // Rule 1 lowers every silent caller to 10, rule 2 deletes level 10.
    bool marked = (u.flags & kUserDeletedBit) || (i % 5 == 0 && !(u.flags & kProtectedBit));
    if (!marked) f.kept.insert(i);
  }
  return f;
}

std::string Join(const std::vector<std::string>& records) {
  std::string s;
  for (const std::string& r : records) s += r;
  return s;
}

// Which caller a result record is, when it differs from that caller's
// original only in the level and the deleted bit; -1 when it is no caller.
int CallerOf(const Fixture& f, std::string_view record) {
  auto it = f.by_name.find(std::string(record.substr(kNameOffset, 1 + record[kNameOffset])));
  if (it == f.by_name.end()) return -1;
  const std::string& original = f.users[it->second];
  for (size_t b = 0; b < kUserRecordSize; ++b) {
    if (b == kSecurityLevelOffset || b == kSecurityLevelOffset + 1) continue;
    uint8_t mask = b == kUserFlagsOffset ? static_cast<uint8_t>(~kUserDeletedBit) : 0xFF;
    if ((original[b] ^ record[b]) & mask) return -1;
  }
  return it->second;
}

// Runs marking and purge on a fresh drive whose k-th operation (0: none) fails.
// Returns the number of operations the run made.
int RunWithFault(const Fixture& f, int k, FaultMode mode, MemoryPlatform& memory) {
  memory.PutFile(kUsers, Join(f.users) + kTail);
  memory.PutFile(kLastRead, Join(f.lastreads) + kTail);
  FaultPlatform faults(memory);
  if (k > 0) faults.FailFrom(k, kDiskWriteError, mode);
  Dos dos(faults);
  RunContext run(dos);
  run.run_date = {1989, 12, 4, 1};
  run.settings.MarkUserRules = {{90, 32767, 10, ""}, {90, 10, -1, ""}};
  run.settings.SpecialLists = {{20, "L20.TXT", ""}};
  run.settings.PURGEUSER = true;
  run.bbs_config.LastReadInUse = 1;
  try {
    MarkAndListUsers(run);
    PurgeUsers(run);
  } catch (const FatalStop&) {
    // A list that could not be created stops the run before the purge.
  }
  return faults.operation_count();
}

// The partial record stays at the end, except when the failure struck between
// cutting the file and putting the partial record back: then it is gone.
void DropTail(std::string* file, int* tails_lost) {
  if (file->ends_with(kTail)) {
    file->resize(file->size() - sizeof(kTail) + 1);
  } else {
    ++*tails_lost;
  }
}

void CheckNothingLost(const Fixture& f, const MemoryPlatform& memory, const std::string& when,
                      int* tails_lost) {
  std::string users = memory.Contents(kUsers);
  std::string lastread = memory.Contents(kLastRead);
  DropTail(&users, tails_lost);
  DropTail(&lastread, tails_lost);
  ASSERT_EQ(users.size() % kUserRecordSize, 0u) << when;
  ASSERT_EQ(lastread.size() % kLastReadRecordSize, 0u) << when;

  std::set<int> users_seen, lastread_seen;
  for (size_t at = 0; at < users.size(); at += kUserRecordSize) {
    int caller = CallerOf(f, std::string_view(users).substr(at, kUserRecordSize));
    ASSERT_GE(caller, 0) << when << ": record " << at / kUserRecordSize << " is no caller";
    users_seen.insert(caller);
  }
  for (size_t at = 0; at < lastread.size(); at += kLastReadRecordSize) {
    std::string_view record = std::string_view(lastread).substr(at, kLastReadRecordSize);
    auto it = f.by_lastread.find(std::string(record));
    ASSERT_TRUE(it != f.by_lastread.end())
        << when << ": last-read record " << at / kLastReadRecordSize;
    lastread_seen.insert(it->second);
  }
  for (int i : f.kept) {
    ASSERT_TRUE(users_seen.count(i)) << when << ": caller " << i << " lost";
    ASSERT_TRUE(lastread_seen.count(i)) << when << ": last-read record " << i << " lost";
  }
  EXPECT_EQ(memory.OpenHandles(), 0u) << when;
}

TEST(UserToolsFaults, NoKeptRecordIsLostWhereverAFailureStrikes) {
  Fixture f = MakeFixture();
  MemoryPlatform clean;
  int operations = RunWithFault(f, 0, FaultMode::kOnce, clean);
  // Without failures exactly the kept callers remain, in order.
  std::string want_users, want_lastread;
  for (int i : f.kept) {
    want_users += f.users[i];
    want_lastread += f.lastreads[i];
  }
  ASSERT_EQ(clean.Contents(kUsers), want_users + kTail);
  ASSERT_EQ(clean.Contents(kLastRead), want_lastread + kTail);
  ASSERT_GT(operations, 20);

  int tails_lost = 0;
  for (FaultMode mode : {FaultMode::kOnce, FaultMode::kFromThenOn}) {
    for (int k = 1; k <= operations + 1; ++k) {
      MemoryPlatform memory;
      RunWithFault(f, k, mode, memory);
      std::string when = std::string(mode == FaultMode::kOnce ? "once" : "from then on") +
                         " at operation " + std::to_string(k);
      CheckNothingLost(f, memory, when, &tails_lost);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
  // Only the two steps that put a partial record back (one per file and mode).
  EXPECT_LE(tails_lost, 4);
}

}  // namespace
}  // namespace quorvane
