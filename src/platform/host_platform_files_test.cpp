// File handles, replacing, erasing and renaming on the host platform.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/dos_names.h"
#include "platform/fault_platform.h"
#include "platform/host_platform.h"
#include "platform/testing/host_platform_fixture.h"

namespace quorvane {
namespace {

using testing_platform::HostPlatformTest;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

const char* ModeName(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return "read";
    case OpenMode::kReadWrite:
      return "read-write";
    case OpenMode::kAppend:
      return "append";
    case OpenMode::kReplace:
      return "replace";
    case OpenMode::kScratch:
      return "scratch";
    case OpenMode::kReplaceAsNamed:
      return "replace as named";
  }
  return "?";
}

TEST_F(HostPlatformTest, OpenFailuresGiveDosCodes) {
  Put("bbs/RO.DAT", "ro", 0444);
  auto platform = Make();
  struct Case {
    OpenMode mode;
    const char* dos;
    int16_t code;
  };
  const Case cases[] = {
      {OpenMode::kRead, "C:\\NONE.DAT", kFileNotFound},
      {OpenMode::kReadWrite, "C:\\NONE.DAT", kFileNotFound},
      {OpenMode::kAppend, "C:\\NONE.DAT", kFileNotFound},
      {OpenMode::kRead, "C:\\NODIR\\X.DAT", kPathNotFound},
      {OpenMode::kAppend, "C:\\NODIR\\X.DAT", kPathNotFound},
      {OpenMode::kReplace, "C:\\NODIR\\X.DAT", kPathNotFound},
      {OpenMode::kRead, "E:\\X.DAT", kPathNotFound},
      {OpenMode::kRead, "C:\\SUB", kAccessDenied},
      {OpenMode::kAppend, "C:\\SUB", kAccessDenied},
      {OpenMode::kReplace, "C:\\SUB", kAccessDenied},
      {OpenMode::kReplace, "C:\\", kAccessDenied},
      {OpenMode::kReadWrite, "C:\\RO.DAT", kAccessDenied},  // read-only, also for root
      {OpenMode::kAppend, "C:\\ro.dat", kAccessDenied},
      {OpenMode::kReplace, "C:\\RO.DAT", kAccessDenied},
      {OpenMode::kScratch, "C:\\RO.DAT", kAccessDenied},
      {OpenMode::kScratch, "C:\\SUB", kAccessDenied},
      {OpenMode::kScratch, "C:\\NODIR\\X.DAT", kPathNotFound},
      {OpenMode::kRead, "C:\\RO.DAT", kNoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ModeName(c.mode)) + " " + c.dos);
    // The look that stands in for a replacement the journal makes later
    // gives the code the replacement would.
    if (c.mode == OpenMode::kReplace) {
      bool exists = false;
      EXPECT_EQ(platform->CanReplace(c.dos, c.mode, &exists), c.code);
    }
    HostHandle handle = 12345;
    EXPECT_EQ(platform->Open(c.dos, c.mode, &handle), c.code);
    if (c.code == kNoError) {
      EXPECT_EQ(platform->Close(handle), kNoError);
    } else {
      EXPECT_EQ(handle, -1);
    }
  }
  bool exists = true;
  EXPECT_EQ(platform->CanReplace("C:\\NEW.DAT", OpenMode::kReplace, &exists), kNoError);
  EXPECT_FALSE(exists);
  // A NUL would end the host's name early: "2" made for "2<NUL>X.MSG".
  HostHandle handle = 12345;
  EXPECT_EQ(platform->Open(std::string("C:\\2\0X.MSG", 10), OpenMode::kReplace, &handle),
            kPathNotFound);
  EXPECT_EQ(Listing("bbs"), (std::vector<std::string>{"RO.DAT", "sub"}));  // no temporaries
}

