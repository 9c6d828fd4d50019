/*
 * Exercises text files and record files through Dos on top of a platform held in memory. A test
 * usually puts a file in place, works on it through Dos, closes it, and then compares the bytes
 * the platform holds and the pending error code. Where a write has to fail, FaultPlatform is set
 * between Dos and the memory. Much of the checking concerns order: what shows before Close, what a
 * held error code stops, and how buffered records and direct block transfers see each other.
 */
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault_platform.h"
#include "platform/memory_platform.h"

namespace quorvane {
namespace {

// Leaves the error code for the caller to take, and closes only a file that is open, since working
// on a closed one sets a code of its own.
std::vector<std::string> ReadAllLines(Dos& dos, std::string_view path) {
  TextFile file;
  dos.OpenText(file, path);
  std::vector<std::string> lines;
  std::string line;
  while (!dos.AtEnd(file)) {
    dos.ReadLine(file, &line);
    lines.push_back(line);
  }
  if (file.is_open()) dos.Close(file);
  return lines;
}

TEST(DosText, LineEndsAndCtrlZ) {
  struct Case {
    std::string contents;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"A\rB\r\n\r\nC", {"A", "B", "", "C"}},
      {"A\r\nB\x1a"
       "C\r\n",
       {"A", "B"}},
      {"\x1a"
       "A\r\n",
       {}},
  };
  for (const Case& c : cases) {
    MemoryPlatform platform;
    platform.PutFile("C:\\T.TXT", c.contents);
    Dos dos(platform);
    // The lower-case name without a drive must reach the file stored as C:\T.TXT.
    EXPECT_EQ(ReadAllLines(dos, "t.txt"), c.lines) << "contents: " << c.contents;
    EXPECT_EQ(dos.TakeFileError(), kNoError);
  }
}

TEST(DosText, LongLineIsCutAndItsRestSkipped) {
  MemoryPlatform platform;
  std::string long_line(300, 'x');
  // Marks the 255th character. A cut at exactly 255 leaves y as the last one, and the 45
  // characters behind it must not come back as a line of their own.
  long_line[254] = 'y';
  platform.PutFile("C:\\T.TXT", long_line + "\r\nNEXT\r\n");
  Dos dos(platform);
  std::vector<std::string> lines = ReadAllLines(dos, "T.TXT");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 255u);
  EXPECT_EQ(lines[0].back(), 'y');
  EXPECT_EQ(lines[1], "NEXT");
}

TEST(DosText, CrLfSplitAcrossReadBuffers) {
  // 64 KiB blocks: put the CR as the last byte of the first block.
  MemoryPlatform platform;
  std::string contents;
  while (contents.size() < 65535) contents += std::string(99, 'a') + "\r\n";
  // Cuts the text to 65534 bytes, so Z lands at offset 65534, CR at 65535 and LF at 65536, the
  // first byte of the second block.
  contents.resize(65535 - 1);
  contents += "Z\r\nTAIL\r\n";
  platform.PutFile("C:\\T.TXT", contents);
  Dos dos(platform);
  std::vector<std::string> lines = ReadAllLines(dos, "T.TXT");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "TAIL");
  // If the LF were taken for a line end of its own, an empty line would stand just before TAIL.
  EXPECT_NE(lines[lines.size() - 2], "");
}

