/*
 * Runs DirectoryExists on a drive held in memory and checks the code it returns, the name it
 * shortens and the current directory it puts back. The tests start in C:\BBS with no file error
 * waiting, since an earlier code would be returned in place of the directory's own.
 */
#include "run/directory.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

class DirectoryTest : public ::testing::Test {
 protected:
  DirectoryTest() : dos_(platform_), run_(dos_) {
    platform_.PutDir("C:\\BBS");
    platform_.PutDir("C:\\OUTBOUND");
    platform_.PutFile("C:\\BBS\\FILES.BBS", "x");
    dos_.ChangeDir("C:\\BBS");
    // Taking the code also clears it, so a failed setup shows here and not as a wrong result in a
    // test.
    EXPECT_EQ(dos_.TakeFileError(), kNoError);
  }

  // Members are built in the order declared: dos_ needs platform_, and run_ needs dos_.
  MemoryPlatform platform_;
  Dos dos_;
  RunContext run_;
};

TEST_F(DirectoryTest, ExistingDirectoriesGiveZeroAndLoseOneBackslash) {
  struct Case {
    const char* name;
    const char* stored;
  };
  // The root loses its backslash like any other name and is tried as "C:". The empty name is
  // replaced by the remembered directory, so it succeeds and stays empty.
  const Case cases[] = {
      {"C:\\OUTBOUND", "C:\\OUTBOUND"},
      {"C:\\OUTBOUND\\", "C:\\OUTBOUND"},
      {"c:\\outbound", "c:\\outbound"},
      {"C:\\", "C:"},
      {"C:", "C:"},
      {"\\OUTBOUND\\", "\\OUTBOUND"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(DirectoryExists(run_, &name), kNoError) << "name=\"" << c.name << "\"";
    EXPECT_EQ(name, c.stored) << "name=\"" << c.name << "\"";
    EXPECT_EQ(platform_.CurrentDir(), "C:\\BBS") << "name=\"" << c.name << "\"";
    EXPECT_EQ(run_.PendingIoError, kNoError);
    EXPECT_EQ(dos_.file_error(), kNoError) << "name=\"" << c.name << "\"";
  }
}

TEST_F(DirectoryTest, MissingDirectoryOrFileGivesNonZero) {
  // A file's path must fail just as a missing directory does, whether given in full or relative to
  // C:\BBS.
  const char* const names[] = {"C:\\NOWHERE", "C:\\NOWHERE\\",     "C:\\BBS\\FILES.BBS",
                               "FILES.BBS",   "C:\\OUTBOUND\\SUB", "Q:\\"};
  for (const char* n : names) {
    std::string name = n;
    EXPECT_NE(DirectoryExists(run_, &name), kNoError) << "name=\"" << n << "\"";
    EXPECT_EQ(platform_.CurrentDir(), "C:\\BBS") << "name=\"" << n << "\"";
    // The code was taken: nothing is left for the next caller.
    EXPECT_EQ(run_.PendingIoError, kNoError);
    EXPECT_EQ(dos_.file_error(), kNoError) << "name=\"" << n << "\"";
  }
}

// Two trailing backslashes become one. Whether that name can be entered is not judged here.
TEST_F(DirectoryTest, OnlyOneTrailingBackslashIsDropped) {
  std::string name = "C:\\OUTBOUND\\\\";
  DirectoryExists(run_, &name);
  EXPECT_EQ(name, "C:\\OUTBOUND\\");
  EXPECT_EQ(platform_.CurrentDir(), "C:\\BBS");
}

TEST_F(DirectoryTest, MissingDirectoryGivesPathNotFound) {
  std::string name = "C:\\NOWHERE";
  EXPECT_EQ(DirectoryExists(run_, &name), kPathNotFound);
}

// The missing directory alone would give kPathNotFound. DirectoryExists clears nothing before it
// starts, so a caller who wants the directory's own result has to take or drop earlier errors
// first.
TEST_F(DirectoryTest, EarlierPendingCodeIsTheOneReturned) {
  // TakeIoError hands over the earliest code since the last take.
  run_.PendingIoError = kFileNotFound;
  std::string name = "C:\\NOWHERE";
  EXPECT_EQ(DirectoryExists(run_, &name), kFileNotFound);
  EXPECT_EQ(run_.PendingIoError, kNoError);
}

}  // namespace
}  // namespace quorvane