TEST_F(HostPlatformTest, AScratchFileIsMadeInPlaceAndEmptiedWhenOpenedAgain) {
  Put("bbs/Old.TMP", "old contents");
  auto platform = Make();
  HostHandle handle;
  ASSERT_EQ(platform->Open("C:\\NEW.TMP", OpenMode::kScratch, &handle), kNoError);
  // There at once, under its own name: no temporary that a rename would replace.
  EXPECT_EQ(Listing("bbs"), (std::vector<std::string>{"NEW.TMP", "Old.TMP", "sub"}));
  EXPECT_EQ(platform->WriteAt(handle, 0, Bytes("text")), kNoError);
  EXPECT_EQ(platform->Close(handle), kNoError);
  EXPECT_EQ(Contents("bbs/NEW.TMP"), "text");
  ASSERT_EQ(platform->Open("C:\\OLD.TMP", OpenMode::kScratch, &handle), kNoError);
  uint64_t size = 99;
  EXPECT_EQ(platform->FileSize(handle, &size), kNoError);
  EXPECT_EQ(size, 0u);
  platform->Abandon(handle);
  EXPECT_EQ(Listing("bbs"), (std::vector<std::string>{"NEW.TMP", "Old.TMP", "sub"}));
}

TEST_F(HostPlatformTest, PermissionDeniedByTheHost) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open any file";
  Put("bbs/SECRET", "s", 0200);
  HostHandle handle;
  EXPECT_EQ(Make()->Open("C:\\SECRET", OpenMode::kRead, &handle), kAccessDenied);
}

TEST_F(HostPlatformTest, HandlesReadAndWriteByPosition) {
  Put("bbs/DATA", "abc");
  auto platform = Make();
  HostHandle handle;
  ASSERT_EQ(platform->Open("C:\\data", OpenMode::kReadWrite, &handle), kNoError);
  uint64_t size = 0;
  EXPECT_EQ(platform->FileSize(handle, &size), kNoError);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(platform->WriteAt(handle, size, Bytes("de")), kNoError);
  EXPECT_EQ(platform->WriteAt(handle, 1, Bytes("X")), kNoError);  // in place, not appended
  uint8_t buffer[10];
  size_t got = 99;
  EXPECT_EQ(platform->ReadAt(handle, 1, buffer, &got), kNoError);  // short read, no error
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "Xcde");
  EXPECT_EQ(platform->ReadAt(handle, 50, buffer, &got), kNoError);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(platform->Truncate(handle, 2), kNoError);
  EXPECT_EQ(platform->Close(handle), kNoError);
  EXPECT_EQ(Contents("bbs/DATA"), "aX");

  ASSERT_EQ(platform->Open("C:\\DATA", OpenMode::kRead, &handle), kNoError);
  EXPECT_EQ(platform->WriteAt(handle, 0, Bytes("no")), kAccessDenied);
  EXPECT_EQ(platform->Truncate(handle, 0), kAccessDenied);
  EXPECT_EQ(platform->Close(handle), kNoError);
  EXPECT_EQ(Contents("bbs/DATA"), "aX");

  // An appending handle writes at the end as it stands, past what another
  // program added meanwhile, wherever the write was meant to go.
  ASSERT_EQ(platform->Open("C:\\DATA", OpenMode::kAppend, &handle), kNoError);
  EXPECT_EQ(platform->Truncate(handle, 1), kNoError);  // as the text layer cuts an end mark off
  {
    const int other = open(Host("bbs/DATA").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    EXPECT_EQ(write(other, "zz", 2), 2);
    close(other);
  }
  EXPECT_EQ(platform->WriteAt(handle, 1, Bytes("de")), kNoError);
  EXPECT_EQ(platform->Close(handle), kNoError);
  EXPECT_EQ(Contents("bbs/DATA"), "azzde");

  // Closed, never opened, or not a handle at all.
  for (HostHandle bad : {handle, HostHandle{-1}, HostHandle{0}, HostHandle{4321}}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(platform->ReadAt(bad, 0, buffer, &got), kInvalidHandle);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(platform->WriteAt(bad, 0, Bytes("x")), kInvalidHandle);
    EXPECT_EQ(platform->FileSize(bad, &size), kInvalidHandle);
    EXPECT_EQ(platform->Truncate(bad, 0), kInvalidHandle);
    EXPECT_EQ(platform->Close(bad), kInvalidHandle);
    platform->Abandon(bad);
  }
}