TEST(DosText, WriteUsesCrLfAndReplacesOnlyAtClose) {
  MemoryPlatform platform;
  platform.PutFile("C:\\OUT.TXT", "old\r\n");
  Dos dos(platform);
  TextFile file;
  dos.CreateText(file, "out.txt");
  dos.WriteLine(file, "one");
  dos.Write(file, "two");
  dos.WriteLine(file, "");
  // The new text must stay out of sight until Close, so a reader still finds the old file
  // complete.
  EXPECT_EQ(platform.Contents("C:\\OUT.TXT"), "old\r\n");
  dos.Close(file);
  EXPECT_EQ(platform.Contents("C:\\OUT.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(dos.TakeFileError(), kNoError);
}

TEST(DosText, ALineNeverEndsInsideItself) {
  MemoryPlatform platform;
  Dos dos(platform);
  TextFile file;
  dos.CreateText(file, "out.txt");
  // Each CR and each LF inside the text becomes one blank, so the CR LF pair before d gives two.
  dos.WriteLine(file, "a\rb\nc\r\nd");
  dos.Write(file, "raw\n");  // Write keeps its bytes: the log library copies with it
  dos.Close(file);
  EXPECT_EQ(platform.Contents("C:\\OUT.TXT"), "a b c  d\r\nraw\n");
}

TEST(DosText, AbandonedReplacementKeepsOldFile) {
  MemoryPlatform platform;
  platform.PutFile("C:\\OUT.TXT", "old\r\n");
  Dos dos(platform);
  {
    TextFile file;
    dos.CreateText(file, "OUT.TXT");
    dos.WriteLine(file, "half");
  }  // destroyed while open, as when a fatal error unwinds a job
  EXPECT_EQ(platform.Contents("C:\\OUT.TXT"), "old\r\n");
}

// The mark has to go, because reading stops at Ctrl-Z and a line added behind it would never be
// seen.
TEST(DosText, AppendWritesOverTrailingCtrlZ) {
  MemoryPlatform platform;
  platform.PutFile("C:\\LOG.TXT", "first\r\n\x1a");
  Dos dos(platform);
  TextFile file;
  dos.AppendText(file, "LOG.TXT");
  dos.WriteLine(file, "second");
  dos.Close(file);
  EXPECT_EQ(platform.Contents("C:\\LOG.TXT"), "first\r\nsecond\r\n");
}

TEST(DosText, AppendEndsAnUnendedLastLineFirst) {
  struct Case {
    const char* before;
    // CR LF is added first only if the text before any Ctrl-Z lacks a line end; a lone CR or LF
    // counts as one and is kept as it is. An empty file, or one with just the mark, must not gain
    // an empty first line.
    const char* after;
  } cases[] = {
      {"first", "first\r\nsecond\r\n"},
      {"first\x1a", "first\r\nsecond\r\n"},
      {"first\n", "first\nsecond\r\n"},
      {"first\r", "first\rsecond\r\n"},
      {"", "second\r\n"},
      {"\x1a", "second\r\n"},
  };
  for (const Case& c : cases) {
    MemoryPlatform platform;
    platform.PutFile("C:\\LOG.TXT", c.before);
    Dos dos(platform);
    TextFile file;
    dos.AppendText(file, "LOG.TXT");
    dos.WriteLine(file, "second");
    dos.Close(file);
    EXPECT_EQ(platform.Contents("C:\\LOG.TXT"), c.after) << '"' << c.before << '"';
  }
}

TEST(DosError, StickyCodeStopsTextButNotOtherOperations) {
  MemoryPlatform platform;
  platform.PutFile("C:\\IN.TXT", "line\r\n");
  platform.PutFile("C:\\GONE.TXT", "x");
  Dos dos(platform);
  TextFile missing;
  // Leaves kFileNotFound pending on purpose: what follows runs with this code held until
  // TakeFileError fetches and clears it.
  dos.OpenText(missing, "NOFILE.TXT");
  EXPECT_EQ(dos.file_error(), kFileNotFound);

  TextFile in;
  dos.OpenText(in, "IN.TXT");  // opening is still carried out
  EXPECT_TRUE(in.is_open());
  std::string line = "junk";
  EXPECT_TRUE(dos.AtEnd(in));  // a text file reports its end while a code is held
  // The refused read empties the caller's string, so the old "junk" cannot pass for a line, and it
  // must not use up the line either: the same file delivers it below, once the code is cleared.
  EXPECT_FALSE(dos.ReadLine(in, &line));
  EXPECT_EQ(line, "");

  dos.Erase("GONE.TXT");  // other operations still run...
  EXPECT_FALSE(platform.Exists("C:\\GONE.TXT"));
  EXPECT_EQ(dos.file_error(), kFileNotFound);
  dos.Erase("GONE.TXT");  // ...and their own failure replaces the code
  EXPECT_EQ(dos.TakeFileError(), kFileNotFound);
  dos.Rename("NOPE.TXT", "X.TXT");
  EXPECT_EQ(dos.TakeFileError(), kFileNotFound);
  EXPECT_EQ(dos.TakeFileError(), kNoError);

  EXPECT_TRUE(dos.ReadLine(in, &line));
  EXPECT_EQ(line, "line");
  dos.Close(in);
}

// Neither file was ever opened. Both text and record calls must report that through the error
// code, and the record read also through its result.
TEST(DosError, ClosedFileGivesItsOwnCode) {
  MemoryPlatform platform;
  Dos dos(platform);
  TextFile file;
  dos.WriteLine(file, "x");
  EXPECT_EQ(dos.TakeFileError(), kFileNotOpen);
  RecordFile records;
  uint8_t byte = 0;
  EXPECT_FALSE(dos.ReadRecord(records, {&byte, 1}));
  EXPECT_EQ(dos.TakeFileError(), kFileNotOpen);
}

TEST(DosRecords, ReadWriteSeekTruncate) {
  MemoryPlatform platform;
  platform.PutFile("C:\\R.DAT", std::string("AAABBBCCCDD"));
  Dos dos(platform);
  RecordFile file;
  // 11 bytes in records of 3 make three records and leave "DD" over.
  dos.OpenRecords(file, "R.DAT", 3, OpenMode::kReadWrite);
  ASSERT_TRUE(file.is_open());
  EXPECT_EQ(dos.RecordCount(file), 3u);  // the partial record does not count
  uint8_t rec[3];
  ASSERT_TRUE(dos.ReadRecord(file, rec));
  EXPECT_EQ(std::string(rec, rec + 3), "AAA");
  dos.Seek(file, 2);
  ASSERT_TRUE(dos.ReadRecord(file, rec));
  EXPECT_EQ(std::string(rec, rec + 3), "CCC");
  // Only the two bytes "DD" are left, too few for a record, so the read fails with a code instead
  // of giving a part.
  EXPECT_FALSE(dos.ReadRecord(file, rec));
  EXPECT_EQ(dos.TakeFileError(), kReadPastEnd);

  dos.Seek(file, 1);
  const uint8_t xyz[3] = {'X', 'Y', 'Z'};
  dos.WriteRecord(file, xyz);
  dos.Seek(file, 0);
  ASSERT_TRUE(dos.ReadRecord(file, rec));
  ASSERT_TRUE(dos.ReadRecord(file, rec));
  EXPECT_EQ(std::string(rec, rec + 3), "XYZ");  // read back through the window
  // Cuts at the current position, not at the highest record written: after reading records 0 and 1
  // the position is 2, which leaves 6 bytes and drops CCC and DD.
  dos.Truncate(file);
  dos.Close(file);
  EXPECT_EQ(dos.TakeFileError(), kNoError);
  EXPECT_EQ(platform.Contents("C:\\R.DAT"), "AAAXYZ");
}

TEST(DosRecords, ManyRecordsCrossWindows) {
  MemoryPlatform platform;
  Dos dos(platform);
  // 65536 is no multiple of 7 (9362 records take 65534 bytes), so some records straddle a window's
  // edge.
  constexpr int kCount = 50000;  // 7 bytes each: several 64 KiB windows, unaligned
  {
    RecordFile file;
    dos.OpenRecords(file, "BIG.DAT", 7, OpenMode::kReplace);
    for (int i = 0; i < kCount; ++i) {
      uint8_t rec[7] = {};
      // Stores the record's number with its low byte first, which lets the check at the end tell
      // which records survived.
      for (int b = 0; b < 4; ++b) rec[b] = static_cast<uint8_t>(i >> (8 * b));
      dos.WriteRecord(file, rec);
    }
    dos.Close(file);
  }
  ASSERT_EQ(platform.Contents("C:\\BIG.DAT").size(), 7u * kCount);
  RecordFile file;
  dos.OpenRecords(file, "BIG.DAT", 7, OpenMode::kReadWrite);
  // Compact: drop every third record, as a purge does.
  uint64_t write_at = 0;
  // Compacting in place works because write_at never passes read_at: record 1 goes to place 0, 2
  // to 1, 4 to 2. Reading and writing share one position, so each needs its own Seek.
  for (uint64_t read_at = 0; read_at < kCount; ++read_at) {
    uint8_t rec[7];
    dos.Seek(file, read_at);
    ASSERT_TRUE(dos.ReadRecord(file, rec));
    if (read_at % 3 == 0) continue;
    dos.Seek(file, write_at++);
    dos.WriteRecord(file, rec);
  }
  // Relies on the last step having been a write, which leaves the position at write_at. That holds
  // as the last record, 49999, is kept (49999 % 3 = 1); with a count whose last record is dropped,
  // a Seek to write_at would be needed first.
  dos.Truncate(file);
  dos.Close(file);
  ASSERT_EQ(dos.TakeFileError(), kNoError);
  std::string bytes = platform.Contents("C:\\BIG.DAT");
  ASSERT_EQ(bytes.size(), 7u * write_at);
  // Follows the surviving numbers 1, 2, 4, 5, 7: at r = 2 expect has reached 3, a dropped record,
  // and moves on to 4.
  uint64_t expect = 1;
  for (uint64_t r = 0; r < write_at; ++r, ++expect) {
    if (expect % 3 == 0) ++expect;
    uint32_t value = 0;
    for (int b = 0; b < 4; ++b)
      value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[7 * r + b])) << (8 * b);
    ASSERT_EQ(value, expect) << "record " << r;
  }
}

