// Paths, names, searches, times, clock, memory and console of the host platform.
#include "platform/host_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/dos_names.h"
#include "platform/testing/host_platform_fixture.h"

namespace quorvane {
namespace {

using testing_platform::HostPlatformTest;
using testing_platform::ScopedTimeZone;

// The move to C:\SUB comes first because the rows without a leading backslash start from it:
// "FILE.TXT" and "C:FILE.TXT" both lead to bbs/sub/File.txt only from there.
TEST_F(HostPlatformTest, MapsDosPathsOntoHostPaths) {
  Put("bbs/CONFIG.BBS", "");
  Put("bbs/sub/File.txt", "");
  auto platform = Make();
  ASSERT_EQ(platform->ChangeDir("C:\\SUB"), kNoError);
  struct Case {
    std::string dos;
    int16_t code;
    // A part that exists comes back in its spelling on disk, so FILE.TXT gives File.txt. A last
    // part that does not exist keeps the spelling asked for, as in New.Dat.
    std::string host;  // relative to the scratch root
  };
  // Two rows climb equally far and end differently. From C:\SUB, "..\..\OTHER" names no drive and
  // may leave bbs, but "C:\SUB\..\.." names C: and fails on stepping above its root. A missing
  // last part is no error, while a missing or plain-file part before it gives kPathNotFound.
  const Case cases[] = {
      {"C:\\CONFIG.BBS", kNoError, "bbs/CONFIG.BBS"},
      {"c:/config.bbs", kNoError, "bbs/CONFIG.BBS"},
      {"C:\\SUB\\FILE.TXT", kNoError, "bbs/sub/File.txt"},
      {"c:\\sub/file.txt", kNoError, "bbs/sub/File.txt"},
      {"C:FILE.TXT", kNoError, "bbs/sub/File.txt"},  // the current directory of C:
      {"C:", kNoError, "bbs/sub"},
      {"D:", kNoError, "files"},  // not current: the drive's root
      {"D:New.Dat", kNoError, "files/New.Dat"},
      {"FILE.TXT", kNoError, "bbs/sub/File.txt"},
      {".\\.\\file.txt", kNoError, "bbs/sub/File.txt"},
      {"..\\CONFIG.BBS", kNoError, "bbs/CONFIG.BBS"},
      {"..\\..\\OTHER", kNoError, "other"},  // no drive, so no drive root to stop at
      {DosRoot() + "\\FILES\\Y.TXT", kNoError, "files/Y.TXT"},
      {"C:\\SUB\\..\\..", kPathNotFound, ""},
      {"C:\\..\\CONFIG.BBS", kPathNotFound, ""},
      {"E:\\X", kPathNotFound, ""},
      {"e:x", kPathNotFound, ""},
      {"C:\\NODIR\\X", kPathNotFound, ""},
      {"C:\\CONFIG.BBS\\X", kPathNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    // A value no row expects, so a call that reports success without setting the path fails the
    // comparison.
    std::string host = "<unset>";
    EXPECT_EQ(platform->HostPath(c.dos, &host), c.code);
    if (c.code == kNoError) {
      EXPECT_EQ(host, Host(c.host));
    }
  }
}

// The rows share one platform and run in order: "sub" works only because the row before it went to
// C:\, and the four failing rows at the end expect the "\" of the last success, since a failed
// change must leave the current directory alone.
TEST_F(HostPlatformTest, CurrentDirAndChangeDir) {
  Put("bbs/CONFIG.BBS", "");
  auto platform = Make();
  struct Case {
    std::string dos;
    int16_t code;
    // The directory's part is spelled as on disk, so C:\SUB reads back as C:\sub.
    std::string current;  // CurrentDir afterwards
  };
  const Case cases[] = {
      {"C:\\SUB", kNoError, "C:\\sub"},
      {"C:\\", kNoError, "C:\\"},
      {"sub", kNoError, "C:\\sub"},
      {"d:", kNoError, "D:\\"},
      {DosRoot() + "\\OTHER", kNoError, "\\" + root_.substr(1) + "/other"},
      {"\\", kNoError, "\\"},
      {"E:\\", kInvalidDrive, "\\"},
      {"E:", kInvalidDrive, "\\"},
      {"C:\\CONFIG.BBS", kPathNotFound, "\\"},
      {"C:\\NONE", kPathNotFound, "\\"},
  };
  // Taken by value because the expected text is edited: root_ brings host slashes, so with a root
  // of /tmp/x the row reads "\tmp/x/other" until the next line makes it "\tmp\x\other".
  for (Case c : cases) {
    std::replace(c.current.begin(), c.current.end(), '/', '\\');
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(platform->ChangeDir(c.dos), c.code);
    EXPECT_EQ(platform->CurrentDir(), c.current);
  }
  // What CurrentDir gives leads back to the same place.
  ASSERT_EQ(platform->ChangeDir("C:\\SUB"), kNoError);
  // Moves the process behind the platform's back. CurrentDir must still give the directory the
  // platform itself was sent to, and ChangeDir must move the process there again, or getcwd below
  // would give "/".
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(platform->ChangeDir(platform->CurrentDir()), kNoError);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(std::string(here), Host("bbs/sub"));
}

TEST_F(HostPlatformTest, StartsInTheProcessDirectoryAndPrefersTheDeepestDrive) {
  // Must come before Make, as the platform takes its first current directory from the process.
  ASSERT_EQ(chdir(Host("bbs/sub").c_str()), 0);
  EXPECT_EQ(Make()->CurrentDir(), "C:\\sub");
  // bbs/sub lies under both drives: by C: it would be C:\sub, but the longer root wins and makes
  // it the root of D:. The entry also has a space before it and a small drive letter, and both are
  // accepted.
  HostPlatform nested("C=" + Host("bbs") + "; d=" + Host("bbs/sub"), NewFileCase::kAsGiven);
  EXPECT_EQ(nested.CurrentDir(), "D:\\");
}

TEST_F(HostPlatformTest, WithoutDrivesOnlyDrivelessPathsWork) {
  Put("bbs/CONFIG.BBS", "cfg");
  // The driveless relative path below is looked up from the process directory, so the process has
  // to stand in the scratch root for BBS\config.bbs to be found.
  ASSERT_EQ(chdir(root_.c_str()), 0);
  // An empty table and one in which no entry is usable must behave alike. "C=" has a letter but no
  // directory, so it does not make a drive C: either.
  for (const char* table : {"", "junk;;1=/tmp;C=; =/tmp"}) {
    SCOPED_TRACE(table);
    HostPlatform platform(table, NewFileCase::kAsGiven);
    std::string host;
    // The same missing drive gives two codes: kPathNotFound when a path is resolved, kInvalidDrive
    // when the directory is changed.
    EXPECT_EQ(platform.HostPath("C:\\X", &host), kPathNotFound);
    EXPECT_EQ(platform.ChangeDir("C:\\"), kInvalidDrive);
    EXPECT_EQ(ReadFile(platform, "BBS\\config.bbs"), "cfg");
    EXPECT_EQ(ReadFile(platform, DosRoot() + "\\bbs\\CONFIG.BBS"), "cfg");
    // With no drive to name it by, the current directory is the whole host path with its slashes
    // turned.
    std::string expected = root_;
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(platform.CurrentDir(), expected);
  }
}

// Needs a host file system that tells case apart, as three files differ in nothing else. Directory
// parts are matched by the same rule as file names, so "mixed" finds MiXeD.
TEST_F(HostPlatformTest, LookupIgnoresCaseButAnExactNameWins) {
  Put("bbs/dup.txt", "lower");
  Put("bbs/DUP.TXT", "upper");
  Put("bbs/Dup.txt", "mixed");
  Put("bbs/readme.TXT", "readme");
  ASSERT_EQ(mkdir(Host("bbs/MiXeD").c_str(), 0755), 0);
  Put("bbs/MiXeD/inner.dat", "inner");
  auto platform = Make();
  struct Case {
    const char* dos;
    const char* contents;
  };
  // Bytewise order puts capitals before small letters: D is 0x44 and d is 0x64, then U is 0x55 and
  // u is 0x75. DUP.TXT therefore comes before Dup.txt and dup.txt, and dUp.TxT gets its contents.
  const Case cases[] = {
      {"C:\\dup.txt", "lower"},
      {"C:\\DUP.TXT", "upper"},
      {"C:\\Dup.txt", "mixed"},
      {"C:\\dUp.TxT", "upper"},  // no exact one: bytewise first
      {"C:\\README.txt", "readme"},
      {"C:\\mixed\\INNER.DAT", "inner"},
      {"C:\\SUB\\..\\readme.txt", "readme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(ReadFile(*platform, c.dos), c.contents);
  }
}

// The busy flags' test-and-set: one creator wins, in any case of the name.
TEST_F(HostPlatformTest, ExclusiveCreate) {
  // In capitals on disk while the platform makes new names in small letters, so the refusal
  // further down can come only from a match that ignores case.
  Put("bbs/00020005.BSY", "");
  auto platform = Make(NewFileCase::kLower);
  EXPECT_EQ(platform->CreateExclusive("C:\\00020009.bsy"), kNoError);
  EXPECT_EQ(Contents("bbs/00020009.bsy"), "");
  EXPECT_EQ(platform->CreateExclusive("C:\\00020009.BSY"), kAccessDenied);
  EXPECT_EQ(platform->CreateExclusive("C:\\00020005.bsy"), kAccessDenied);
  EXPECT_EQ(platform->CreateExclusive("C:\\NODIR\\00020005.bsy"), kPathNotFound);
  // Made by another program after this platform read the directory.
  Put("bbs/00020007.bsy", "");
  // The index alone would call this name free, so the refusal has to come from the host's own
  // exclusive creation.
  EXPECT_EQ(platform->CreateExclusive("C:\\00020007.bsy"), kAccessDenied);
  // After the platform's own Erase the name is free at once, with no stale entry left to refuse
  // it.
  EXPECT_EQ(platform->Erase("C:\\00020009.bsy"), kNoError);
  EXPECT_EQ(platform->CreateExclusive("C:\\00020009.bsy"), kNoError);
  // Erased by the mailer that held it, after this platform saw it: the flag
  // is free to take, in whichever case it stood.
  ASSERT_EQ(unlink(Host("bbs/00020007.bsy").c_str()), 0);
  ASSERT_EQ(unlink(Host("bbs/00020005.BSY").c_str()), 0);
  EXPECT_EQ(platform->CreateExclusive("C:\\00020007.bsy"), kNoError);
  // The flag erased as 00020005.BSY is made anew under the lower-case setting, not in the old
  // entry's spelling. That is why the .BSY name must be absent below.
  EXPECT_EQ(platform->CreateExclusive("C:\\00020005.bsy"), kNoError);
  EXPECT_TRUE(Exists("bbs/00020007.bsy") && Exists("bbs/00020005.bsy"));
  EXPECT_FALSE(Exists("bbs/00020005.BSY"));
  // The entry for the new spelling must again be found in any case, or two mailers could both hold
  // the flag.
  EXPECT_EQ(platform->CreateExclusive("C:\\00020005.BSY"), kAccessDenied);
}

// Names the folder's index holds for files another program erased since:
// a new file may take them, as if the index had never held them.
TEST_F(HostPlatformTest, AFileErasedByAnotherProgramIsGoneForNewFiles) {
  Put("bbs/sub/3.msg", "sent");
  Put("bbs/sub/4.msg", "sent");
  auto platform = Make(NewFileCase::kLower);
  std::vector<DirEntry> entries;
  // This search fills the index. Without it the two names erased next would not be stale entries,
  // and the test would show nothing.
  ASSERT_EQ(platform->FindFiles("C:\\SUB\\*.MSG", 0, &entries), kNoError);
  ASSERT_EQ(entries.size(), 2u) << "the folder is read";
  ASSERT_EQ(unlink(Host("bbs/sub/3.msg").c_str()), 0);
  ASSERT_EQ(unlink(Host("bbs/sub/4.msg").c_str()), 0);
  // Starts as true so that the false checked below must have been written by CanReplace.
  bool exists = true;
  EXPECT_EQ(platform->CanReplace("C:\\SUB\\3.MSG", OpenMode::kReplace, &exists), kNoError);
  EXPECT_FALSE(exists);
  uint32_t time = 0;
  EXPECT_EQ(platform->GetFileTime("C:\\SUB\\3.MSG", &time), kFileNotFound);
  // 3.MSG has already been looked up twice since it was erased, but 4.MSG has not, so OpenNew must
  // also cope with a stale name that no earlier call asked about.
  for (const char* name : {"C:\\SUB\\3.MSG", "C:\\SUB\\4.MSG"}) {
    SCOPED_TRACE(name);
    HostHandle handle = -1;
    ASSERT_EQ(platform->OpenNew(name, OpenMode::kReplace, &handle), kNoError);
    ASSERT_EQ(platform->WriteAt(handle, 0, {reinterpret_cast<const uint8_t*>("new"), 3}), kNoError);
    EXPECT_EQ(platform->Close(handle), kNoError);
  }
  // The names follow the lower-case setting: 3.MSG is made as 3.msg.
  EXPECT_EQ(Contents("bbs/sub/3.msg"), "new");
  EXPECT_EQ(Contents("bbs/sub/4.msg"), "new");
  EXPECT_EQ(Listing("bbs/sub"), (std::vector<std::string>{"3.msg", "4.msg"}));
}

TEST_F(HostPlatformTest, NewNamesFollowTheCaseSetting) {
  Put("bbs/Keep.Me", "old");
  struct Case {
    NewFileCase new_case;
    const char* dos;
    bool directory;
    const char* host;  // the only spelling that may exist afterwards
  };
  // The two KEEP.ME rows replace a file that stands, so its spelling Keep.Me stays under either
  // setting. The setting counts only for names that are new.
  const Case cases[] = {
      {NewFileCase::kAsGiven, "C:\\SUB\\NewFile.TXT", false, "bbs/sub/NewFile.TXT"},
      {NewFileCase::kLower, "c:\\Sub\\NewFile.TXT", false, "bbs/sub/newfile.txt"},
      {NewFileCase::kAsGiven, "C:\\KEEP.ME", false, "bbs/Keep.Me"},
      {NewFileCase::kLower, "C:\\KEEP.ME", false, "bbs/Keep.Me"},
      {NewFileCase::kAsGiven, "C:\\NewDir", true, "bbs/NewDir"},
      {NewFileCase::kLower, "C:\\NewDir", true, "bbs/newdir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    auto platform = Make(c.new_case);
    // Counted afresh for each row, as the difference is what shows a second spelling made beside
    // the first.
    const std::vector<std::string> before_sub = Listing("bbs/sub"), before = Listing("bbs");
    if (c.directory) {
      EXPECT_EQ(platform->MakeDir(c.dos), kNoError);
    } else {
      EXPECT_EQ(WriteFile(*platform, c.dos, "new"), kNoError);
      EXPECT_EQ(Contents(c.host), "new");
    }
    EXPECT_TRUE(Exists(c.host));
    // Exactly one entry more, or none when an existing file was replaced.
    const size_t grown =
        Listing("bbs").size() + Listing("bbs/sub").size() - before.size() - before_sub.size();
    // Before a row, bbs holds Keep.Me and sub, and bbs/sub is empty, which makes 2. A new file or
    // directory makes 3, so one more. A KEEP.ME made beside Keep.Me would also give one more,
    // where none is allowed.
    EXPECT_EQ(grown, std::string_view(c.host) == "bbs/Keep.Me" ? 0u : 1u);
    // Without this the next row would find the name taken: NewFile.TXT left by the first row would
    // keep its spelling, and the second row's newfile.txt would not appear.
    if (std::string_view(c.host) != "bbs/Keep.Me") std::filesystem::remove(Host(c.host));
  }
}

// Puts a search result on one line in the order found, so that names, attributes and sorting are
// checked by one comparison: a plain file and a directory give "A.MSG:20 SubDir:10".
std::string Summary(const std::vector<DirEntry>& entries) {
  std::string text;
  for (const DirEntry& entry : entries) {
    char attributes[8];
    std::snprintf(attributes, sizeof attributes, ":%02X", entry.attributes);
    text += (text.empty() ? "" : " ") + entry.name + attributes;
  }
  return text;
}

TEST_F(HostPlatformTest, FindFilesMatchesFiltersAndSorts) {
  // The last four names hold a newline, a tab, a backslash and a colon, and are expected in no
  // result: a DOS program could not take them back as paths.
  for (const char* name : {"files/A.MSG", "files/b.msg", "files/c.txt", "files/NOEXT",
                           "files/.hidden.msg", "files/evil\nname.msg", "files/tab\tname.msg",
                           "files/back\\slash.msg", "files/colon:name.msg"}) {
    Put(name, "abc");
  }
  Put("files/ro.msg", "", 0444);
  ASSERT_EQ(mkdir(Host("files/SubDir").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Host("files/.git").c_str(), 0755), 0);
  // Neither a file nor a directory, so it must stay out even where its name matches *.MSG.
  ASSERT_EQ(mkfifo(Host("files/pipe.msg").c_str(), 0644), 0);
  // Proves the host took the odd name, so its absence from the results is the filter's doing.
  ASSERT_TRUE(Exists("files/evil\nname.msg"));
  auto platform = Make();
  // Gives the rows "..\*.TXT" and "D:*.TXT" a current directory that is not the drive's root.
  ASSERT_EQ(platform->ChangeDir("D:\\SUBDIR"), kNoError);
  struct Case {
    const char* pattern;
    uint8_t mask;
    const char* found;
  };
  const Case cases[] = {
      {"D:\\*.MSG", 0, "A.MSG:20 b.msg:20 ro.msg:21"},
      {"D:\\*.*", 0, "A.MSG:20 NOEXT:20 b.msg:20 c.txt:20 ro.msg:21"},
      {"d:/*", kAttrReadOnly | kAttrArchive, "NOEXT:20"},  // no extension, as "*."
      {"D:\\??.MSG", 0, "A.MSG:20 b.msg:20 ro.msg:21"},
      {"D:\\*.*", kAttrDirectory, "A.MSG:20 NOEXT:20 SubDir:10 b.msg:20 c.txt:20 ro.msg:21"},
      {"D:\\*.MSG", kAttrHidden, ".hidden.msg:22 A.MSG:20 b.msg:20 ro.msg:21"},
      {"D:\\*.*", kAttrAnyFile,
       ".git:12 .hidden.msg:22 A.MSG:20 NOEXT:20 SubDir:10 b.msg:20 c.txt:20 ro.msg:21"},
      {"D:\\NOEXT.*", 0, "NOEXT:20"},
      {"D:\\?.msg", 0, "A.MSG:20 b.msg:20"},
      {"..\\*.TXT", 0, "c.txt:20"},
      {"D:*.TXT", 0, ""},  // D: is current, so this searches the empty SubDir
      {"D:\\SUBDIR", kAttrDirectory, "SubDir:10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<DirEntry> entries;
    const int16_t code = platform->FindFiles(c.pattern, c.mask, &entries);
    EXPECT_EQ(code, std::string_view(c.found).empty() ? 18 : kNoError);
    EXPECT_EQ(Summary(entries), c.found);
  }
  {
    // Sizes as DOS gives them: a file's bytes, none for a directory.
    std::vector<DirEntry> entries;
    ASSERT_EQ(platform->FindFiles("D:\\*.*", kAttrDirectory, &entries), kNoError);
    std::string sizes;
    for (const DirEntry& entry : entries) {
      sizes += entry.name + "=" + std::to_string(entry.size) + " ";
    }
    // SubDir must give 0 whatever size the host reports for a directory; ro.msg is 0 because it
    // was made empty.
    EXPECT_EQ(sizes, "A.MSG=3 NOEXT=3 SubDir=0 b.msg=3 c.txt=3 ro.msg=0 ");
  }
  const struct {
    const char* pattern;
    int16_t code;
  } failures[] = {{"D:\\*.ZIP", 18},
                  {"D:\\.", 18},
                  {"D:\\..", 18},
                  {"D:\\NODIR\\*.*", kPathNotFound},
                  {"E:\\*.*", kPathNotFound},
                  {"D:\\A.MSG\\*.*", kPathNotFound}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.pattern);
    // Starts with one entry, so the check below shows that a failed search empties the caller's
    // list.
    std::vector<DirEntry> entries(1);
    EXPECT_EQ(platform->FindFiles(f.pattern, kAttrAnyFile, &entries), f.code);
    EXPECT_TRUE(entries.empty());
  }
}

TEST_F(HostPlatformTest, SearchByAnExactNameGivesThatSpellingFirst) {
  Put("files/foo.zip", "lower");
  Put("files/FOO.ZIP", "upper");
  Put("files/Foo.Zip", "mixed");
  auto platform = Make();
  struct Case {
    const char* pattern;
    const char* found;
  };
  // Only the spelling asked for moves to the front, and the others keep their bytewise order: for
  // Foo.Zip the rest stay FOO.ZIP, then foo.zip.
  const Case cases[] = {
      {"D:\\foo.zip", "foo.zip:20 FOO.ZIP:20 Foo.Zip:20"},
      {"D:\\Foo.Zip", "Foo.Zip:20 FOO.ZIP:20 foo.zip:20"},
      {"D:\\FOO.ZIP", "FOO.ZIP:20 Foo.Zip:20 foo.zip:20"},
      {"D:\\fOO.ZIP", "FOO.ZIP:20 Foo.Zip:20 foo.zip:20"},  // no such spelling: bytewise
      {"D:\\foo.zi?", "FOO.ZIP:20 Foo.Zip:20 foo.zip:20"},  // a wildcard lists bytewise
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<DirEntry> entries;
    EXPECT_EQ(platform->FindFiles(c.pattern, 0, &entries), kNoError);
    EXPECT_EQ(Summary(entries), c.found);
  }
}

TEST_F(HostPlatformTest, FileTimesAreLocalAndRoundTrip) {
  // A zone with summer time: the January row is one hour ahead of UTC and the July row two, so a
  // fixed offset would fail one of them.
  ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  Put("bbs/T.DAT", "12345");
  auto platform = Make();
  // The seconds are even because the packed format counts them in twos; an odd one could not come
  // back unchanged. 1980 is the first year it can hold.
  const DosDateTime times[] = {{1980, 1, 1, 0, 0, 0},
                               {1995, 1, 15, 23, 59, 58},
                               {2024, 7, 1, 1, 30, 0},
                               {2099, 12, 31, 12, 0, 2}};
  for (const DosDateTime& t : times) {
    const uint32_t packed = PackDosTime(t);
    SCOPED_TRACE(packed);
    ASSERT_EQ(platform->SetFileTime("c:\\t.dat", packed), kNoError);
    uint32_t got = 0;
    EXPECT_EQ(platform->GetFileTime("C:\\T.DAT", &got), kNoError);
    EXPECT_EQ(got, packed);
    struct tm local {};
    local.tm_year = t.year - 1900, local.tm_mon = t.month - 1, local.tm_mday = t.day;
    local.tm_hour = t.hour, local.tm_min = t.minute, local.tm_sec = t.second;
    // Leaves it to mktime to work out whether summer time holds on that date.
    local.tm_isdst = -1;
    struct stat status;
    ASSERT_EQ(stat(Host("bbs/T.DAT").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, mktime(&local));
    std::vector<DirEntry> entries;
    ASSERT_EQ(platform->FindFiles("C:\\T.*", 0, &entries), kNoError);
    ASSERT_EQ(entries.size(), 1u);
    // The search has to show the time just set, not one remembered from the round before.
    EXPECT_EQ(entries[0].dos_time, packed);
    EXPECT_EQ(entries[0].size, 5u);
  }
  // An odd second on the host falls to the even one below.
  struct tm local {};
  local.tm_year = 120, local.tm_mon = 4, local.tm_mday = 6;
  local.tm_hour = 7, local.tm_min = 8, local.tm_sec = 9, local.tm_isdst = -1;
  // Sets the modification time and leaves the access time alone.
  const struct timespec host_times[2] = {{0, UTIME_OMIT}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("bbs/T.DAT").c_str(), host_times, 0), 0);
  uint32_t got = 0;
  ASSERT_EQ(platform->GetFileTime("C:\\T.DAT", &got), kNoError);
  // The host's 7:08:09 packs as 7:08:08.
  EXPECT_EQ(got, PackDosTime({2020, 5, 6, 7, 8, 8}));

  EXPECT_EQ(platform->GetFileTime("C:\\NONE.DAT", &got), kFileNotFound);
  EXPECT_EQ(platform->SetFileTime("C:\\NONE.DAT", got), kFileNotFound);
  EXPECT_EQ(platform->GetFileTime("C:\\NODIR\\T.DAT", &got), kPathNotFound);
}

TEST_F(HostPlatformTest, MakeDir) {
  Put("bbs/FILE", "");
  auto platform = Make();
  // The order matters: the second row collides with the directory the first one made, though its
  // case differs.
  const struct {
    const char* dos;
    int16_t code;
  } cases[] = {{"C:\\NEW", kNoError},
               {"C:\\new", kAccessDenied},
               {"C:\\FILE", kAccessDenied},
               {"C:\\NO\\NEW", kPathNotFound},
               {"E:\\NEW", kPathNotFound}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(platform->MakeDir(c.dos), c.code);
  }
  struct stat status;
  ASSERT_EQ(stat(Host("bbs/NEW").c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // The new directory is known to be empty: filling it reads no directory.
  const size_t reads = platform->directory_reads();
  EXPECT_EQ(WriteFile(*platform, "C:\\NEW\\A.TXT", "a"), kNoError);
  EXPECT_EQ(ReadFile(*platform, "c:\\new\\a.txt"), "a");
  EXPECT_EQ(platform->directory_reads(), reads);
}

TEST_F(HostPlatformTest, LargeDirectoryIsReadOnceAndLookupsStayFast) {
  constexpr int kFiles = 20000;
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "files/file%05d.dat", i);
    int fd = open(Host(name).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  auto platform = Make();
  // Taken before the first lookup, so the single read allowed below is the one that fills the
  // index of files.
  const size_t reads = platform->directory_reads();
  const auto start = std::chrono::steady_clock::now();
  int found = 0;
  uint32_t time = 0;
  for (int i = 0; i < kFiles; ++i) {
    // 7919 shares no factor with 20000, so the steps reach each file once in a scattered order: 0,
    // 7919, 15838, 3757 and so on. Neighbouring lookups thus gain nothing from the order in which
    // the files were made.
    std::snprintf(name, sizeof name, "D:\\FILE%05d.DAT", (i * 7919) % kFiles);
    if (platform->GetFileTime(name, &time) == kNoError) ++found;
  }
  // A miss must be answered from the index too; the count of reads is checked after it.
  EXPECT_EQ(platform->GetFileTime("D:\\NOPE.DAT", &time), kFileNotFound);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(found, kFiles);
  EXPECT_EQ(platform->directory_reads(), reads + 1);
  // A scan of the directory per lookup would take minutes; the bound leaves
  // room for a sanitizer build on a loaded machine.
  EXPECT_LT(seconds, 10.0);
  std::vector<DirEntry> entries;
  EXPECT_EQ(platform->FindFiles("D:\\FILE1*.DAT", 0, &entries), kNoError);
  // FILE1*.DAT covers file10000 to file19999.
  EXPECT_EQ(entries.size(), 10000u);
  EXPECT_EQ(entries.front().name, "file10000.dat");
  EXPECT_EQ(platform->directory_reads(), reads + 1);
}

TEST_F(HostPlatformTest, ClockIsLocalTime) {
  // Twelve or thirteen hours from UTC, so a clock read as UTC would fall far outside the two
  // bounds.
  ScopedTimeZone zone("NZST-12NZDT,M9.5.0,M4.1.0/3");
  auto platform = Make();
  // Not std::time: it may read a coarse clock that lags the one the platform reads.
  using std::chrono::system_clock;
  const time_t before = system_clock::to_time_t(system_clock::now());
  const ClockReading now = platform->ReadClock();
  const time_t after = system_clock::to_time_t(system_clock::now());
  struct tm local {};
  local.tm_year = now.year - 1900, local.tm_mon = now.month - 1, local.tm_mday = now.day;
  local.tm_hour = now.hour, local.tm_min = now.minute, local.tm_sec = now.second;
  local.tm_isdst = -1;
  // mktime also fills in tm_wday from the date, so it has to run before the day of the week is
  // compared.
  const time_t reading = mktime(&local);
  EXPECT_GE(reading, before);
  EXPECT_LE(reading, after);
  EXPECT_EQ(now.day_of_week, local.tm_wday);
  EXPECT_LT(now.hundredths, 100);
}

TEST_F(HostPlatformTest, TimerTicksEvery55Microseconds) {
  auto platform = Make();
  // The two readings are enclosed by a longer and a shorter measured span, so a slow machine
  // widens the bounds instead of failing the test.
  const auto outer_start = std::chrono::steady_clock::now();
  const uint16_t first = platform->TimerTicks();
  const auto inner_start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto inner_end = std::chrono::steady_clock::now();
  const uint16_t last = platform->TimerTicks();
  const auto outer_end = std::chrono::steady_clock::now();
  using Micros = std::chrono::duration<double, std::micro>;
  // The cast back to 16 bits keeps the distance right when the counter wraps: from 65500 to 328 is
  // 364 ticks.
  const int ticks = static_cast<uint16_t>(last - first);
  // The 20 ms sleep is about 363 ticks of 55 microseconds. One tick is allowed either way, as a
  // reading may fall anywhere within a tick.
  EXPECT_GE(ticks, static_cast<int>(Micros(inner_end - inner_start).count() / 55) - 1);
  EXPECT_LE(ticks, static_cast<int>(Micros(outer_end - outer_start).count() / 55) + 1);
}

TEST_F(HostPlatformTest, FreeMemoryIsPlausible) {
  const uint64_t bytes = Make()->FreeMemory();
  // The real figure differs by machine, so only its size is checked: more than 1 MiB and less than
  // 1 PiB.
  EXPECT_GT(bytes, uint64_t{1} << 20);
  EXPECT_LT(bytes, uint64_t{1} << 50);
}

TEST_F(HostPlatformTest, ConsoleWritesExactBytesThroughItsBuffer) {
  const std::string path = Host("console");
  int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The length is given because text built from a bare pointer would end at the NUL. Escape,
  // carriage return and NUL must all arrive unchanged.
  const std::string bytes = std::string("\x1b[2Jline\r\n\0\x1a\n", 12);
  {
    HostPlatform platform("", NewFileCase::kAsGiven, fd);
    platform.ConsoleWrite(bytes);
    EXPECT_EQ(Contents("console"), "");  // still in the buffer
    platform.ConsoleFlush();
    EXPECT_EQ(Contents("console"), bytes);
    platform.ConsoleWrite("head");
    const std::string big(100000, 'x');
    platform.ConsoleWrite(big);  // more than the buffer holds goes out at once, after "head"
    EXPECT_EQ(Contents("console"), bytes + "head" + big);
    // Not flushed: the platform's end at the closing brace has to write it, which the check after
    // the block shows.
    platform.ConsoleWrite("tail");
  }
  EXPECT_EQ(Contents("console"), bytes + "head" + std::string(100000, 'x') + "tail");
  close(fd);
}

TEST_F(HostPlatformTest, FromEnvironment) {
  const char* old_drives = std::getenv("QUORVANE_DRIVES");
  const char* old_case = std::getenv("QUORVANE_CASE");
  // Copied because the pointers from getenv may no longer hold once setenv changes the same
  // variable.
  const std::string saved_drives = old_drives ? old_drives : "",
                    saved_case = old_case ? old_case : "";
  struct Case {
    const char* case_setting;  // nullptr: unset
    const char* host;
  };
  // The setting is read in any case, so "Lower" works. Unset or an unknown word leaves new names
  // as given.
  const Case cases[] = {{"Lower", "bbs/env.txt"}, {nullptr, "bbs/ENV.txt"}, {"odd", "bbs/ENV.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    setenv("QUORVANE_DRIVES", ("Q=" + Host("other") + ";C=" + Host("bbs")).c_str(), 1);
    if (c.case_setting)
      setenv("QUORVANE_CASE", c.case_setting, 1);
    else
      unsetenv("QUORVANE_CASE");
    auto platform = HostPlatformFromEnvironment();
    EXPECT_EQ(WriteFile(*platform, "C:\\ENV.txt", "e"), kNoError);
    EXPECT_EQ(Contents(c.host), "e");
    // A file left standing would keep its spelling in the next row: after env.txt, no ENV.txt
    // would be made.
    std::filesystem::remove(Host(c.host));
  }
  // The environment belongs to the whole process, so later tests would see a change left here. The
  // old pointer tells a variable that was unset from one that was empty.
  if (old_drives)
    setenv("QUORVANE_DRIVES", saved_drives.c_str(), 1);
  else
    unsetenv("QUORVANE_DRIVES");
  if (old_case)
    setenv("QUORVANE_CASE", saved_case.c_str(), 1);
  else
    unsetenv("QUORVANE_CASE");
}

}  // namespace
}  // namespace quorvane