TEST_F(HostPlatformTest, ReplaceTakesEffectOnlyWhenClosed) {
  for (bool close : {true, false}) {
    SCOPED_TRACE(close ? "closed" : "abandoned");
    Put("bbs/Areas.Bbs", "old", 0640);
    auto platform = Make();
    HostHandle handle;
    ASSERT_EQ(platform->Open("C:\\AREAS.BBS", OpenMode::kReplace, &handle), kNoError);
    EXPECT_EQ(platform->WriteAt(handle, 0, Bytes("new contents")), kNoError);
    uint8_t buffer[3];
    size_t got = 0;
    EXPECT_EQ(platform->ReadAt(handle, 4, buffer, &got), kNoError);  // reads back what it wrote
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "con");
    EXPECT_EQ(Contents("bbs/Areas.Bbs"), "old");
    EXPECT_EQ(Listing("bbs").size(), 3u);  // the file, sub and the temporary
    if (close) {
      EXPECT_EQ(platform->Close(handle), kNoError);
    } else {
      platform->Abandon(handle);
    }
    EXPECT_EQ(Contents("bbs/Areas.Bbs"), close ? "new contents" : "old");
    EXPECT_EQ(Mode("bbs/Areas.Bbs"), 0640u);
    EXPECT_EQ(Listing("bbs"), (std::vector<std::string>{"Areas.Bbs", "sub"}));
  }
}

TEST_F(HostPlatformTest, ReplaceOfANewFileUsesTheUmask) {
  const mode_t mask = umask(027);
  auto platform = Make();
  EXPECT_EQ(WriteFile(*platform, "C:\\NEW.DAT", "n"), kNoError);
  umask(mask);
  EXPECT_EQ(Mode("bbs/NEW.DAT"), 0640u);
  // And it is found at once, in a directory already indexed.
  std::vector<DirEntry> entries;
  EXPECT_EQ(platform->FindFiles("C:\\*.DAT", 0, &entries), kNoError);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "NEW.DAT");
}

// However the new file gets its name: linked from its descriptor, copied
// where the host will not link it, or renamed from a temporary name.
TEST_F(HostPlatformTest, ANewFileNeverReplacesOneMadeMeanwhile) {
  struct Way {
    const char* name;
    std::string links_through;
  };
  for (const Way& way :
       {Way{"linked", "/proc/self/fd"}, Way{"copied", Host("other")}, Way{"renamed", ""}}) {
    SCOPED_TRACE(way.name);
    auto platform = Make();
    platform->LinkNewFilesThrough(way.links_through);
    HostHandle handle;
    ASSERT_EQ(platform->Open("C:\\SUB\\5.MSG", OpenMode::kReplace, &handle), kNoError);
    ASSERT_EQ(platform->WriteAt(handle, 0, Bytes("ours")), kNoError);
    Put("bbs/sub/5.MSG", "the tosser's");
    EXPECT_EQ(platform->Close(handle), kAccessDenied);
    EXPECT_EQ(Contents("bbs/sub/5.MSG"), "the tosser's");
    EXPECT_EQ(Listing("bbs/sub"), std::vector<std::string>{"5.MSG"}) << "no temporary left";
    ASSERT_EQ(unlink(Host("bbs/sub/5.MSG").c_str()), 0);
  }
}