TEST(DosRecords, LargeBlockReadSeesBufferedWrites) {
  MemoryPlatform platform;
  platform.PutFile("C:\\B.DAT", std::string(200000, 'a'));
  Dos dos(platform);
  RecordFile file;
  dos.OpenRecords(file, "B.DAT", 100, OpenMode::kReadWrite);
  dos.Seek(file, 1500);
  std::vector<uint8_t> rec(100, 'z');
  dos.WriteRecord(file, rec);  // still in the window when the block is read
  dos.Seek(file, 1000);
  std::vector<uint8_t> block(100 * 1000);  // a block larger than the window
  // Records 1000 to 1999 fill the block exactly, so record 1500 lies at index 500 in it. Its z
  // must show although it has not necessarily reached the file yet.
  EXPECT_EQ(dos.ReadBlock(file, block), 1000u);
  EXPECT_EQ(block[499 * 100], 'a');
  EXPECT_EQ(block[500 * 100], 'z');
  EXPECT_EQ(dos.Position(file), 2000u);
  // Unlike ReadRecord, a block read at the end gives 0 and sets no code, as the check after Close
  // confirms.
  EXPECT_EQ(dos.ReadBlock(file, block), 0u);  // only the end of the file is left
  dos.Close(file);
  EXPECT_EQ(dos.TakeFileError(), kNoError);
}

