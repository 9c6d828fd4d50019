/*
 * Tests FaultPlatform on top of a MemoryPlatform. Calls go through the wrapper, and the checks
 * then look past it at the memory platform's files, open handles and log, to see what really got
 * through. Most tests use the fixture's pair of platforms, while those that try several failure
 * points build a new pair for each, because the counts run from construction. IndependentSteps
 * supplies a fixed run of five operations whose results can be compared position by position.
 */
#include "platform/fault_platform.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/memory_platform.h"

namespace quorvane {
namespace {

// A view without a copy or a closing zero byte, so the text must outlive the span.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Five counted operations on C:\A.TXT and C:\D1 that do not depend on each
// other's success; *entries gets what the search found.
std::vector<int16_t> IndependentSteps(Platform& platform, std::vector<DirEntry>* entries) {
  uint32_t time = 0;
  // A braced list is evaluated from left to right, so operation k gives the result at index k - 1.
  // The tests rely on this.
  return {platform.GetFileTime("C:\\A.TXT", &time), platform.FindFiles("C:\\*.*", 0, entries),
          platform.MakeDir("C:\\D1"), platform.SetFileTime("C:\\A.TXT", 1),
          platform.ChangeDir("C:\\")};
}

class FaultPlatformTest : public ::testing::Test {
 protected:
  // Put straight into the memory platform, so the wrapper's counts still start at zero. The 3
  // bytes are the starting size for the disk space sums below.
  FaultPlatformTest() { memory_.PutFile("C:\\A.TXT", "abc"); }

  std::vector<int16_t> RunIndependentSteps() {
    std::vector<DirEntry> entries;
    return IndependentSteps(fault_, &entries);
  }