// The journal opens a unit's new file at its commit only if its name is
// still free: one look, and a file another program made there meanwhile,
// which the folder's index has not seen yet, stays as it is.
TEST_F(HostPlatformTest, ANewFileOpensOnlyWhereNoFileStands) {
  auto platform = Make();
  Put("bbs/sub/3.MSG", "the tosser's");  // after the folder was read
  Put("bbs/sub/4.msg", "another case");
  struct Case {
    const char* dos;
    OpenMode mode;
    int16_t code;
    const char* made;  // the host name the file takes, when it opens
  };
  const Case cases[] = {
      {"C:\\SUB\\2.MSG", OpenMode::kReplace, kNoError, "bbs/sub/2.MSG"},
      {"C:\\SUB\\New.Dat", OpenMode::kReplaceAsNamed, kNoError, "bbs/sub/New.Dat"},
      {"C:\\SUB\\3.MSG", OpenMode::kReplace, kAccessDenied, nullptr},
      {"C:\\SUB\\4.MSG", OpenMode::kReplace, kAccessDenied, nullptr},  // any case
      {"C:\\SUB", OpenMode::kReplace, kAccessDenied, nullptr},
      {"C:\\", OpenMode::kReplace, kAccessDenied, nullptr},
      {"C:\\NODIR\\2.MSG", OpenMode::kReplace, kPathNotFound, nullptr},
      {"C:\\SUB\\5.MSG", OpenMode::kReadWrite, kAccessDenied, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    HostHandle handle = 12345;
    ASSERT_EQ(platform->OpenNew(c.dos, c.mode, &handle), c.code);
    if (c.made == nullptr) {
      EXPECT_EQ(handle, -1);
      continue;
    }
    ASSERT_EQ(platform->WriteAt(handle, 0, Bytes("ours")), kNoError);
    ASSERT_EQ(platform->Close(handle), kNoError);
    EXPECT_EQ(Contents(c.made), "ours");
  }
  EXPECT_EQ(Contents("bbs/sub/3.MSG"), "the tosser's");
  EXPECT_EQ(Contents("bbs/sub/4.msg"), "another case");
  EXPECT_EQ(Listing("bbs/sub"), (std::vector<std::string>{"2.MSG", "3.MSG", "4.msg", "New.Dat"}));
}

// The same in a unit, on the host: a tosser's netmail of the number a reply
// took, made between the reply's writing and the commit, stays, and the
// unit is taken back whole; without it the reply takes its name. The name
// is the reply's own spelling, as either case setting makes it.
TEST_F(HostPlatformTest, AUnitLeavesANetmailATosserMadeAtItsName) {
  struct Case {
    NewFileCase new_case;
    const char* name;  // the reply's host name, and the tosser's
    bool tosser;
  };
  const Case cases[] = {
      {NewFileCase::kLower, "2.msg", false},
      {NewFileCase::kLower, "2.msg", true},
      {NewFileCase::kAsGiven, "2.MSG", false},
      {NewFileCase::kAsGiven, "2.MSG", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.tosser ? ", a tosser's netmail meanwhile" : ""));
    const std::string host = std::string("bbs/sub/") + c.name;
    Put("bbs/DATA.BIN", "0123456789");
    auto platform = Make(c.new_case);
    ASSERT_EQ(platform->ChangeDir("C:\\"), kNoError);  // where the journal is kept
    Dos dos(*platform);
    dos.BeginUnit("reply");
    RecordFile data;
    dos.OpenRecords(data, "C:\\DATA.BIN", 1, OpenMode::kReadWrite);
    dos.WriteBlock(data, Bytes("ZZ"));
    dos.Close(data);
    TextFile reply;
    dos.CreateText(reply, "C:\\SUB\\2.MSG");
    dos.WriteLine(reply, "ours");
    dos.Close(reply);
    if (c.tosser) Put(host, "the tosser's");
    std::string failed;
    int16_t code = kNoError;
    EXPECT_EQ(dos.CommitUnit(&failed, &code), !c.tosser);
    dos.FinishUnits();
    EXPECT_EQ(code, c.tosser ? kAccessDenied : kNoError);
    EXPECT_EQ(failed, c.tosser ? "C:\\SUB\\2.MSG" : "");
    EXPECT_EQ(Contents("bbs/DATA.BIN"), c.tosser ? "0123456789" : "ZZ23456789");
    EXPECT_EQ(Listing("bbs/sub"), std::vector<std::string>{c.name});
    EXPECT_EQ(Contents(host), c.tosser ? "the tosser's" : "ours\r\n");
    for (const std::string& name : Listing("bbs")) {
      EXPECT_FALSE(UpperAscii(name) == "QUORVANE.JNL" || name.starts_with(".quorvane-"))
          << name << " is left";
    }
    ASSERT_EQ(unlink(Host(host).c_str()), 0);
  }
}