TEST(DosRecords, BlockWriteKeepsWindowAndBufferedWritesInStep) {
  MemoryPlatform platform;
  platform.PutFile("C:\\B.DAT", std::string(1000, 'a'));
  Dos dos(platform);
  RecordFile file;
  dos.OpenRecords(file, "B.DAT", 10, OpenMode::kReadWrite);
  std::vector<uint8_t> rec(10);
  ASSERT_TRUE(dos.ReadRecord(file, rec));  // the whole file is now in the window
  dos.Seek(file, 2);
  dos.WriteRecord(file, std::vector<uint8_t>(10, 'w'));  // buffered, under the block
  dos.WriteRecord(file, std::vector<uint8_t>(10, 'v'));  // buffered, after it
  dos.Seek(file, 1);
  // Covers records 1 and 2. The w buffered for record 2 must not come back over the block later,
  // while the v in record 3 lies outside it and must survive.
  dos.WriteBlock(file, std::vector<uint8_t>(25, 'b'));  // two whole records; 5 bytes dropped
  EXPECT_EQ(dos.Position(file), 3u);
  dos.Seek(file, 2);
  ASSERT_TRUE(dos.ReadRecord(file, rec));
  EXPECT_EQ(rec, std::vector<uint8_t>(10, 'b'));  // read back from the window
  dos.Seek(file, 99);
  // Writes record 99, the last one, and a new record 100, so the file grows to 101 records.
  dos.WriteBlock(file, std::vector<uint8_t>(20, 'e'));  // runs past the end
  EXPECT_EQ(dos.RecordCount(file), 101u);
  dos.Close(file);
  EXPECT_EQ(dos.TakeFileError(), kNoError);
  // Records 4 to 98 are untouched, 95 * 10 = 950 bytes, and the total is 1010.
  EXPECT_EQ(platform.Contents("C:\\B.DAT"), std::string(10, 'a') + std::string(20, 'b') +
                                                std::string(10, 'v') + std::string(950, 'a') +
                                                std::string(20, 'e'));
}

