// The overlay on a scratch host tree: the run sees its own writes, the host
// keeps every name, byte and time, and Changes() tells what would have changed.
#include "platform/overlay_platform.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/dos_names.h"
#include "platform/testing/host_platform_fixture.h"

namespace quorvane {
namespace {

// The span only points into the text and copies nothing, so the text must outlive it; the literals
// passed here last for the whole program. The length leaves out a literal's closing zero: "bbbb"
// gives four bytes.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class OverlayPlatformTest : public testing_platform::HostPlatformTest {
 protected:
  // Every name under the scratch root with its size, mode, times and bytes.
  std::string TreeState() const {
    // One line for each entry, so that two states compare as plain strings and a failure prints
    // the lines that differ.
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      struct stat status;
      // lstat describes a symbolic link itself, not the file it points to.
      lstat(entry.path().c_str(), &status);
      // The change time is there because putting a modification time back moves it, so a write
      // hidden that way would still show. Access times are left out, since reading, as Contents
      // does below, may move them.
      std::string line =
          entry.path().string() + " " + std::to_string(status.st_size) + " " +
          std::to_string(status.st_mode) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
          std::to_string(status.st_mtim.tv_nsec) + " " + std::to_string(status.st_ctim.tv_nsec);
      if (entry.is_regular_file())
        line += " " + Contents(entry.path().string().substr(root_.size() + 1));
      lines.push_back(line);
    }
    // Making or erasing a name directly in bbs moves this time, so a temporary that came and went
    // on the host would show although no file is left of it.
    lines.push_back(
        "root " + std::to_string(
                      std::filesystem::last_write_time(root_ + "/bbs").time_since_epoch().count()));
    // The directory iterator promises no order; without the sort, two equal trees could give
    // different strings.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }
  // The file must exist already, as kAppend makes none. The write starts at the size just read,
  // which is the end of the file.
  static int16_t Append(Platform& platform, std::string_view path, std::string_view text) {
    HostHandle handle = -1;
    int16_t code = platform.Open(path, OpenMode::kAppend, &handle);
    if (code != kNoError) return code;
    uint64_t size = 0;
    platform.FileSize(handle, &size);
    code = platform.WriteAt(handle, size, Bytes(text));
    platform.Close(handle);
    return code;
  }
  // Gives "name:size" strings in the order the search returned them. The search's own code is
  // dropped, so one that adds no entries is an empty list.
  static std::vector<std::string> Names(Platform& platform, std::string_view pattern) {
    std::vector<DirEntry> entries;
    platform.FindFiles(pattern, kAttrAnyFile, &entries);
    std::vector<std::string> names;
    for (const DirEntry& entry : entries)
      names.push_back(entry.name + ":" + std::to_string(entry.size));
    return names;
  }
};

// Each file gets a different kind of change. The result is then checked by reading back, by
// directory search and by Changes(), and last the host tree is compared with its state before.
TEST_F(OverlayPlatformTest, TheRunSeesItsWritesAndTheHostKeepsEverything) {
  Put("bbs/REPORT.TXT", "old report\r\n");
  Put("bbs/SYSTEM.LOG", "line 1\r\n");
  Put("bbs/USERS.BBS", "AAAABBBBCCCC");
  Put("bbs/GONE.TMP", "scratch");
  Put("bbs/sub/GOT.ZIP", "zip");
  auto host = Make();
  // Taken after Make(), so that anything the making does to the tree is in both states and cannot
  // pass for a change by the overlay.
  const std::string before = TreeState();
  {
    // The inner block ends the overlay's life before the tree is compared again, so its destructor
    // is covered too.
    OverlayPlatform overlay(*host);
    ASSERT_EQ(WriteFile(overlay, "C:\\REPORT.TXT", "new report\r\n"), kNoError);
    // The lower-case path must reach SYSTEM.LOG. Eight bytes are added to the eight there, hence
    // the size of 16 in the search below.
    ASSERT_EQ(Append(overlay, "C:\\system.log", "line 2\r\n"), kNoError);
    HostHandle handle = -1;
    ASSERT_EQ(overlay.Open("C:\\USERS.BBS", OpenMode::kReadWrite, &handle), kNoError);
    // Bytes 4 to 7 of 12 are overwritten in place. The old contents are then no longer the start
    // of the new, so this counts as kReplaced and not kAppended.
    ASSERT_EQ(overlay.WriteAt(handle, 4, Bytes("bbbb")), kNoError);
    ASSERT_EQ(overlay.Close(handle), kNoError);
    ASSERT_EQ(WriteFile(overlay, "C:\\NEW.LST", "list"), kNoError);
    ASSERT_EQ(overlay.Erase("C:\\GONE.TMP"), kNoError);
    ASSERT_EQ(overlay.Rename("C:\\SUB\\GOT.ZIP", "C:\\MOVED.ZIP"), kNoError);
    // Setting the time adds no change of its own: the list below still has six entries, and the
    // one for MOVED.ZIP is a plain rename.
    ASSERT_EQ(overlay.SetFileTime("C:\\MOVED.ZIP", PackDosTime({1989, 12, 4, 9, 0, 0})), kNoError);

    EXPECT_EQ(ReadFile(overlay, "C:\\REPORT.TXT"), "new report\r\n");
    EXPECT_EQ(ReadFile(overlay, "C:\\SYSTEM.LOG"), "line 1\r\nline 2\r\n");
    EXPECT_EQ(ReadFile(overlay, "C:\\new.lst"), "list");
    // ReadFile turns a failure into text; 2 is kFileNotFound.
    EXPECT_EQ(ReadFile(overlay, "C:\\GONE.TMP"), "<error 2>");
    EXPECT_EQ(ReadFile(overlay, "C:\\MOVED.ZIP"), "zip");
    uint32_t time = 0;
    ASSERT_EQ(overlay.GetFileTime("C:\\MOVED.ZIP", &time), kNoError);
    EXPECT_EQ(time, PackDosTime({1989, 12, 4, 9, 0, 0}));
    // The directory search merges: erased and moved names gone, new ones in, sizes as now.
    EXPECT_EQ(Names(overlay, "C:\\*.*"),
              (std::vector<std::string>{"MOVED.ZIP:3", "NEW.LST:4", "REPORT.TXT:12",
                                        "SYSTEM.LOG:16", "USERS.BBS:12", "sub:0"}));
    // GOT.ZIP was the only file there, so moving it out must leave its old directory empty to a
    // search.
    EXPECT_EQ(Names(overlay, "C:\\SUB\\*.*"), std::vector<std::string>{});

    using K = FileChange::Kind;
    const std::string bbs = Host("bbs");
    std::vector<FileChange> changes = overlay.Changes();
    // Stops the test on a wrong count, because the loop below indexes want by the position in
    // changes.
    ASSERT_EQ(changes.size(), 6u);
    struct Want {
      K kind;
      std::string path, from, before, after;
    } const want[] = {
        {K::kReplaced, bbs + "/REPORT.TXT", "", "old report\r\n", "new report\r\n"},
        {K::kAppended, bbs + "/SYSTEM.LOG", "", "line 1\r\n", "line 1\r\nline 2\r\n"},
        {K::kReplaced, bbs + "/USERS.BBS", "", "AAAABBBBCCCC", "AAAAbbbbCCCC"},
        {K::kCreated, bbs + "/NEW.LST", "", "", "list"},
        {K::kErased, bbs + "/GONE.TMP", "", "scratch", ""},
        {K::kRenamed, bbs + "/MOVED.ZIP", bbs + "/sub/GOT.ZIP", "zip", "zip"},
    };
    for (size_t i = 0; i < changes.size(); ++i) {
      SCOPED_TRACE(want[i].path);
      EXPECT_EQ(changes[i].kind, want[i].kind);
      EXPECT_EQ(changes[i].path, want[i].path);
      EXPECT_EQ(changes[i].from_path, want[i].from);
      EXPECT_EQ(changes[i].before, want[i].before);
      EXPECT_EQ(changes[i].after, want[i].after);
    }
  }
  EXPECT_EQ(TreeState(), before);
}

// Changes() goes by the state at the end of the run, not by the calls made: three names are
// touched first and the list must still be empty.
TEST_F(OverlayPlatformTest, WhatEndsAsItBeganIsNoChange) {
  Put("bbs/SAME.TXT", "same");
  Put("bbs/LOG.TXT", "old log");
  auto host = Make();
  OverlayPlatform overlay(*host);
  ASSERT_EQ(WriteFile(overlay, "C:\\SAME.TXT", "same"), kNoError);  // written with its own bytes
  ASSERT_EQ(WriteFile(overlay, "C:\\QUORVANE.$$$", "temp"), kNoError);
  ASSERT_EQ(overlay.Erase("C:\\QUORVANE.$$$"), kNoError);  // a temporary that came and went
  HostHandle handle = -1;
  // A replacement becomes the file only on Close, so dropping it with Abandon must leave no
  // DROPPED.TXT, even inside the run.
  ASSERT_EQ(overlay.Open("C:\\DROPPED.TXT", OpenMode::kReplace, &handle), kNoError);
  ASSERT_EQ(overlay.WriteAt(handle, 0, Bytes("never")), kNoError);
  overlay.Abandon(handle);
  EXPECT_EQ(ReadFile(overlay, "C:\\DROPPED.TXT"), "<error 2>");
  EXPECT_TRUE(overlay.Changes().empty());

  // A log cut through a temporary: erased, then the temporary renamed onto it.
  ASSERT_EQ(WriteFile(overlay, "C:\\QUORVANE.$$$", "new log"), kNoError);
  // The erase has to come first, as Rename refuses a target that exists.
  ASSERT_EQ(overlay.Erase("C:\\LOG.TXT"), kNoError);
  ASSERT_EQ(overlay.Rename("C:\\QUORVANE.$$$", "C:\\LOG.TXT"), kNoError);
  std::vector<FileChange> changes = overlay.Changes();
  // The temporary's name was absent at the start and is absent at the end, so it drops out.
  // LOG.TXT is on the host and now holds other bytes, so erase and rename together come out as one
  // kReplaced.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].kind, FileChange::Kind::kReplaced);
  EXPECT_EQ(changes[0].before, "old log");
  EXPECT_EQ(changes[0].after, "new log");
  EXPECT_EQ(Listing("bbs"), (std::vector<std::string>{"LOG.TXT", "SAME.TXT", "sub"}));
}

TEST_F(OverlayPlatformTest, NewFilesAreNamedAsTheHostWouldNameThem) {
  // With kLower a new NEW.MSG is stored as new.msg, while kReplaceAsNamed keeps Copy.ZIP as
  // spelled.
  auto host = Make(NewFileCase::kLower);
  OverlayPlatform overlay(*host);
  HostHandle handle = -1;
  ASSERT_EQ(overlay.Open("C:\\Copy.ZIP", OpenMode::kReplaceAsNamed, &handle), kNoError);
  // Closed without a write, which still makes an empty file: it appears with size 0 and counts as
  // a change.
  ASSERT_EQ(overlay.Close(handle), kNoError);
  ASSERT_EQ(WriteFile(overlay, "C:\\NEW.MSG", "m"), kNoError);
  EXPECT_EQ(Names(overlay, "C:\\*.*"),
            (std::vector<std::string>{"Copy.ZIP:0", "new.msg:1", "sub:0"}));
  EXPECT_EQ(Names(overlay, "C:\\COPY.ZIP"), std::vector<std::string>{"Copy.ZIP:0"});
  std::vector<FileChange> changes = overlay.Changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].path, Host("bbs") + "/Copy.ZIP");
  EXPECT_EQ(changes[1].path, Host("bbs") + "/new.msg");
  EXPECT_EQ(Listing("bbs"), std::vector<std::string>{"sub"});
}