// A unit that replaces the sysop's AREAS.BBS, stopped at each of its steps:
// the next run finds the file under its own name, with the old text or the
// new, never renamed to the spelling the case setting gives new files.
TEST_F(HostPlatformTest, AFilePutBackKeepsItsName) {
  auto unit = [](Platform& platform) {
    Dos dos(platform);
    dos.BeginUnit("areas");
    TextFile areas;
    dos.CreateText(areas, "C:\\AREAS.BBS");
    dos.WriteLine(areas, "1 NEW 2/9");
    dos.Close(areas);
    std::string failed;
    int16_t code = kNoError;
    dos.CommitUnit(&failed, &code);
    dos.FinishUnits();
  };
  for (const char* own : {"AREAS.BBS", "Areas.Bbs"}) {
    const std::string host = std::string("bbs/") + own;
    int put_back = 0;
    for (int k = 1;; ++k) {
      SCOPED_TRACE(std::string(own) + ", stopped at step " + std::to_string(k));
      Put(host, "1 OLD 2/9\r\n");
      auto platform = Make(NewFileCase::kLower);
      ASSERT_EQ(platform->ChangeDir("C:\\"), kNoError);
      FaultPlatform crashing(*platform);
      crashing.CrashAt(k);
      bool crashed = false;
      try {
        unit(crashing);
      } catch (const SimulatedCrash&) {
        crashed = true;
      }
      platform.reset();
      auto again = Make(NewFileCase::kLower);
      ASSERT_EQ(again->ChangeDir("C:\\"), kNoError);
      Dos dos(*again);
      if (dos.RecoverUnit().result == RecoveryResult::kRolledBack) ++put_back;
      std::vector<std::string> areas;
      for (const std::string& name : Listing("bbs")) {
        if (UpperAscii(name) == "AREAS.BBS") areas.push_back(name);
      }
      EXPECT_EQ(areas, std::vector<std::string>{own});
      const std::string text = Contents(host);
      EXPECT_TRUE(text == "1 OLD 2/9\r\n" || text == "1 NEW 2/9\r\n") << text;
      for (const std::string& name : Listing("bbs")) {
        ASSERT_FALSE(name.ends_with(".bak") || name.ends_with(".BAK")) << name << " is left";
      }
      if (!crashed) break;
    }
    EXPECT_GT(put_back, 0) << "some stops came after the old file went aside";
    ASSERT_EQ(unlink(Host(host).c_str()), 0);
  }
}

