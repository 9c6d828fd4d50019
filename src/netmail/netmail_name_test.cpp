#include "netmail/netmail_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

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
      if (e.attributes & kAttrDirectory)
        platform_.PutDir(path);
      else
        platform_.PutFile(path, "x", 0, e.attributes);
    }
  }

  MemoryPlatform platform_;
  Dos dos_;
  RunContext run_;
};

TEST_F(NetmailNameTest, HighestNumberPlusOne) {
  struct Case {
    std::string what;
    std::vector<Entry> entries;
    std::string want;
  };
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
      {"hidden, read-only, system",
       {{"20.MSG", kAttrHidden}, {"4.MSG", kAttrReadOnly}, {"31.MSG", kAttrSystem}},
       "32.MSG"},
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

// The count carried from one message to the next gives what a new listing
// would: a message not written frees its number again, and a file of the next
// number that has come since, of any case or kind, is stepped over.
TEST_F(NetmailNameTest, CarriedCountSeesFilesThatCame) {
  struct Step {
    std::string what;
    std::string put;
    bool write;
    std::string want;
  };
  const Step steps[] = {
      {"first listing", "", true, "C:\\NET\\3.MSG"},
      {"after a written message", "", false, "C:\\NET\\4.MSG"},
      {"a number not written", "", true, "C:\\NET\\4.MSG"},
      {"the next number came in lower case", "5.msg", true, "C:\\NET\\6.MSG"},
      {"a directory of the next number", "7.MSG/", true, "C:\\NET\\8.MSG"},
      {"a file beyond the next number", "12.Msg", false, "C:\\NET\\9.MSG"},
  };
  Fill("C:\\NET", {{"1.MSG"}, {"2.msg"}});
  Fill("C:\\OTHER", {{"40.MSG"}});
  for (const Step& step : steps) {
    if (!step.put.empty() && step.put.back() == '/') {
      platform_.PutDir("C:\\NET\\" + step.put.substr(0, step.put.size() - 1));
    } else if (!step.put.empty()) {
      platform_.PutFile("C:\\NET\\" + step.put, "x");
    }
    std::string name = NextNetmailName(run_, "C:\\NET");
    EXPECT_EQ(name, step.want) << step.what;
    EXPECT_EQ(NextNetmailName(run_, "C:\\OTHER"), "C:\\OTHER\\41.MSG") << step.what;
    if (step.write) platform_.PutFile(name, "x");
  }
  // The last step's file came beyond the number given last; a fresh listing
  // (another run) sees it.
  RunContext fresh(dos_);
  EXPECT_EQ(NextNetmailName(fresh, "C:\\NET"), "C:\\NET\\13.MSG");
}

// A name that follows one of the same unit goes on from the count in memory:
// the first lists the folder, a message not written frees its number again.
TEST_F(NetmailNameTest, FollowingNameCarriesTheCount) {
  struct Step {
    std::string what;
    bool write;
    std::string want;
  };
  const Step steps[] = {
      {"no count yet: the listing", true, "C:\\NET\\8.MSG"},
      {"after a written message", false, "C:\\NET\\9.MSG"},
      {"a number not written", true, "C:\\NET\\9.MSG"},
      {"after a written message again", true, "C:\\NET\\10.MSG"},
  };
  Fill("C:\\NET", {{"1.MSG"}, {"7.msg"}});
  for (const Step& step : steps) {
    std::string name = FollowingNetmailName(run_, "C:\\NET");
    EXPECT_EQ(name, step.want) << step.what;
    EXPECT_EQ(run_.PendingIoError, kNoError) << step.what;
    if (step.write) platform_.PutFile(name, "x");
  }
  // Another run lists the folder again.
  RunContext fresh(dos_);
  EXPECT_EQ(NextNetmailName(fresh, "C:\\NET"), "C:\\NET\\11.MSG");
}

// What numbering n messages one after another asks the host: one listing,
// then a look at the number given last and, for a name that does not follow
// one of its unit, at the next number too.
TEST(NetmailNameCostTest, FollowingNamesAskOneLookEach) {
  struct Case {
    std::string what;
    std::string (*name)(RunContext&, std::string_view);
    int looks_per_name;
  };
  const Case cases[] = {{"next", NextNetmailName, 2}, {"following", FollowingNetmailName, 1}};
  constexpr int kNames = 200;
  for (const Case& c : cases) {
    MemoryPlatform memory;
    memory.PutFile("C:\\NET\\5.MSG", "x");
    FaultPlatform counted(memory);
    Dos dos(counted);
    RunContext run(dos);
    for (int i = 0; i < kNames; ++i) {
      std::string name = c.name(run, "C:\\NET");
      ASSERT_EQ(name, "C:\\NET\\" + std::to_string(6 + i) + ".MSG") << c.what;
      memory.PutFile(name, "x");
    }
    EXPECT_EQ(counted.call_count("FindFiles"), 1) << c.what;
    EXPECT_EQ(counted.call_count("GetFileTime"), c.looks_per_name * (kNames - 1)) << c.what;
  }
}

// A search that fails after the first listing is reported as the first
// listing's failure would be: the folder is listed again.
TEST(NetmailNameFaultTest, FailedSearchOfACarriedCountListsAgain) {
  for (int16_t code : {kAccessDenied, kPathNotFound}) {
    MemoryPlatform memory;
    memory.PutFile("C:\\NET\\5.MSG", "x");
    FaultPlatform faults(memory);
    faults.FailCall("FindFiles", 2, code, FaultMode::kFromThenOn);
    faults.FailCall("GetFileTime", 1, code, FaultMode::kFromThenOn);
    Dos dos(faults);
    RunContext run(dos);
    EXPECT_EQ(NextNetmailName(run, "C:\\NET"), "C:\\NET\\6.MSG");
    EXPECT_EQ(run.PendingIoError, 0);
    // What a failed first listing gives: the lowest number, and the code.
    EXPECT_EQ(NextNetmailName(run, "C:\\NET"), "C:\\NET\\2.MSG") << "code " << code;
    EXPECT_EQ(run.PendingIoError, code);
  }
}

TEST(NetmailNameFaultTest, SearchFailuresOtherThanNoFilesAreKept) {
  struct Case {
    int16_t code;
    int16_t pending;
  };
  const Case cases[] = {
      {kFileNotFound, 0}, {18, 0}, {kAccessDenied, kAccessDenied}, {kInvalidDrive, kInvalidDrive}};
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
