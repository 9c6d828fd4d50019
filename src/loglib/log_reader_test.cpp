/*
 * Writes small logs into an in-memory platform, reads them back through LogReader and compares
 * each line together with its byte offset. Most tests go through one helper that reads to the end;
 * the last drives the reader by hand, to go back to an offset it was given earlier.
 */
#include "loglib/log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/memory_platform.h"

namespace quorvane {
namespace {

using Lines = std::vector<std::pair<std::string, uint64_t>>;  // line, offset

// Records of one byte make record numbers and byte offsets the same, which the expected offsets
// rely on.
Lines ReadAll(MemoryPlatform& memory, std::string_view contents) {
  memory.PutFile("C:\\LOG", contents);
  Dos dos(memory);
  RecordFile file;
  dos.OpenRecords(file, "C:\\LOG", 1, OpenMode::kRead);
  LogReader reader(dos, file);
  Lines lines;
  std::string line;
  uint64_t at = 0;
  while (reader.Next(&line, &at)) lines.emplace_back(line, at);
  EXPECT_TRUE(reader.AtEnd());
  // Next also returns false after a failed read, so this tells a true end of text from an error.
  EXPECT_EQ(dos.TakeFileError(), kNoError);
  dos.Close(file);
  return lines;
}

TEST(LogReader, SplitsLinesAtEachKindOfLineEnd) {
  struct Case {
    const char* name;
    std::string contents;
    Lines want;
  } cases[] = {
      {"CR LF", "ab\r\ncd\r\n", {{"ab", 0}, {"cd", 4}}},
      {"LF", "ab\ncd\n", {{"ab", 0}, {"cd", 3}}},
      {"CR", "ab\rcd\r", {{"ab", 0}, {"cd", 3}}},
      {"LF CR is two ends", "ab\n\rcd", {{"ab", 0}, {"", 3}, {"cd", 4}}},
      {"empty lines", "\r\n\r\nx", {{"", 0}, {"", 2}, {"x", 4}}},
      {"no final line end", "ab\r\ncd", {{"ab", 0}, {"cd", 4}}},
      {"empty file", "", {}},
      {"end mark only", "\x1a\x1a", {}},
      {"end mark after the last line", "ab\r\n\x1a", {{"ab", 0}}},
      {"end mark ends an unfinished line", "ab\x1a", {{"ab", 0}}},
      {"Ctrl-Z with text behind it is kept",
       "a\x1a"
       "b\r\nc\r\n\x1a",
       {{"a\x1a"
         "b",
         0},
        {"c", 5}}},
  };
  for (const Case& c : cases) {
    MemoryPlatform memory;
    EXPECT_EQ(ReadAll(memory, c.contents), c.want) << c.name;
  }
}

TEST(LogReader, KeepsLinesWholeAcrossBlocks) {
  // A line longer than a block, and a CR LF split between two blocks.
  std::string long_line(100000, 'x');
  // The CR falls on offset 65535 and the LF on 65536, so a block that ends at 64 KB parts them.
  std::string first(64 * 1024 - 1, 'y');
  std::string contents = first + "\r\n" + long_line + "\r\nend";
  MemoryPlatform memory;
  Lines lines = ReadAll(memory, contents);
  // An LF taken for a line end of its own would show up here as an extra empty line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::make_pair(first, uint64_t{0}));
  EXPECT_EQ(lines[1], std::make_pair(long_line, uint64_t{first.size() + 2}));
  EXPECT_EQ(lines[2].first, "end");
}

// The file has 304 bytes and the mark is searched in steps of 128: the reads from 176 and 48 hold
// nothing but Ctrl-Z, and the one from 0 leaves 4 bytes of text.
TEST(LogReader, ATrailingEndMarkLongerThanOneStepIsDropped) {
  MemoryPlatform memory;
  EXPECT_EQ(ReadAll(memory, "ab\r\n" + std::string(300, '\x1a')), (Lines{{"ab", 0}}));
}

TEST(LogReader, GoesBackToALineItPassed) {
  MemoryPlatform memory;
  memory.PutFile("C:\\LOG", "one\r\ntwo\r\nthree\r\n");
  Dos dos(memory);
  RecordFile file;
  dos.OpenRecords(file, "C:\\LOG", 1, OpenMode::kRead);
  LogReader reader(dos, file);
  std::string line;
  uint64_t at = 0, two_at = 0;
  ASSERT_TRUE(reader.Next(&line, &at));
  ASSERT_TRUE(reader.Next(&line, &two_at));
  ASSERT_TRUE(reader.Next(&line, &at));
  EXPECT_FALSE(reader.Next(&line, &at));
  // Works after the end was reached, as Seek drops the buffered block and any pending CR; the next
  // read starts at offset 5.
  reader.Seek(two_at);
  ASSERT_TRUE(reader.Next(&line, &at));
  EXPECT_EQ(line, "two");
  EXPECT_EQ(at, two_at);
  // AtEnd may load a block but uses up no line, so "three" is still to come.
  EXPECT_FALSE(reader.AtEnd());
  reader.Seek(0);
  ASSERT_TRUE(reader.Next(&line, &at));
  EXPECT_EQ(line, "one");
  dos.Close(file);
}

}  // namespace
}  // namespace quorvane