// A folder with thousands of new netmails pays for every name made and
// removed in it: a new file is made without one and named when closed.
TEST_F(HostPlatformTest, ANewFileHasNoNameUntilClosed) {
  const int probe = open(Host("bbs/sub").c_str(), O_TMPFILE | O_RDWR, 0600);
  if (probe < 0) GTEST_SKIP() << "no O_TMPFILE on this file system: a temporary name is used";
  close(probe);
  for (bool close : {true, false}) {
    SCOPED_TRACE(close ? "closed" : "abandoned");
    auto platform = Make();
    HostHandle handle;
    ASSERT_EQ(platform->Open("C:\\SUB\\7.MSG", OpenMode::kReplace, &handle), kNoError);
    ASSERT_EQ(platform->WriteAt(handle, 0, Bytes("notice")), kNoError);
    EXPECT_TRUE(Listing("bbs/sub").empty()) << "no temporary name while it is written";
    if (close) {
      EXPECT_EQ(platform->Close(handle), kNoError);
    } else {
      platform->Abandon(handle);
    }
    EXPECT_EQ(Listing("bbs/sub"),
              close ? std::vector<std::string>{"7.MSG"} : std::vector<std::string>{});
    if (close) {
      EXPECT_EQ(Contents("bbs/sub/7.MSG"), "notice");
    }
    std::vector<DirEntry> entries;
    EXPECT_EQ(platform->FindFiles("C:\\SUB\\*.MSG", 0, &entries), close ? kNoError : kNoMoreFiles);
    EXPECT_EQ(entries.size(), close ? 1u : 0u) << "the folder's index knows it at once";
    if (close) {
      ASSERT_EQ(unlink(Host("bbs/sub/7.MSG").c_str()), 0);
    }
  }
}

// Where the host will not link a descriptor to a name (a /proc of another
// kind), the new file's bytes take a temporary name and are renamed, and so
// do the next new files from the start.
TEST_F(HostPlatformTest, ANewFileTheHostWillNotLinkIsCopiedToItsName) {
  const mode_t mask = umask(027);
  auto platform = Make();
  umask(mask);
  platform->LinkNewFilesThrough(Host("other"));  // holds no descriptors
  for (const char* name : {"7.MSG", "8.MSG"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WriteFile(*platform, std::string("C:\\SUB\\") + name, "notice"), kNoError);
    EXPECT_EQ(Contents(std::string("bbs/sub/") + name), "notice");
    EXPECT_EQ(Mode(std::string("bbs/sub/") + name), 0640u);
  }
  EXPECT_EQ(Listing("bbs/sub"), (std::vector<std::string>{"7.MSG", "8.MSG"}))
      << "no temporary left";
}

// Only a host that refuses to link at all starts the copying: another failed
// link (here one through a path that is no folder; a full or read-only
// folder fails the same way) is the new file's failure and leaves nothing,
// and the next new file is still linked, not copied.
TEST_F(HostPlatformTest, AFailedLinkThatIsNoRefusalIsTheFailure) {
  Put("other/plain", "not a folder");
  auto platform = Make();
  platform->LinkNewFilesThrough(Host("other/plain"));
  EXPECT_EQ(WriteFile(*platform, "C:\\SUB\\7.MSG", "notice"), kPathNotFound);
  EXPECT_EQ(Listing("bbs/sub"), std::vector<std::string>{}) << "no file, no temporary";
  // Not turned off by the failure: copied, the next file would be made.
  EXPECT_EQ(WriteFile(*platform, "C:\\SUB\\8.MSG", "notice"), kPathNotFound);
  EXPECT_EQ(Listing("bbs/sub"), std::vector<std::string>{});
}

TEST_F(HostPlatformTest, OneRunAtATimeHoldsTheDirectory) {
  auto first = Make();
  auto second = Make();
  ASSERT_EQ(first->LockRunDir(false), kNoError);
  EXPECT_EQ(first->LockRunDir(false), kNoError) << "held already";
  EXPECT_EQ(second->LockRunDir(false), kAccessDenied);
  first.reset();  // the run ends, however it ends: the kernel drops the lock
  EXPECT_EQ(second->LockRunDir(false), kNoError);
}

TEST_F(HostPlatformTest, DestroyingThePlatformAbandonsOpenFiles) {
  Put("bbs/KEEP", "old");
  {
    auto platform = Make();
    HostHandle handle;
    ASSERT_EQ(platform->Open("C:\\KEEP", OpenMode::kReplace, &handle), kNoError);
    ASSERT_EQ(platform->WriteAt(handle, 0, Bytes("half")), kNoError);
  }
  EXPECT_EQ(Contents("bbs/KEEP"), "old");
  EXPECT_EQ(Listing("bbs"), (std::vector<std::string>{"KEEP", "sub"}));
}