TEST_F(OverlayPlatformTest, BusyFlagsAreTakenInMemoryAndHeldOnesStayHeld) {
  Put("bbs/00020005.bsy", "");  // the mailer's, in its own case
  auto host = Make();
  const std::string before = TreeState();
  {
    OverlayPlatform overlay(*host);
    // The host's flag is spelled in lower case, so this passes only if the test for an existing
    // name ignores case.
    EXPECT_EQ(overlay.CreateExclusive("C:\\00020005.BSY"), kAccessDenied);
    ASSERT_EQ(overlay.CreateExclusive("C:\\00020007.BSY"), kNoError);
    EXPECT_EQ(overlay.CreateExclusive("C:\\00020007.bsy"), kAccessDenied);
    EXPECT_EQ(Names(overlay, "C:\\*.BSY"),
              (std::vector<std::string>{"00020005.bsy:0", "00020007.BSY:0"}));
    EXPECT_EQ(overlay.CreateExclusive("C:\\NODIR\\00020007.BSY"), kPathNotFound);
    ASSERT_EQ(overlay.Erase("C:\\00020007.BSY"), kNoError);
    EXPECT_EQ(overlay.CreateExclusive("C:\\00020007.BSY"), kNoError);  // free again
    // The last flag must go as well, or Changes() would list it as a created file.
    ASSERT_EQ(overlay.Erase("C:\\00020007.BSY"), kNoError);
    EXPECT_TRUE(overlay.Changes().empty());
  }
  EXPECT_EQ(TreeState(), before);
}

