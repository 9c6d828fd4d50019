/*
 * Drives an in-memory DOS file system through its public calls and checks both the returned codes
 * and the state left behind. Setup calls such as PutFile, PutDir and SetClock lay out the drive
 * directly. The calls under test then run against it, and Contents, Files, Exists and log show
 * what they changed. The fixture owns the platform, and since googletest builds a new fixture per
 * test, no test sees another's files, clock or log. Its helpers wrap the open-read-close sequence,
 * searches and the packed clock time, so the tests can compare whole results.
 */
#include "platform/memory_platform.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dos_names.h"

namespace quorvane {
namespace {

// A view, not a copy: the text must outlive the call that takes it. The literals passed here do.
// Made from a plain literal, the length stops at the first NUL.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class MemoryPlatformTest : public ::testing::Test {
 protected:
  // Whole contents through a handle, or "error N".
  std::string ReadThrough(std::string_view path) {
    HostHandle h;
    if (int16_t error = fs_.Open(path, OpenMode::kRead, &h))
      return "error " + std::to_string(error);
    std::string text;
    uint8_t buffer[7];  // small, so reads take several calls
    size_t got = 0;
    do {
      // The offset is the amount read so far, so a short read is continued rather than taken for
      // the end. "caller" comes as 6 bytes at offset 0, then 0 bytes at offset 6, which ends the
      // loop.
      EXPECT_EQ(fs_.ReadAt(h, text.size(), buffer, &got), kNoError);
      text.append(reinterpret_cast<const char*>(buffer), got);
    } while (got > 0);
    EXPECT_EQ(fs_.Close(h), kNoError);
    return text;
  }

  // Uses EXPECT because googletest's ASSERT macros return from the function without a value, which
  // a function returning a handle cannot do. After a failed open the test goes on with whatever
  // Open left in the handle.
  HostHandle OpenOk(std::string_view path, OpenMode mode) {
    HostHandle h = -1;
    EXPECT_EQ(fs_.Open(path, mode, &h), kNoError) << path;
    return h;
  }

  // The search's own code goes out through result, so a caller can check it or pass it by. Names
  // stay in the order the search gave them, which makes the comparisons in the tests check the
  // order too.
  std::vector<std::string> Names(std::string_view pattern, uint8_t mask, int16_t* result) {
    std::vector<DirEntry> entries;
    *result = fs_.FindFiles(pattern, mask, &entries);
    std::vector<std::string> names;
    for (const DirEntry& e : entries) names.push_back(e.name);
    return names;
  }

  // The clock packed the way file times are stored; the weekday and the hundredths are dropped.
  // Comparing it with a file's time works as long as the clock has not moved on since the file was
  // written.
  uint32_t ClockTime() {
    ClockReading c = fs_.ReadClock();
    return PackDosTime({c.year, c.month, c.day, c.hour, c.minute, c.second});
  }