TEST_F(HostPlatformTest, Erase) {
  Put("bbs/Gone.txt", "");
  Put("bbs/RO.TXT", "", 0444);
  auto platform = Make();
  std::vector<DirEntry> entries;
  ASSERT_EQ(platform->FindFiles("C:\\*.TXT", 0, &entries), kNoError);  // index the directory
  const struct {
    const char* dos;
    int16_t code;
  } cases[] = {{"C:\\GONE.TXT", kNoError},      {"C:\\gone.txt", kFileNotFound},
               {"C:\\NODIR\\X", kPathNotFound}, {"C:\\SUB", kAccessDenied},
               {"C:\\RO.TXT", kAccessDenied},   {"E:\\X", kPathNotFound}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(platform->Erase(c.dos), c.code);
  }
  EXPECT_EQ(Listing("bbs"), (std::vector<std::string>{"RO.TXT", "sub"}));
  EXPECT_EQ(platform->FindFiles("C:\\G*.*", kAttrAnyFile, &entries), 18);
  HostHandle handle;
  EXPECT_EQ(platform->Open("C:\\Gone.txt", OpenMode::kRead, &handle), kFileNotFound);
}

TEST_F(HostPlatformTest, RenameKeepsDosRules) {
  Put("bbs/CONFIG.BBS", "cfg");
  Put("bbs/sub/File.txt", "file");
  auto platform = Make(NewFileCase::kLower);
  struct Case {
    const char* from;
    const char* to;
    int16_t code;
  };
  const Case cases[] = {
      {"C:\\CONFIG.BBS", "C:\\SUB\\Cfg.Bak", kNoError},          // moves, new name lowered
      {"C:\\SUB\\FILE.TXT", "C:\\sub\\CFG.BAK", kAccessDenied},  // onto an existing file
      {"C:\\CONFIG.BBS", "C:\\X", kFileNotFound},
      {"C:\\NODIR\\X", "C:\\Y", kPathNotFound},
      {"C:\\SUB\\CFG.BAK", "C:\\NODIR\\Y", kPathNotFound},
      {"C:\\SUB\\cfg.bak", "C:\\SUB\\CFG.BAK", kNoError},  // the same name when lowered
      {"C:\\", "D:\\ROOT", kAccessDenied},
      {"C:\\SUB\\..", "C:\\UP", kAccessDenied},
      {"C:\\SUB", "C:\\Moved", kNoError},  // a directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(platform->Rename(c.from, c.to), c.code);
  }
  EXPECT_EQ(Listing("bbs"), (std::vector<std::string>{"moved"}));
  EXPECT_EQ(Listing("bbs/moved"), (std::vector<std::string>{"File.txt", "cfg.bak"}));
  EXPECT_EQ(Contents("bbs/moved/cfg.bak"), "cfg");
  // Indexes below a renamed directory follow it.
  EXPECT_EQ(ReadFile(*platform, "C:\\MOVED\\FILE.TXT"), "file");
  HostHandle handle;
  EXPECT_EQ(platform->Open("C:\\SUB\\FILE.TXT", OpenMode::kRead, &handle), kPathNotFound);

  // A change of case only renames the file to the new spelling.
  HostPlatform as_given("C=" + Host("bbs"), NewFileCase::kAsGiven);
  EXPECT_EQ(as_given.Rename("C:\\MOVED\\file.txt", "C:\\MOVED\\FILE.TXT"), kNoError);
  EXPECT_EQ(Listing("bbs/moved"), (std::vector<std::string>{"FILE.TXT", "cfg.bak"}));
}