// The opens are compared with what the real host platform answers for the same path and mode, so
// the table needs no expected codes.
TEST_F(OverlayPlatformTest, RefusesWhatTheHostRefuses) {
  Put("bbs/RO.DAT", "ro", 0444);
  Put("bbs/A.TXT", "a");
  Put("bbs/B.TXT", "b");
  auto host = Make();
  OverlayPlatform overlay(*host);
  struct Case {
    OpenMode mode;
    const char* dos;
  } const opens[] = {
      {OpenMode::kRead, "C:\\NONE.DAT"},
      {OpenMode::kReadWrite, "C:\\NONE.DAT"},
      {OpenMode::kAppend, "C:\\NONE.DAT"},
      {OpenMode::kRead, "C:\\NODIR\\X.DAT"},
      {OpenMode::kReplace, "C:\\NODIR\\X.DAT"},
      {OpenMode::kRead, "E:\\X.DAT"},
      {OpenMode::kRead, "C:\\SUB"},
      {OpenMode::kAppend, "C:\\SUB"},
      {OpenMode::kReplace, "C:\\SUB"},
      {OpenMode::kReplace, "C:\\"},
      {OpenMode::kReadWrite, "C:\\RO.DAT"},
      {OpenMode::kReplace, "C:\\ro.dat"},
      {OpenMode::kRead, "C:\\RO.DAT"},
      {OpenMode::kReplace, "C:\\A.TXT"},
  };
  for (const Case& c : opens) {
    SCOPED_TRACE(c.dos);
    HostHandle host_handle = -1, overlay_handle = -1;
    const int16_t want = host->Open(c.dos, c.mode, &host_handle);
    // Two cases succeed, reading RO.DAT and replacing A.TXT. Closing the latter would put an empty
    // file in place of "a", which the later checks rely on.
    if (want == kNoError) host->Abandon(host_handle);
    EXPECT_EQ(overlay.Open(c.dos, c.mode, &overlay_handle), want);
    if (want == kNoError) overlay.Abandon(overlay_handle);
  }
  EXPECT_EQ(overlay.Erase("C:\\NONE.DAT"), kFileNotFound);
  // POSIX lets a file without write permission be removed from a writable directory, so this
  // refusal follows DOS and its read-only attribute.
  EXPECT_EQ(overlay.Erase("C:\\RO.DAT"), kAccessDenied);
  EXPECT_EQ(overlay.Erase("C:\\SUB"), kAccessDenied);
  EXPECT_EQ(overlay.Rename("C:\\A.TXT", "C:\\B.TXT"), kAccessDenied);  // never onto a file
  EXPECT_EQ(overlay.Rename("C:\\NONE.DAT", "C:\\C.TXT"), kFileNotFound);
  EXPECT_EQ(overlay.Rename("C:\\A.TXT", "C:\\NODIR\\A.TXT"), kPathNotFound);
  // The target exists, but it is the same file under the upper-case key, so the rule against
  // renaming onto a file does not apply.
  EXPECT_EQ(overlay.Rename("C:\\a.txt", "C:\\A.TXT"), kNoError);  // a change of case only
  ASSERT_EQ(overlay.Erase("C:\\B.TXT"), kNoError);
  EXPECT_EQ(overlay.Erase("C:\\B.TXT"), kFileNotFound);
  EXPECT_EQ(overlay.Rename("C:\\A.TXT", "C:\\B.TXT"), kNoError);  // free again
  EXPECT_EQ(overlay.MakeDir("C:\\SUB"), kAccessDenied);
  std::vector<DirEntry> entries;
  EXPECT_EQ(overlay.FindFiles("C:\\NODIR\\*.*", kAttrAnyFile, &entries), kPathNotFound);
  // A missing directory and a directory without a match give different codes, 3 above and 18 here.
  EXPECT_EQ(overlay.FindFiles("C:\\*.ZIP", kAttrAnyFile, &entries), kNoMoreFiles);
  EXPECT_EQ(Contents("bbs/A.TXT"), "a");
  EXPECT_EQ(Contents("bbs/B.TXT"), "b");
}