  MemoryPlatform fs_;
};

TEST_F(MemoryPlatformTest, PathsIgnoreCaseAndSeparatorKindNamesKeepTheirs) {
  fs_.PutFile("C:\\Bbs\\Users.bbs", "caller");
  // The spellings without a drive or a leading separator resolve against the current directory,
  // which is still the root of C:. In the last one "." stays in BBS, ".." climbs to the root, and
  // BBS is entered again.
  for (const char* path :
       {"C:\\BBS\\USERS.BBS", "c:\\bbs\\users.bbs", "C:/Bbs/uSERS.bbs", "\\bbs\\users.bbs",
        "bbs\\users.bbs", "C:bbs/users.bbs", "C:\\BBS\\.\\..\\BBS\\USERS.BBS"}) {
    EXPECT_EQ(ReadThrough(path), "caller") << path;
  }
  // Files() gives full paths in upper case, while a search gives the names as they were first
  // spelled. The same file therefore shows as USERS.BBS here and as Users.bbs below.
  EXPECT_EQ(fs_.Files(), std::vector<std::string>{"C:\\BBS\\USERS.BBS"});
  int16_t result;
  EXPECT_EQ(Names("c:\\bbs\\*.*", 0, &result), std::vector<std::string>{"Users.bbs"});
  EXPECT_EQ(Names("C:\\*.*", kAttrDirectory, &result), std::vector<std::string>{"Bbs"});
}

TEST_F(MemoryPlatformTest, ExclusiveCreateAndSleep) {
  EXPECT_EQ(fs_.CreateExclusive("C:\\FLAG.BSY"), kNoError);
  EXPECT_EQ(fs_.Contents("C:\\FLAG.BSY"), "");
  // The second create must fail although the case differs, since a flag file works as a lock only
  // if one caller can make it.
  EXPECT_EQ(fs_.CreateExclusive("c:\\flag.bsy"), kAccessDenied);
  EXPECT_EQ(fs_.CreateExclusive("C:\\NODIR\\FLAG.BSY"), kPathNotFound);
  fs_.MakeDirReadOnly("C:\\RO");
  // Access denied, not path not found, shows that MakeDirReadOnly made the directory as well as
  // protecting it.
  EXPECT_EQ(fs_.CreateExclusive("C:\\RO\\FLAG.BSY"), kAccessDenied);
  EXPECT_FALSE(fs_.Exists("C:\\RO\\FLAG.BSY"));
  // Sleeping moves the clock, across midnight and the day of the week.
  fs_.SetClock({1989, 12, 31, 0, 23, 59, 59, 50});
  // 700 ms is 70 hundredths: 59.50 s plus 0.70 s is 60.20 s, which carries through minute, hour,
  // day, month and year to 0:00:00.20 on 1 January 1990. The weekday goes from 0 (Sunday) to 1.
  fs_.Sleep(700);
  const ClockReading now = fs_.ReadClock();
  EXPECT_EQ(std::tie(now.year, now.month, now.day, now.day_of_week, now.hour, now.minute,
                     now.second, now.hundredths),
            std::make_tuple(uint16_t{1990}, uint16_t{1}, uint16_t{1}, uint16_t{1}, uint16_t{0},
                            uint16_t{0}, uint16_t{0}, uint16_t{20}));
  EXPECT_EQ(fs_.log().back(), "sleep 700");
}

TEST_F(MemoryPlatformTest, OpenErrors) {
  fs_.PutFile("C:\\BBS\\USERS.BBS", "x");
  // A missing last name gives kFileNotFound in the modes that need the file. A missing drive or
  // directory, a climb above the root and an empty path give kPathNotFound. A path that names a
  // directory gives kAccessDenied in either mode tried.
  struct Case {
    const char* path;
    OpenMode mode;
    int16_t expected;
  } cases[] = {
      {"C:\\BBS\\NONE.BBS", OpenMode::kRead, kFileNotFound},
      {"C:\\BBS\\NONE.BBS", OpenMode::kReadWrite, kFileNotFound},
      {"C:\\BBS\\NONE.BBS", OpenMode::kAppend, kFileNotFound},
      {"C:\\NODIR\\X.TXT", OpenMode::kRead, kPathNotFound},
      {"C:\\NODIR\\X.TXT", OpenMode::kReplace, kPathNotFound},
      {"C:\\BBS\\USERS.BBS\\X", OpenMode::kReplace, kPathNotFound},  // through a file
      {"Q:\\X.TXT", OpenMode::kRead, kPathNotFound},
      {"C:\\..\\X.TXT", OpenMode::kRead, kPathNotFound},
      {"", OpenMode::kRead, kPathNotFound},
      {"C:\\BBS", OpenMode::kRead, kAccessDenied},
      {"C:\\BBS", OpenMode::kReplace, kAccessDenied},
      {"C:\\", OpenMode::kRead, kAccessDenied},
  };
  for (const Case& c : cases) {
    // Starts at 0 so that finding -1 afterwards proves the failed Open wrote it.
    HostHandle h = 0;
    EXPECT_EQ(fs_.Open(c.path, c.mode, &h), c.expected)
        << c.path << " mode " << static_cast<int>(c.mode);
    EXPECT_EQ(h, -1) << c.path;
  }
  // A NUL would end the name early on the host, which refuses it (the
  // fuzzer made NET\2 of "NET\2<NUL>...MSG" here).
  HostHandle h = 0;
  // The length is given because a string built from the bare literal would stop at the NUL. The 14
  // characters are 8 up to the "2", the NUL, and 5 for "X.MSG".
  EXPECT_EQ(fs_.Open(std::string("C:\\BBS\\2\0X.MSG", 14), OpenMode::kReplace, &h),
            kPathNotFound);
  std::vector<DirEntry> found;
  // Ten characters take in the NUL written in the literal and the one that ends it. The search has
  // to refuse the pattern, not look for "*".
  EXPECT_EQ(fs_.FindFiles(std::string("C:\\BBS\\*\0", 10), 0, &found), kPathNotFound);
  // The failed calls above must leave neither an open handle nor a log line. PutFile is not logged
  // either, or the log would not be empty.
  EXPECT_EQ(fs_.OpenHandles(), 0u);
  EXPECT_TRUE(fs_.log().empty());
}

TEST_F(MemoryPlatformTest, ReplaceKeepsOldContentsUntilClose) {
  fs_.PutFile("C:\\AREAS.BBS", "old", 0x12345678);
  // Sets a known time that differs from the file's 0x12345678, so the checks below can tell a kept
  // time from a new one.
  fs_.SetClock({1995, 6, 7, 3, 10, 20, 30, 0});
  HostHandle h = OpenOk("c:\\areas.bbs", OpenMode::kReplace);
  ASSERT_EQ(fs_.WriteAt(h, 0, Bytes("new text")), kNoError);
  uint64_t size = 0;
  ASSERT_EQ(fs_.FileSize(h, &size), kNoError);
  EXPECT_EQ(size, 8u);  // the pending copy, not the old file
  // Until Close, readers by name get the old bytes and the old time, while the size asked through
  // the handle is that of the 8 new bytes.
  EXPECT_EQ(fs_.Contents("C:\\AREAS.BBS"), "old");
  uint32_t time = 0;
  ASSERT_EQ(fs_.GetFileTime("C:\\AREAS.BBS", &time), kNoError);
  EXPECT_EQ(time, 0x12345678u);

  ASSERT_EQ(fs_.Close(h), kNoError);
  EXPECT_EQ(fs_.Contents("C:\\AREAS.BBS"), "new text");
  ASSERT_EQ(fs_.GetFileTime("C:\\AREAS.BBS", &time), kNoError);
  EXPECT_EQ(time, ClockTime());
  int16_t result;
  // The file was opened as "c:\\areas.bbs", yet the entry keeps the spelling it had before the
  // replacement.
  EXPECT_EQ(Names("C:\\*.*", 0, &result), std::vector<std::string>{"AREAS.BBS"})
      << "the replaced file keeps its old name";
}

TEST_F(MemoryPlatformTest, AbandonedReplaceLeavesTheOldFileOrNone) {
  fs_.PutFile("C:\\OLD.TXT", "old");
  HostHandle h = OpenOk("C:\\OLD.TXT", OpenMode::kReplace);
  ASSERT_EQ(fs_.WriteAt(h, 0, Bytes("new")), kNoError);
  // Abandon drops the pending bytes, so the file that stood before is untouched.
  fs_.Abandon(h);
  EXPECT_EQ(fs_.Contents("C:\\OLD.TXT"), "old");

  h = OpenOk("C:\\New.Txt", OpenMode::kReplace);
  EXPECT_FALSE(fs_.Exists("C:\\NEW.TXT")) << "a new file exists only once closed";
  fs_.Abandon(h);
  EXPECT_FALSE(fs_.Exists("C:\\NEW.TXT"));

  // A replace handle that is closed without a write still makes the file, with no bytes in it.
  // Being new, it takes its spelling from the path given to Open.
  h = OpenOk("C:\\New.Txt", OpenMode::kReplace);
  ASSERT_EQ(fs_.Close(h), kNoError);
  EXPECT_TRUE(fs_.Exists("C:\\NEW.TXT"));
  int16_t result;
  EXPECT_EQ(Names("C:\\N*.*", 0, &result), std::vector<std::string>{"New.Txt"});
  EXPECT_EQ(fs_.OpenHandles(), 0u);
}

TEST_F(MemoryPlatformTest, ANewFileNeverReplacesOneMadeMeanwhile) {
  fs_.PutDir("C:\\NET");
  // No 5.MSG exists at this point, so the handle stands for a new file. The PutFile below plays
  // another program that takes the name before Close.
  HostHandle h = OpenOk("C:\\NET\\5.MSG", OpenMode::kReplace);
  ASSERT_EQ(fs_.WriteAt(h, 0, Bytes("ours")), kNoError);
  fs_.PutFile("C:\\NET\\5.MSG", "the tosser's");
  // Close reports the clash and keeps the other file, but the handle is released all the same, as
  // the count of open handles shows.
  EXPECT_EQ(fs_.Close(h), kAccessDenied);
  EXPECT_EQ(fs_.Contents("C:\\NET\\5.MSG"), "the tosser's");
  EXPECT_EQ(fs_.OpenHandles(), 0u);

  // A replacement of a file that stood when it was opened still replaces it.
  h = OpenOk("C:\\NET\\5.MSG", OpenMode::kReplace);
  ASSERT_EQ(fs_.WriteAt(h, 0, Bytes("rewritten")), kNoError);
  ASSERT_EQ(fs_.Close(h), kNoError);
  EXPECT_EQ(fs_.Contents("C:\\NET\\5.MSG"), "rewritten");
}

TEST_F(MemoryPlatformTest, AppendReadWriteAndTruncate) {
  fs_.PutFile("C:\\LOG.TXT", "abc", 1);
  HostHandle h = OpenOk("C:\\LOG.TXT", OpenMode::kAppend);
  // An append handle adds at the end: offset 0 with "de" turns "abc" into "abcde" and does not
  // overwrite "ab".
  ASSERT_EQ(fs_.WriteAt(h, 0, Bytes("de")), kNoError);  // the offset does not matter
  ASSERT_EQ(fs_.Close(h), kNoError);
  EXPECT_EQ(fs_.Contents("C:\\LOG.TXT"), "abcde");
  uint32_t time = 0;
  ASSERT_EQ(fs_.GetFileTime("C:\\LOG.TXT", &time), kNoError);
  EXPECT_EQ(time, ClockTime()) << "a written file takes the clock's time";

  h = OpenOk("C:\\LOG.TXT", OpenMode::kReadWrite);
  ASSERT_EQ(fs_.WriteAt(h, 1, Bytes("X")), kNoError);
  EXPECT_EQ(fs_.Contents("C:\\LOG.TXT"), "aXcde") << "in place, at once";
  // Writing past the end fills the gap with zero bytes. The file has 5 bytes, so a write at 7
  // leaves zeros at 5 and 6 and a length of 8.
  ASSERT_EQ(fs_.WriteAt(h, 7, Bytes("Z")), kNoError);
  EXPECT_EQ(fs_.Contents("C:\\LOG.TXT"), std::string("aXcde\0\0Z", 8));
  ASSERT_EQ(fs_.Truncate(h, 2), kNoError);
  EXPECT_EQ(fs_.Contents("C:\\LOG.TXT"), "aX");
  // Truncating to a greater size extends the file with zero bytes, here from 2 to 4.
  ASSERT_EQ(fs_.Truncate(h, 4), kNoError);
  EXPECT_EQ(fs_.Contents("C:\\LOG.TXT"), std::string("aX\0\0", 4));
  uint8_t buffer[10];
  // Starts at 99 so that the 0 checked below must come from ReadAt, which counts a read past the
  // end as a success with no bytes.
  size_t got = 99;
  ASSERT_EQ(fs_.ReadAt(h, 10, buffer, &got), kNoError);
  EXPECT_EQ(got, 0u) << "reading past the end gives nothing";
  ASSERT_EQ(fs_.Close(h), kNoError);

  // A read handle refuses both ways of changing the file, and the contents are compared again to
  // show that the refused calls changed nothing.
  h = OpenOk("C:\\LOG.TXT", OpenMode::kRead);
  EXPECT_EQ(fs_.WriteAt(h, 0, Bytes("no")), kAccessDenied);
  EXPECT_EQ(fs_.Truncate(h, 0), kAccessDenied);
  ASSERT_EQ(fs_.Close(h), kNoError);
  EXPECT_EQ(fs_.Contents("C:\\LOG.TXT"), std::string("aX\0\0", 4));
}

TEST_F(MemoryPlatformTest, ReadOnlyFilesRefuseChanges) {
  fs_.PutFile("C:\\CONFIG.BBS", "cfg", 0, kAttrReadOnly);
  HostHandle h;
  // The refusal comes from Open itself, in the modes that could change the file, so no handle is
  // handed out. Reading stays allowed.
  for (OpenMode mode : {OpenMode::kReadWrite, OpenMode::kAppend, OpenMode::kReplace}) {
    EXPECT_EQ(fs_.Open("C:\\CONFIG.BBS", mode, &h), kAccessDenied) << static_cast<int>(mode);
  }
  EXPECT_EQ(fs_.Erase("C:\\CONFIG.BBS"), kAccessDenied);
  EXPECT_EQ(ReadThrough("C:\\CONFIG.BBS"), "cfg");
}

TEST_F(MemoryPlatformTest, InvalidHandles) {
  HostHandle h = OpenOk("C:\\A", OpenMode::kReplace);
  ASSERT_EQ(fs_.Close(h), kNoError);
  uint8_t buffer[4];
  size_t got;
  uint64_t size;
  // Nothing is opened after h is closed, so its number cannot have been given to another file by
  // the time it is tried.
  for (HostHandle bad : {h, 99, -1}) {  // closed, never opened, the failed-open value
    EXPECT_EQ(fs_.ReadAt(bad, 0, buffer, &got), kInvalidHandle) << bad;
    EXPECT_EQ(fs_.WriteAt(bad, 0, Bytes("x")), kInvalidHandle) << bad;
    EXPECT_EQ(fs_.FileSize(bad, &size), kInvalidHandle) << bad;
    EXPECT_EQ(fs_.Truncate(bad, 0), kInvalidHandle) << bad;
    EXPECT_EQ(fs_.Close(bad), kInvalidHandle) << bad;
    fs_.Abandon(bad);  // harmless
  }
}

TEST_F(MemoryPlatformTest, RenameAndErase) {
  fs_.PutFile("C:\\IN\\File.Zip", "zip");
  fs_.PutFile("C:\\IN\\TAKEN.ZIP", "other");
  fs_.PutDir("C:\\OUT");
  fs_.AddDrive('D');
  // A target that exists, file or directory, gives kAccessDenied. A missing source file gives
  // kFileNotFound, a missing directory on either side kPathNotFound, and another drive
  // kNotSameDevice. Drive D is added first so that the last case is not just a missing drive.
  struct Case {
    const char* from;
    const char* to;
    int16_t expected;
  } failures[] = {
      {"C:\\IN\\FILE.ZIP", "C:\\IN\\TAKEN.ZIP", kAccessDenied},
      {"C:\\IN\\FILE.ZIP", "C:\\OUT", kAccessDenied},
      {"C:\\IN\\NONE.ZIP", "C:\\OUT\\NONE.ZIP", kFileNotFound},
      {"C:\\NODIR\\A.ZIP", "C:\\OUT\\A.ZIP", kPathNotFound},
      {"C:\\IN\\FILE.ZIP", "C:\\NODIR\\FILE.ZIP", kPathNotFound},
      {"C:\\IN\\FILE.ZIP", "D:\\FILE.ZIP", kNotSameDevice},
  };
  for (const Case& c : failures) {
    EXPECT_EQ(fs_.Rename(c.from, c.to), c.expected) << c.from << " -> " << c.to;
  }
  // Failed renames must leave both the source and the file at the target as they were.
  EXPECT_EQ(fs_.Contents("C:\\IN\\FILE.ZIP"), "zip");
  EXPECT_EQ(fs_.Contents("C:\\IN\\TAKEN.ZIP"), "other");

  // The source is found whatever its case, and the moved file takes the spelling of the target
  // path.
  ASSERT_EQ(fs_.Rename("c:\\in\\file.zip", "C:\\OUT\\Moved.Zip"), kNoError);
  EXPECT_FALSE(fs_.Exists("C:\\IN\\FILE.ZIP"));
  EXPECT_EQ(fs_.Contents("C:\\OUT\\MOVED.ZIP"), "zip");
  int16_t result;
  EXPECT_EQ(Names("C:\\OUT\\*.*", 0, &result), std::vector<std::string>{"Moved.Zip"});

  EXPECT_EQ(fs_.Erase("C:\\IN\\NONE.ZIP"), kFileNotFound);
  EXPECT_EQ(fs_.Erase("C:\\NODIR\\A.ZIP"), kPathNotFound);
  // Erase is for files: a directory is refused. IN still holds TAKEN.ZIP here.
  EXPECT_EQ(fs_.Erase("C:\\IN"), kAccessDenied);
  ASSERT_EQ(fs_.Erase("C:\\IN\\TAKEN.ZIP"), kNoError);
  // The directories IN and OUT both still exist, but Files() lists files alone.
  EXPECT_EQ(fs_.Files(), std::vector<std::string>{"C:\\OUT\\MOVED.ZIP"});
}

TEST_F(MemoryPlatformTest, RenamingADirectoryMovesWhatItHolds) {
  // PutFile makes the directories on the way, so OLD and OLD\\SUB exist after this call.
  fs_.PutFile("C:\\OLD\\SUB\\A.TXT", "a");
  fs_.PutDir("C:\\OTHER");
  // C:\\OTHER exists and NEW is free, so the refusal is due to the change of parent directory.
  EXPECT_EQ(fs_.Rename("C:\\OLD", "C:\\OTHER\\NEW"), kAccessDenied) << "only in place";
  ASSERT_EQ(fs_.Rename("C:\\OLD", "C:\\New"), kNoError);
  // Renaming the top directory changes the path of what lies deeper too: OLD\\SUB\\A.TXT becomes
  // NEW\\SUB\\A.TXT.
  EXPECT_EQ(fs_.Files(), std::vector<std::string>{"C:\\NEW\\SUB\\A.TXT"});
  EXPECT_FALSE(fs_.Exists("C:\\OLD\\SUB"));
  // The current directory is below C:\\NEW, not C:\\NEW itself, and that is enough to block the
  // rename.
  ASSERT_EQ(fs_.ChangeDir("C:\\NEW\\SUB"), kNoError);
  EXPECT_EQ(fs_.Rename("C:\\NEW", "C:\\NEWER"), kAccessDenied) << "holds the current directory";
}

TEST_F(MemoryPlatformTest, DirectorySearch) {
  fs_.PutFile("C:\\MAIL\\2.MSG", "22", 0x11112222);
  fs_.PutFile("C:\\MAIL\\10.MSG", "1010");
  fs_.PutFile("C:\\MAIL\\Hidden.Msg", "", 0, kAttrHidden);
  fs_.PutFile("C:\\MAIL\\SYS.MSG", "", 0, kAttrSystem | kAttrArchive);
  fs_.PutFile("C:\\MAIL\\RO.MSG", "", 0, kAttrReadOnly);
  fs_.PutFile("C:\\MAIL\\README", "");
  fs_.PutFile("C:\\MAIL\\DEEP\\3.MSG", "");
  // The mask adds to what is listed: plain and read-only files come back with mask 0, while hidden
  // files, system files and directories need their own bit. Names are sorted as text, so 10.MSG
  // comes before 2.MSG. "*." takes names with no extension, and "README.*" matches README. A
  // pattern without a match in an existing directory gives 18, a missing directory or drive
  // kPathNotFound.
  struct Case {
    const char* pattern;
    uint8_t mask;
    int16_t result;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\MAIL\\*.*", 0, kNoError, {"10.MSG", "2.MSG", "README", "RO.MSG"}},
      {"C:\\MAIL\\*.MSG", kAttrHidden, kNoError, {"10.MSG", "2.MSG", "Hidden.Msg", "RO.MSG"}},
      {"C:\\MAIL\\*.msg", kAttrSystem, kNoError, {"10.MSG", "2.MSG", "RO.MSG", "SYS.MSG"}},
      {"C:\\MAIL\\*.*", kAttrDirectory, kNoError, {"10.MSG", "2.MSG", "DEEP", "README", "RO.MSG"}},
      {"C:\\MAIL\\*.*",
       kAttrAnyFile,
       kNoError,
       {"10.MSG", "2.MSG", "DEEP", "Hidden.Msg", "README", "RO.MSG", "SYS.MSG"}},
      {"C:\\MAIL\\?.MSG", 0, kNoError, {"2.MSG"}},
      {"C:\\MAIL\\??.MSG", 0, kNoError, {"10.MSG", "2.MSG", "RO.MSG"}},  // ? also takes nothing
      {"C:\\MAIL\\*.", kAttrDirectory, kNoError, {"DEEP", "README"}},
      {"C:\\MAIL\\README.*", 0, kNoError, {"README"}},
      {"C:/mail/2.msg", 0, kNoError, {"2.MSG"}},
      {"C:\\MAIL\\*.ZIP", kAttrAnyFile, 18, {}},
      {"C:\\MAIL\\HIDDEN.MSG", 0, 18, {}},
      {"C:\\MAIL\\..", kAttrAnyFile, 18, {}},
      {"C:\\NODIR\\*.*", 0, kPathNotFound, {}},
      {"Q:\\*.*", 0, kPathNotFound, {}},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that a search which did not set its result would show up.
    int16_t result = -1;
    EXPECT_EQ(Names(c.pattern, c.mask, &result), c.names) << c.pattern << " mask " << int{c.mask};
    EXPECT_EQ(result, c.result) << c.pattern << " mask " << int{c.mask};
  }

  std::vector<DirEntry> entries;
  ASSERT_EQ(fs_.FindFiles("C:\\MAIL\\*.*", kAttrAnyFile, &entries), kNoError);
  // Asserted, not expected, because the indexes up to 6 below would run past a shorter list.
  ASSERT_EQ(entries.size(), 7u);
  // In sorted order entry 1 is 2.MSG, entry 2 is DEEP and entry 6 is SYS.MSG.
  EXPECT_EQ(entries[1].size, 2u);
  EXPECT_EQ(entries[1].dos_time, 0x11112222u);
  // 2.MSG was put without attributes, so the archive bit is what PutFile gives by default.
  EXPECT_EQ(entries[1].attributes, kAttrArchive);
  EXPECT_EQ(entries[2].attributes, kAttrDirectory);
  EXPECT_EQ(entries[6].attributes, kAttrSystem | kAttrArchive);
}

TEST_F(MemoryPlatformTest, RelativePathsFollowTheCurrentDirectory) {
  fs_.PutFile("C:\\ROOT.TXT", "root");
  fs_.PutFile("C:\\BBS\\USERS.BBS", "users");
  fs_.PutFile("D:\\FILES\\A.ZIP", "zip");  // adds drive D
  EXPECT_EQ(fs_.CurrentDir(), "C:\\");

  ASSERT_EQ(fs_.ChangeDir("bbs"), kNoError);
  EXPECT_EQ(fs_.CurrentDir(), "C:\\BBS");
  EXPECT_EQ(ReadThrough("USERS.BBS"), "users");
  EXPECT_EQ(ReadThrough("..\\ROOT.TXT"), "root");
  // A leading separator means the root of the current drive, so the file is found from inside BBS
  // without "..".
  EXPECT_EQ(ReadThrough("\\ROOT.TXT"), "root");
  int16_t result;
  EXPECT_EQ(Names("*.BBS", 0, &result), std::vector<std::string>{"USERS.BBS"});

  // ChangeDir reports a missing drive as kInvalidDrive, where Open and FindFiles give
  // kPathNotFound for it. USERS.BBS fails because it is a file. After each failure the current
  // directory must be the one held before.
  struct Case {
    const char* path;
    int16_t expected;
  } failures[] = {
      {"Q:\\", kInvalidDrive}, {"C:\\NONE", kPathNotFound}, {"USERS.BBS", kPathNotFound},
      {"\\..", kPathNotFound}, {"", kPathNotFound},
  };
  for (const Case& c : failures) {
    EXPECT_EQ(fs_.ChangeDir(c.path), c.expected) << c.path;
    EXPECT_EQ(fs_.CurrentDir(), "C:\\BBS") << c.path;
  }

  // No separator follows the drive, so "files" is looked up from D's own current directory, which
  // is still its root.
  ASSERT_EQ(fs_.ChangeDir("d:files"), kNoError);
  EXPECT_EQ(fs_.CurrentDir(), "D:\\FILES") << "naming a drive makes it current";
  EXPECT_EQ(ReadThrough("A.ZIP"), "zip");
  EXPECT_EQ(ReadThrough("C:USERS.BBS"), "users") << "C: keeps its own current directory";
  // A bare "C:" stands for the directory C: is already in, so it switches the drive back without
  // leaving BBS.
  ASSERT_EQ(fs_.ChangeDir("C:"), kNoError);
  EXPECT_EQ(fs_.CurrentDir(), "C:\\BBS");
}

TEST_F(MemoryPlatformTest, MakeDirAndFileTimes) {
  fs_.PutFile("C:\\A.TXT", "a");
  EXPECT_EQ(fs_.MakeDir("C:\\Outbound"), kNoError);
  // Case does not make a new name: OUTBOUND clashes with Outbound. A file of the same name blocks
  // the directory in the same way.
  EXPECT_EQ(fs_.MakeDir("C:\\OUTBOUND"), kAccessDenied);
  EXPECT_EQ(fs_.MakeDir("C:\\A.TXT"), kAccessDenied);
  EXPECT_EQ(fs_.MakeDir("C:\\NODIR\\SUB"), kPathNotFound);
  EXPECT_EQ(fs_.ChangeDir("C:\\OUTBOUND"), kNoError);
  int16_t result;
  // The current directory is OUTBOUND by now, so the leading separator is needed to search the
  // root.
  EXPECT_EQ(Names("\\*.*", kAttrDirectory, &result),
            (std::vector<std::string>{"A.TXT", "Outbound"}));

  ASSERT_EQ(fs_.SetFileTime("\\a.txt", 0x21430000), kNoError);
  uint32_t time = 0;
  ASSERT_EQ(fs_.GetFileTime("C:\\A.TXT", &time), kNoError);
  EXPECT_EQ(time, 0x21430000u);
  EXPECT_EQ(fs_.GetFileTime("C:\\NONE.TXT", &time), kFileNotFound);
  EXPECT_EQ(fs_.SetFileTime("C:\\NODIR\\X", 1), kPathNotFound);
  // Setting the time of a directory is refused, although the directory exists.
  EXPECT_EQ(fs_.SetFileTime("C:\\OUTBOUND", 1), kAccessDenied);
}

TEST_F(MemoryPlatformTest, LogNamesEveryCallThatReachedAFile) {
  fs_.PutFile("C:\\BBS\\USERS.BBS", "u");
  fs_.PutFile("C:\\BBS\\Old.Log", "o");
  fs_.ChangeDir("BBS");
  // Drops the line that the ChangeDir above has logged, so that the expected list starts with the
  // open.
  fs_.ClearLog();

  HostHandle h = OpenOk("users.bbs", OpenMode::kReadWrite);
  uint8_t buffer[4];
  size_t got;
  uint64_t size;
  fs_.ReadAt(h, 0, buffer, &got);
  fs_.WriteAt(h, 0, Bytes("U"));
  fs_.FileSize(h, &size);
  fs_.Truncate(h, 1);
  fs_.Close(h);
  h = OpenOk("NEW.$$$", OpenMode::kReplace);
  fs_.Abandon(h);
  fs_.Erase("old.log");
  fs_.Erase("old.log");  // fails: not logged
  fs_.Rename("USERS.BBS", "c:\\users.bak");
  fs_.MakeDir("c:\\out");
  std::vector<DirEntry> entries;
  // C:\\BBS is empty by now, since its files were renamed away or erased. The search finds nothing
  // and is logged even so, unlike the failed erase above.
  fs_.FindFiles("*.msg", 0, &entries);
  uint32_t time;
  fs_.GetFileTime("\\USERS.BAK", &time);
  fs_.SetFileTime("\\USERS.BAK", time);
  fs_.ChangeDir("..");

  // Paths are logged in full and in upper case, however the caller spelled them: "users.bbs" from
  // inside BBS becomes C:\\BBS\\USERS.BBS. Calls made through a handle are logged under the path
  // it was opened with.
  EXPECT_EQ(fs_.log(), (std::vector<std::string>{
                           "open C:\\BBS\\USERS.BBS",
                           "read C:\\BBS\\USERS.BBS",
                           "write C:\\BBS\\USERS.BBS",
                           "size C:\\BBS\\USERS.BBS",
                           "truncate C:\\BBS\\USERS.BBS",
                           "close C:\\BBS\\USERS.BBS",
                           "open C:\\BBS\\NEW.$$$",
                           "abandon C:\\BBS\\NEW.$$$",
                           "erase C:\\BBS\\OLD.LOG",
                           "rename C:\\BBS\\USERS.BBS C:\\USERS.BAK",
                           "mkdir C:\\OUT",
                           "find C:\\BBS\\*.MSG",
                           "gettime C:\\USERS.BAK",
                           "settime C:\\USERS.BAK",
                           "chdir C:\\",
                       }));
}

TEST_F(MemoryPlatformTest, TimerTicksAdvanceSlowlyAndSurely) {
  uint16_t first = fs_.TimerTicks();
  uint16_t previous = first;
  int changes = 0;
  for (int i = 0; i < 100; ++i) {
    uint16_t now = fs_.TimerTicks();
    // The difference is cut back to 16 bits so that a wrap of the counter counts as one step: 0
    // minus 65535 gives 1.
    EXPECT_LE(static_cast<uint16_t>(now - previous), 1) << "read " << i;
    changes += now != previous;
    previous = now;
  }
  // Nothing else is called in the loop, so the reads alone must move the timer. Ten changes in 100
  // reads is the least that passes, which keeps a loop that waits for a tick from running on for
  // ever.
  EXPECT_GE(changes, 10);
  EXPECT_LT(changes, 100) << "a loop waiting for the next tick must see a repeat";
}

TEST_F(MemoryPlatformTest, ACopyIsADriveOfItsOwn) {
  fs_.PutFile("C:\\BBS\\A.TXT", "base", 0x1234);
  fs_.PutDir("D:\\EMPTY");
  ASSERT_EQ(fs_.ChangeDir("C:\\BBS"), kNoError);
  fs_.ClearLog();
  // The copy has to bring along files with their times, empty directories and the current
  // directory, which the next checks look at one by one.
  MemoryPlatform copy(fs_);
  EXPECT_EQ(copy.CurrentDir(), "C:\\BBS");
  EXPECT_TRUE(copy.Exists("D:\\EMPTY"));
  uint32_t time = 0;
  ASSERT_EQ(copy.GetFileTime("A.TXT", &time), kNoError);
  EXPECT_EQ(time, 0x1234u);
  // A write in either leaves the other as it was.
  HostHandle h;
  ASSERT_EQ(copy.Open("A.TXT", OpenMode::kReadWrite, &h), kNoError);
  ASSERT_EQ(copy.WriteAt(h, 0, Bytes("COPY")), kNoError);
  ASSERT_EQ(copy.Close(h), kNoError);
  // Made in the original after the copy was taken, to test that separation holds in this direction
  // too.
  fs_.PutFile("C:\\BBS\\B.TXT", "only here");
  EXPECT_EQ(copy.Contents("C:\\BBS\\A.TXT"), "COPY");
  EXPECT_EQ(fs_.Contents("C:\\BBS\\A.TXT"), "base");
  EXPECT_FALSE(copy.Exists("C:\\BBS\\B.TXT"));
  // Handles belong to their drive: one open handle makes the drive uncopyable.
  ASSERT_EQ(fs_.Open("A.TXT", OpenMode::kRead, &h), kNoError);
  // Braces are needed: with parentheses the statement would declare a new variable called fs_
  // instead of copying the member.
  EXPECT_THROW(MemoryPlatform{fs_}, std::logic_error);
  EXPECT_EQ(fs_.Close(h), kNoError);
}

}  // namespace
}  // namespace quorvane