TEST(DosRecords, FailedBlockWriteIsReadAfreshAndNeverCommitted) {
  MemoryPlatform memory;
  memory.PutFile("C:\\B.DAT", std::string(100, 'a'));
  FaultPlatform faulty(memory);
  faulty.FailCall("WriteAt", 1, kDiskWriteError);
  Dos dos(faulty);
  RecordFile file;
  dos.OpenRecords(file, "B.DAT", 10, OpenMode::kReadWrite);
  std::vector<uint8_t> rec(10);
  // Brings the old bytes into the window before the write fails, so the later read shows whether
  // the window still agrees with the file.
  ASSERT_TRUE(dos.ReadRecord(file, rec));
  dos.Seek(file, 0);
  dos.WriteBlock(file, std::vector<uint8_t>(20, 'b'));
  EXPECT_EQ(dos.TakeFileError(), kDiskWriteError);
  dos.Seek(file, 0);
  ASSERT_TRUE(dos.ReadRecord(file, rec));
  EXPECT_EQ(rec, std::vector<uint8_t>(10, 'a'));  // the file's bytes, not the lost block's
  dos.Close(file);

  // A second wrapper with its own failure over the same memory, whose file still holds its 100
  // a's. This time the file is opened for replacement, so the question is whether Close puts the
  // failed copy in its place.
  FaultPlatform failing_again(memory);
  failing_again.FailCall("WriteAt", 1, kDiskWriteError);
  Dos replacing(failing_again);
  RecordFile replacement;
  replacing.OpenRecords(replacement, "B.DAT", 10, OpenMode::kReplace);
  replacing.WriteBlock(replacement, std::vector<uint8_t>(20, 'n'));
  replacing.Close(replacement);
  EXPECT_EQ(replacing.TakeFileError(), kDiskWriteError);
  EXPECT_EQ(memory.Contents("C:\\B.DAT"), std::string(100, 'a'));
}

TEST(DosRecords, FailedWriteNeverReplacesTheOldFile) {
  MemoryPlatform memory;
  memory.PutFile("C:\\STATE.DAT", "old");
  FaultPlatform faulty(memory);
  faulty.FailCall("WriteAt", 1, kDiskWriteError);
  Dos dos(faulty);
  RecordFile file;
  dos.OpenRecords(file, "STATE.DAT", 3, OpenMode::kReplace);
  const uint8_t rec[3] = {'n', 'e', 'w'};
  dos.WriteRecord(file, rec);
  // The code is checked only after Close, so the test holds whether the record is sent at
  // WriteRecord or kept back until Close. Either way the old file must stay.
  dos.Close(file);
  EXPECT_EQ(dos.TakeFileError(), kDiskWriteError);
  EXPECT_EQ(memory.Contents("C:\\STATE.DAT"), "old");
}

}  // namespace
}  // namespace quorvane
