#include "netmail/netmail_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_context.h"
#include "platform/dos.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"

namespace quorvane {
namespace {

struct Entry {
  std::string name;
  uint8_t attributes = kAttrArchive;  // kAttrDirectory makes a directory
};

class NetmailNameTest : public ::testing::Test {
 protected:
  NetmailNameTest() : dos_(platform_), run_(dos_) {}

  void Fill(const std::string& folder, const std::vector<Entry>& entries) {
    platform_.PutDir(folder);
    for (const Entry& e : entries) {
      const std::string path = folder + "\\" + e.name;
      if (e.attributes & kAttrDirectory) platform_.PutDir(path);
      else platform_.PutFile(path, "x", 0, e.attributes);
    }
  }

  MemoryPlatform platform_;
  Dos dos_;
  RunContext run_;
};

TEST_F(NetmailNameTest, HighestNumberPlusOne) {
  struct Case { std::string what; std::vector<Entry> entries; std::string want; };
  const Case cases[] = {
      {"the usual folder", {{"1.MSG"}, {"7.MSG"}, {"12.msg"}, {"README.MSG"}}, "13.MSG"},
      // 1 is a Linux tosser's high-water mark: numbering starts at 2.
      {"no message files", {{"AREAS.BBS"}, {"7.PKT"}}, "2.MSG"},
      {"empty folder", {}, "2.MSG"},
      {"only the high-water mark", {{"1.MSG"}}, "2.MSG"},
      {"only 0", {{"0.MSG"}}, "2.MSG"},
      {"just above the mark", {{"2.MSG"}}, "3.MSG"},
      {"names that are no number", {{"0.MSG"}, {"5A.MSG"}, {"X7.MSG"}, {"-3.MSG"}}, "2.MSG"},
      {"leading zeros", {{"007.MSG"}}, "8.MSG"},
      {"mixed case", {{"3.Msg"}, {"2.mSG"}}, "4.MSG"},
      {"hidden, read-only, system", {{"20.MSG", kAttrHidden}, {"4.MSG", kAttrReadOnly},
                                     {"31.MSG", kAttrSystem}}, "32.MSG"},
      {"a directory", {{"40.MSG", kAttrDirectory}, {"2.MSG"}}, "41.MSG"},
      {"eight digits", {{"99999999.MSG"}}, "100000000.MSG"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = "C:\\NET" + std::to_string(++n);
    Fill(folder, c.entries);
    for (const std::string& given : {folder, folder + "\\"}) {
      EXPECT_EQ(NextNetmailName(run_, given), folder + "\\" + c.want)
          << c.what << ", folder " << given;
      EXPECT_EQ(run_.PendingIoError, kNoError) << c.what << ", folder " << given;
    }
  }
}

TEST_F(NetmailNameTest, EmptyFolderMeansTheCurrentDirectory) {
  Fill("C:\\BBS", {{"4.MSG"}});
  dos_.ChangeDir("C:\\BBS");
  ASSERT_EQ(dos_.TakeFileError(), kNoError);
  EXPECT_EQ(NextNetmailName(run_, ""), "5.MSG");
}

TEST_F(NetmailNameTest, NameIsNotReserved) {
  Fill("C:\\NET", {{"1.MSG"}});
  EXPECT_EQ(NextNetmailName(run_, "C:\\NET"), "C:\\NET\\2.MSG");
  EXPECT_EQ(NextNetmailName(run_, "C:\\NET"), "C:\\NET\\2.MSG");
}

TEST_F(NetmailNameTest, MissingFolderGivesTwoAndCode3) {
  EXPECT_EQ(NextNetmailName(run_, "C:\\NONE"), "C:\\NONE\\2.MSG");
  EXPECT_EQ(run_.PendingIoError, kPathNotFound);
  EXPECT_EQ(TakeIoError(run_), kPathNotFound);

  // An earlier code stays: only the first failure is kept.
  run_.PendingIoError = kAccessDenied;
  EXPECT_EQ(NextNetmailName(run_, "C:\\NONE\\"), "C:\\NONE\\2.MSG");
  EXPECT_EQ(run_.PendingIoError, kAccessDenied);
}

TEST(NetmailNameFaultTest, SearchFailuresOtherThanNoFilesAreKept) {
  struct Case { int16_t code; int16_t pending; };
  const Case cases[] = {{kFileNotFound, 0}, {18, 0}, {kAccessDenied, kAccessDenied},
                        {kInvalidDrive, kInvalidDrive}};
  for (const Case& c : cases) {
    MemoryPlatform memory;
    memory.PutFile("C:\\NET\\5.MSG", "x");
    FaultPlatform faults(memory);
    faults.FailCall("FindFiles", 1, c.code);
    Dos dos(faults);
    RunContext run(dos);
    EXPECT_EQ(NextNetmailName(run, "C:\\NET"), "C:\\NET\\2.MSG") << "code " << c.code;
    EXPECT_EQ(run.PendingIoError, c.pending) << "code " << c.code;
  }
}

}  // namespace
}  // namespace quorvane