  // Members are built in this order and destroyed in reverse, so memory_ exists before fault_
  // refers to it and outlives it.
  MemoryPlatform memory_;
  FaultPlatform fault_{memory_};
};

TEST_F(FaultPlatformTest, ForwardsAndCountsOnlyFileOperations) {
  HostHandle h;
  ASSERT_EQ(fault_.Open("C:\\A.TXT", OpenMode::kAppend, &h), kNoError);
  // In append mode the byte lands at the end despite offset 0, giving "abcd".
  ASSERT_EQ(fault_.WriteAt(h, 0, Bytes("d")), kNoError);
  ASSERT_EQ(fault_.Close(h), kNoError);
  fault_.ReadClock();
  fault_.TimerTicks();
  fault_.CurrentDir();
  fault_.FreeMemory();
  fault_.ConsoleWrite("hello");
  EXPECT_EQ(memory_.Contents("C:\\A.TXT"), "abcd");
  EXPECT_EQ(memory_.console(), "hello");
  // Open, WriteAt and Close; the five calls after them add nothing.
  EXPECT_EQ(fault_.operation_count(), 3);
  EXPECT_EQ(fault_.call_count("WriteAt"), 1);
  EXPECT_EQ(fault_.call_count("ReadAt"), 0);
  EXPECT_EQ(fault_.injected_failures(), 0);
}

TEST_F(FaultPlatformTest, FailFromFailsTheKthOperationOnceOrFromThenOn) {
  for (FaultMode mode : {FaultMode::kOnce, FaultMode::kFromThenOn}) {
    for (int k = 1; k <= 5; ++k) {
      // New platforms for each k: the count must start at 1, and C:\D1 must not exist yet.
      MemoryPlatform memory;
      memory.PutFile("C:\\A.TXT", "abc");
      FaultPlatform fault(memory);
      fault.FailFrom(k, kAccessDenied, mode);
      // A leftover entry, so that an empty list afterwards proves the failed search cleared it.
      std::vector<DirEntry> entries{DirEntry{"STALE", 0, 0, 0}};
      std::vector<int16_t> results = IndependentSteps(fault, &entries);
      std::vector<int16_t> expected(5, kNoError);
      for (int i = k; i <= 5; ++i) {
        // For k=3, once gives only index 2 the error, and from then on gives it to indexes 2, 3
        // and 4, which is 6 - 3 = 3 failures.
        if (i == k || mode == FaultMode::kFromThenOn) expected[i - 1] = kAccessDenied;
      }
      const char* name = mode == FaultMode::kOnce ? "once" : "from then on";
      EXPECT_EQ(results, expected) << name << ", k=" << k;
      EXPECT_EQ(fault.injected_failures(), mode == FaultMode::kOnce ? 1 : 6 - k) << name << k;
      // MakeDir is the third step, so the directory exists only if that step was let through.
      EXPECT_EQ(memory.Exists("C:\\D1"), expected[2] == kNoError) << name << ", k=" << k;
      if (expected[1] != kNoError) {
        EXPECT_TRUE(entries.empty()) << "a failed search gives none, k=" << k;
      }
    }
  }
}

TEST_F(FaultPlatformTest, FailCallCountsOnlyItsKind) {
  // The second SetFileTime is operation 9 overall, so counting all operations together would hit
  // the wrong call.
  fault_.FailCall("SetFileTime", 2, kDiskWriteError);
  std::vector<int16_t> first = RunIndependentSteps();
  std::vector<int16_t> second = RunIndependentSteps();
  std::vector<int16_t> third = RunIndependentSteps();
  EXPECT_EQ(first, std::vector<int16_t>(5, kNoError));
  // The MakeDir error comes from the memory platform itself. The injected code is a different one,
  // so the two cannot be confused.
  EXPECT_EQ(second,
            (std::vector<int16_t>{0, 0, kAccessDenied /* D1 exists */, kDiskWriteError, 0}));
  EXPECT_EQ(third, (std::vector<int16_t>{0, 0, kAccessDenied, 0, 0}));
  EXPECT_EQ(fault_.call_count("SetFileTime"), 3);
  EXPECT_EQ(fault_.operation_count(), 15);
}

TEST_F(FaultPlatformTest, FailedCallsDoNotReachThePlatform) {
  fault_.FailFrom(1, kDiskWriteError, FaultMode::kFromThenOn);
  // Starts at 0 so that -1 afterwards shows Open set it.
  HostHandle h = 0;
  EXPECT_EQ(fault_.Open("C:\\A.TXT", OpenMode::kRead, &h), kDiskWriteError);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(fault_.Erase("C:\\A.TXT"), kDiskWriteError);
  EXPECT_EQ(fault_.Rename("C:\\A.TXT", "C:\\B.TXT"), kDiskWriteError);
  EXPECT_TRUE(memory_.log().empty());
  EXPECT_EQ(memory_.Files(), std::vector<std::string>{"C:\\A.TXT"});
}

TEST_F(FaultPlatformTest, FailedWriteLeavesTheDataUnchanged) {
  HostHandle h;
  ASSERT_EQ(fault_.Open("C:\\A.TXT", OpenMode::kReadWrite, &h), kNoError);
  fault_.FailCall("WriteAt", 1, kDiskWriteError);
  EXPECT_EQ(fault_.WriteAt(h, 0, Bytes("XYZW")), kDiskWriteError);
  EXPECT_EQ(memory_.Contents("C:\\A.TXT"), "abc");
  EXPECT_EQ(fault_.WriteAt(h, 3, Bytes("d")), kNoError) << "only the first write fails";
  EXPECT_EQ(fault_.Close(h), kNoError);
  EXPECT_EQ(memory_.Contents("C:\\A.TXT"), "abcd");
}

TEST_F(FaultPlatformTest, AFullDiskRefusesOnlyWhatWouldGrowTheFilesPastItsRoom) {
  fault_.LimitFreeSpace(6);
  HostHandle h;
  ASSERT_EQ(fault_.Open("C:\\A.TXT", OpenMode::kReadWrite, &h), kNoError);
  EXPECT_EQ(fault_.WriteAt(h, 0, Bytes("ABCDE")), kNoError) << "grows by 2 of 6";
  // The file is 5 bytes long and would end at 10. The refusal takes no space, so 4 bytes remain
  // for the later write.
  EXPECT_EQ(fault_.WriteAt(h, 5, Bytes("fghij")), kDiskWriteError) << "5 more of 4 left";
  EXPECT_EQ(fault_.Truncate(h, 10), kDiskWriteError);
  EXPECT_EQ(fault_.WriteAt(h, 1, Bytes("xyz")), kNoError) << "overwriting takes no room";
  EXPECT_EQ(fault_.WriteAt(h, 5, Bytes("fghi")), kNoError) << "exactly the room left";
  EXPECT_EQ(fault_.WriteAt(h, 9, Bytes("j")), kDiskWriteError);
  EXPECT_EQ(fault_.Truncate(h, 2), kNoError);
  // Growing from 2 to 3 bytes needs one byte, but 2 + 4 have used up all 6, and the truncation
  // returned none.
  EXPECT_EQ(fault_.WriteAt(h, 2, Bytes("c")), kDiskWriteError) << "room is not given back";
  EXPECT_EQ(fault_.Close(h), kNoError);
  EXPECT_EQ(memory_.Contents("C:\\A.TXT"), "Ax");
  // The second growth is 4, added to the first 2. Refused calls, overwriting and shrinking leave
  // no entry.
  EXPECT_EQ(fault_.growth_totals(), (std::vector<uint64_t>{2, 6}));
  EXPECT_EQ(fault_.injected_failures(), 4);
}

TEST_F(FaultPlatformTest, FailedCloseOfAReplacementKeepsTheOldFile) {
  HostHandle h;
  ASSERT_EQ(fault_.Open("C:\\A.TXT", OpenMode::kReplace, &h), kNoError);
  ASSERT_EQ(fault_.WriteAt(h, 0, Bytes("new")), kNoError);
  // Planned late, but no Close has been made yet, so the next one is the first.
  fault_.FailCall("Close", 1, kDiskWriteError);
  EXPECT_EQ(fault_.Close(h), kDiskWriteError);
  EXPECT_EQ(memory_.Contents("C:\\A.TXT"), "abc");
  EXPECT_EQ(memory_.OpenHandles(), 0u) << "the inner handle is not leaked";
}

TEST_F(FaultPlatformTest, FailedCloseOfAnOpenFileStillClosesIt) {
  HostHandle h;
  // Append is not a replacing mode, so the failed close goes to the inner Close and not to
  // Abandon.
  ASSERT_EQ(fault_.Open("C:\\A.TXT", OpenMode::kAppend, &h), kNoError);
  ASSERT_EQ(fault_.WriteAt(h, 0, Bytes("d")), kNoError);
  fault_.FailCall("Close", 1, kDiskWriteError);
  EXPECT_EQ(fault_.Close(h), kDiskWriteError);
  EXPECT_EQ(memory_.OpenHandles(), 0u);
  EXPECT_EQ(memory_.Contents("C:\\A.TXT"), "abcd") << "what was written in place stays";
}

TEST_F(FaultPlatformTest, CrashHalfWayThroughAReplacementLosesNothing) {
  // Every step of writing a new copy, each one the point of the crash.
  for (int k = 1; k <= 4; ++k) {
    MemoryPlatform memory;
    memory.PutFile("C:\\AREAS.BBS", "old areas");
    FaultPlatform fault(memory);
    // The four operations are Open, two writes and Close, so k=1 to 4 covers each. Close is the
    // last and therefore fails for every k.
    fault.FailFrom(k, kDiskWriteError, FaultMode::kFromThenOn);
    HostHandle h = -1;
    fault.Open("C:\\AREAS.BBS", OpenMode::kReplace, &h);
    fault.WriteAt(h, 0, Bytes("new "));
    fault.WriteAt(h, 4, Bytes("areas"));
    // With k=1 the handle is still -1 and has no recorded mode, yet Close must return the injected
    // error.
    EXPECT_EQ(fault.Close(h), kDiskWriteError) << "k=" << k;
    EXPECT_EQ(memory.Contents("C:\\AREAS.BBS"), "old areas") << "k=" << k;
    EXPECT_EQ(memory.OpenHandles(), 0u) << "k=" << k;
  }
}

TEST_F(FaultPlatformTest, AbandonIsPassedOnUncounted) {
  HostHandle h;
  ASSERT_EQ(fault_.Open("C:\\A.TXT", OpenMode::kReplace, &h), kNoError);
  fault_.Abandon(h);
  // The one operation is the Open.
  EXPECT_EQ(fault_.operation_count(), 1);
  EXPECT_EQ(memory_.OpenHandles(), 0u);
  EXPECT_EQ(memory_.Contents("C:\\A.TXT"), "abc");
}

TEST_F(FaultPlatformTest, RejectsUnknownCallsAndCountsBelowOne) {
  // Names must match in full; a prefix of "WriteAt" is not enough.
  EXPECT_THROW(fault_.FailCall("Write", 1), std::invalid_argument);
  EXPECT_THROW(fault_.FailCall("WriteAt", 0), std::invalid_argument);
  EXPECT_THROW(fault_.FailFrom(0), std::invalid_argument);
}

TEST_F(FaultPlatformTest, ClearFaultsStopsFailing) {
  fault_.FailFrom(1, kDiskWriteError, FaultMode::kFromThenOn);
  EXPECT_EQ(RunIndependentSteps(), std::vector<int16_t>(5, kDiskWriteError));
  // The counter stands at 5 and goes on to 10, which the old plan would still match, so success
  // shows that the plan is gone. MakeDir succeeds because the failed run never reached the memory
  // platform.
  fault_.ClearFaults();
  EXPECT_EQ(RunIndependentSteps(), std::vector<int16_t>(5, kNoError));
}

}  // namespace
}  // namespace quorvane