// Lower case is for the names Quorvane makes; a file it moves or copies keeps
// the name it had, or the mailer would send HOLD1.ZIP as hold1.zip.
TEST_F(HostPlatformTest, MovedAndCopiedFilesKeepTheirNames) {
  std::filesystem::create_directories(Host("bbs/in"));
  std::filesystem::create_directories(Host("bbs/fwd"));
  Put("bbs/in/HOLD1.ZIP", "one");
  Put("bbs/in/Mixed.Zip", "two");
  auto platform = Make(NewFileCase::kLower);
  EXPECT_EQ(platform->Rename("C:\\IN\\HOLD1.ZIP", "C:\\FWD\\HOLD1.ZIP"), kNoError);
  EXPECT_EQ(platform->Rename("C:\\IN\\MIXED.ZIP", "C:\\FWD\\MIXED.ZIP"), kNoError);
  HostHandle handle = -1;
  ASSERT_EQ(platform->Open("C:\\FWD\\COPY.ZIP", OpenMode::kReplaceAsNamed, &handle), kNoError);
  ASSERT_EQ(platform->Close(handle), kNoError);
  // A new name of Quorvane's own still follows the setting.
  EXPECT_EQ(WriteFile(*platform, "C:\\FWD\\00020005.HLO", "x"), kNoError);
  EXPECT_EQ(platform->Rename("C:\\FWD\\COPY.ZIP", "C:\\FWD\\OTHER.ZIP"), kNoError);
  EXPECT_EQ(Listing("bbs/fwd"),
            (std::vector<std::string>{"00020005.hlo", "HOLD1.ZIP", "Mixed.Zip", "other.zip"}));
  EXPECT_TRUE(Listing("bbs/in").empty());
  // Replacing an existing file keeps its spelling in either mode.
  ASSERT_EQ(platform->Open("C:\\FWD\\hold1.zip", OpenMode::kReplaceAsNamed, &handle), kNoError);
  ASSERT_EQ(platform->Close(handle), kNoError);
  EXPECT_EQ(Contents("bbs/fwd/HOLD1.ZIP"), "");
}

TEST_F(HostPlatformTest, RenameAcrossFileSystemsCopies) {
  char shm[] = "/dev/shm/quorvane-host-XXXXXX";
  if (mkdtemp(shm) == nullptr) GTEST_SKIP() << "no /dev/shm";
  struct stat here, there;
  ASSERT_EQ(stat(root_.c_str(), &here), 0);
  ASSERT_EQ(stat(shm, &there), 0);
  if (here.st_dev == there.st_dev) {
    std::filesystem::remove_all(shm);
    GTEST_SKIP() << "/dev/shm and /tmp are one file system";
  }
  Put("bbs/MOVE.ME", "payload", 0640);
  Put("bbs/TAKEN", "t");
  const struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("bbs/MOVE.ME").c_str(), times, 0), 0);
  const std::string shm_root = std::filesystem::canonical(shm).string();
  HostPlatform platform("C=" + Host("bbs") + ";D=" + shm_root, NewFileCase::kAsGiven);
  EXPECT_EQ(WriteFile(platform, "D:\\TAKEN", "d"), kNoError);

  EXPECT_EQ(platform.Rename("C:\\MOVE.ME", "D:\\Moved.Me"), kNoError);
  EXPECT_EQ(platform.Rename("C:\\TAKEN", "D:\\taken"), kAccessDenied);
  EXPECT_EQ(platform.Rename("C:\\SUB", "D:\\SUB"), kNotSameDevice);

  struct stat moved;
  ASSERT_EQ(stat((shm_root + "/Moved.Me").c_str(), &moved), 0);
  EXPECT_EQ(moved.st_mode & 07777, 0640u);
  EXPECT_EQ(moved.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(ReadFile(platform, "D:\\MOVED.ME"), "payload");
  EXPECT_FALSE(Exists("bbs/MOVE.ME"));
  EXPECT_EQ(Contents("bbs/TAKEN"), "t");
  std::vector<DirEntry> entries;
  EXPECT_EQ(platform.FindFiles("C:\\MOVE.*", 0, &entries), 18);
  std::filesystem::remove_all(shm_root);
}

}  // namespace
}  // namespace quorvane