TEST_F(OverlayPlatformTest, OpenHandlesKeepTheirBytesAcrossChanges) {
  Put("bbs/A.TXT", "first");
  auto host = Make();
  OverlayPlatform overlay(*host);
  HostHandle reader = -1, writer = -1;
  ASSERT_EQ(overlay.Open("C:\\A.TXT", OpenMode::kReplace, &writer), kNoError);
  ASSERT_EQ(overlay.WriteAt(writer, 0, Bytes("second")), kNoError);
  EXPECT_EQ(ReadFile(overlay, "C:\\A.TXT"), "first");  // not in place before Close
  ASSERT_EQ(overlay.Close(writer), kNoError);
  ASSERT_EQ(overlay.Open("C:\\A.TXT", OpenMode::kRead, &reader), kNoError);
  // The open handle shares ownership of the bytes, so they outlast the erased name and the reads
  // below still find "second".
  ASSERT_EQ(overlay.Erase("C:\\A.TXT"), kNoError);
  // The buffer is larger than the six bytes of the file: a short read is no error, and got tells
  // how much of the buffer counts.
  std::string text(16, '\0');
  size_t got = 0;
  ASSERT_EQ(overlay.ReadAt(reader, 0, {reinterpret_cast<uint8_t*>(text.data()), text.size()}, &got),
            kNoError);
  EXPECT_EQ(text.substr(0, got), "second");
  uint64_t size = 0;
  EXPECT_EQ(overlay.FileSize(reader, &size), kNoError);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(overlay.WriteAt(reader, 0, Bytes("x")), kAccessDenied);
  EXPECT_EQ(overlay.Close(reader), kNoError);
  EXPECT_EQ(overlay.Close(reader), kInvalidHandle);
  EXPECT_EQ(Contents("bbs/A.TXT"), "first");
}

}  // namespace
}  // namespace quorvane
