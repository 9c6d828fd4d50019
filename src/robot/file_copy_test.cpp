/*
 * Runs CopyFile on an in-memory drive and checks the target's bytes and time, the untouched source
 * and that no handle stays open. The failure test builds a drive, a fault layer and a run context
 * for each case, so no fault or changed file carries over. A fault is given as a platform call and
 * its count, which ties the cases to the order of calls in CopyFile.
 */
#include "robot/file_copy.h"

#include <gtest/gtest.h>

#include "robot/testing/robot_fixture.h"

namespace quorvane {
namespace {

using testing_robot::RobotTest;

class FileCopyTest : public RobotTest {
 protected:
  // 25,000 bytes: two full blocks of the buffer and a part of a third.
  static std::string Contents() {
    std::string text;
    // The 23-letter cycle does not divide the block size: the blocks start with A, S and N, so a
    // repeated or swapped block shows.
    for (int i = 0; i < 25000; ++i) text.push_back(static_cast<char>('A' + i % 23));
    return text;
  }
};

TEST_F(FileCopyTest, CopiesEveryBlockAndTheSourceTime) {
  memory.PutFile("C:\\IN\\BIG.ZIP", Contents(), At(1989, 11, 30, 8, 15, 42));
  memory.PutFile("C:\\FWD\\BIG.ZIP", "older copy");
  EXPECT_EQ(CopyFile(run, "C:\\IN\\BIG.ZIP", "C:\\FWD\\BIG.ZIP"), CopyOk);
  EXPECT_EQ(memory.Contents("C:\\FWD\\BIG.ZIP"), Contents());
  uint32_t time = 0;
  ASSERT_EQ(memory.GetFileTime("C:\\FWD\\BIG.ZIP", &time), kNoError);
  EXPECT_EQ(time, At(1989, 11, 30, 8, 15, 42));
  EXPECT_EQ(memory.Contents("C:\\IN\\BIG.ZIP"), Contents());  // a copy, not a move
  EXPECT_EQ(faults.call_count("ReadAt"), 4);                  // three blocks and the end
  EXPECT_EQ(memory.OpenHandles(), 0u);
}

TEST_F(FileCopyTest, EmptyFileGivesEmptyCopy) {
  memory.PutFile("C:\\IN\\EMPTY.ZIP", "");
  // The first read returns no bytes, so nothing is written; opening and closing the target alone
  // must create it.
  EXPECT_EQ(CopyFile(run, "C:\\IN\\EMPTY.ZIP", "C:\\FWD\\EMPTY.ZIP"), CopyOk);
  EXPECT_TRUE(memory.Exists("C:\\FWD\\EMPTY.ZIP"));
  EXPECT_EQ(memory.Contents("C:\\FWD\\EMPTY.ZIP"), "");
}

// A failed copy leaves the old target whole (or none) and the source alone.
TEST_F(FileCopyTest, FailuresLeaveNoPartialTarget) {
  struct Case {
    const char* name;
    const char* call;
    int nth;
    CopyStatus status;
  };
  // CopyFile opens the source first and also closes it first, so the second Open and the second
  // Close are the target's. The third write is the last 5,000 bytes, at offset 20,000.
  const Case cases[] = {
      {"source not opened", "Open", 1, SourceNotOpened},
      {"target not created", "Open", 2, TargetNotCreated},
      {"first read", "ReadAt", 1, ReadFailed},
      {"second read", "ReadAt", 2, ReadFailed},
      {"first write", "WriteAt", 1, WriteFailed},
      {"third write", "WriteAt", 3, WriteFailed},
      {"closing the target", "Close", 2, WriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform drive;
    drive.PutFile("C:\\IN\\BIG.ZIP", Contents());
    drive.PutFile("C:\\FWD\\BIG.ZIP", "older copy");
    FaultPlatform failing(drive);
    Dos failing_dos(failing);
    RunContext failing_run(failing_dos);
    failing.FailCall(c.call, c.nth, kAccessDenied);
    EXPECT_EQ(CopyFile(failing_run, "C:\\IN\\BIG.ZIP", "C:\\FWD\\BIG.ZIP"), c.status);
    EXPECT_EQ(drive.Contents("C:\\FWD\\BIG.ZIP"), "older copy");
    EXPECT_EQ(drive.Contents("C:\\IN\\BIG.ZIP"), Contents());
    EXPECT_EQ(drive.OpenHandles(), 0u);
    // CopyFile calls the platform directly, so its failures must not appear as a Dos file error.
    EXPECT_EQ(failing_dos.file_error(), kNoError);
    // Just the source and the old target; a third file would be an abandoned replacement.
    EXPECT_EQ(drive.Files().size(), 2u);
  }
}

TEST_F(FileCopyTest, MissingTargetDirectoryIsTargetNotCreated) {
  memory.PutFile("C:\\IN\\A.ZIP", "a");
  EXPECT_EQ(CopyFile(run, "C:\\IN\\A.ZIP", "C:\\NOWHERE\\A.ZIP"), TargetNotCreated);
  EXPECT_EQ(CopyFile(run, "C:\\IN\\NONE.ZIP", "C:\\FWD\\NONE.ZIP"), SourceNotOpened);
  EXPECT_EQ(memory.OpenHandles(), 0u);
}

}  // namespace
}  // namespace quorvane
