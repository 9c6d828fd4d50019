/*
 * Checks reading, writing and line appending of netmail messages by comparing exact bytes and
 * fields against files held in a MemoryPlatform. Reading tests put SampleHeader() plus a text
 * under kFile, call ReadNetmail and look at the lines, the fields and PendingIoError; writing
 * tests go the other way and compare the file's contents. The cases inside one NetmailTest test
 * share the platform, the run and often msg_, so they rely on every read or write clearing the
 * code left by the one before. The NetmailFaultTest tests build their own objects, with a
 * FaultPlatform between Dos and the memory that makes chosen host calls fail.
 */
#include "netmail/netmail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

constexpr char kFile[] = "C:\\NET\\7.MSG";

// A header built byte by byte: every field set, stamps and texts as other
// writers leave them.
std::string SampleHeader() {
  // Starting from zeros leaves a zero byte behind each text, and every replace below puts in as
  // many bytes as it takes out, so the later offsets hold and the size stays 190.
  std::string h(kNetmailHeaderSize, '\0');
  h.replace(0, 9, "Ann Smith");
  h.replace(36, 8, "QUORVANE");
  h.replace(72, 6, "SECRET");
  h.replace(144, 18, "23 Dec 89 14:30:00");
  // Pairs of byte offset and value. 0x0102 would show swapped bytes as 0x0201; 0x8001 and 0xFFFE
  // have the top bit set, to show that ReplyTo and NextReply are read as signed.
  const int words[][2] = {{164, 0x0102}, {166, 0x0009}, {168, 0x0005}, {170, 0x7FFF}, {172, 0x0002},
                          {174, 0x0003}, {184, 0x8001}, {186, 0x0184}, {188, 0xFFFE}};
  for (const auto& w : words) {
    // Low byte first: 0x0184 at offset 186 becomes 0x84 at 186 and 0x01 at 187.
    h[w[0]] = static_cast<char>(w[1] & 0xFF);
    h[w[0] + 1] = static_cast<char>(w[1] >> 8);
  }
  h.replace(176, 8, "\x01\x02\x03\x04\xF5\xF6\xF7\xF8");
  return h;
}

std::string Repeat(size_t n, char c) { return std::string(n, c); }

// n words of ten letters, each followed by a blank.
std::string Words(int n) {
  // A word with its blank takes 11 bytes, so column 80 falls inside the eighth word. Words(7) is
  // 77 long; the blank in column 77 is used up by the cut, which leaves the 76 characters the line
  // test expects.
  std::string text;
  for (int i = 0; i < n; ++i) text += "abcdefghij ";
  return text;
}

class NetmailTest : public ::testing::Test {
 protected:
  NetmailTest() : dos_(platform_), run_(dos_) { platform_.PutDir("C:\\NET"); }

  // Replaces kFile and reads it into the shared msg_. Lines is an array of fixed size, so only its
  // first LineCount entries belong to the message and are returned.
  std::vector<std::string> ReadLines(const std::string& text) {
    platform_.PutFile(kFile, SampleHeader() + text);
    ReadNetmail(run_, kFile, &msg_);
    return std::vector<std::string>(msg_.Lines.begin(), msg_.Lines.begin() + msg_.LineCount);
  }

  // The order matters: members are constructed as declared, and dos_ takes platform_ while run_
  // takes dos_.
  MemoryPlatform platform_;
  Dos dos_;
  RunContext run_;
  NetmailMessage msg_;
};

TEST_F(NetmailTest, TextIsCutIntoLines) {
  const std::string x79 = Repeat(79, 'x'), x80 = Repeat(80, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // Texts with a zero byte inside are given with their length, since a plain literal would end
  // there. The SoftCr literal is split because a b right behind \x8D would be read as a further
  // hex digit. A line that reaches 80 characters is cut even when a CR comes next: 70 a's, a blank
  // and 9 b's give two lines, and 80 x's before a CR give the full line plus an empty one.
  const Case cases[] = {
      {std::string("hello\0", 6), {"hello"}},
      {"hello", {"hello"}},
      {"\r\rb\r", {"", "", "b"}},
      {"a\nb\r", {"ab"}},  // a lone LF ends nothing
      {"a\x8D"
       "b",
       {"ab"}},  // SoftCr dropped too
      {"one\r\ntwo\r\nthree", {"one", "two", "three"}},
      {"a\r\n", {"a", ""}},               // the LF left over begins a line
      {std::string("a\0b\r", 4), {"a"}},  // the text ends at its zero byte
      {"", {}},
      {std::string("\0", 1), {}},
      {x79 + "\r", {x79}},
      // Exactly 80 characters: cut at the last blank, the last word on its own.
      {Repeat(70, 'a') + " " + Repeat(9, 'b') + "\r", {Repeat(70, 'a'), Repeat(9, 'b')}},
      {x79 + " z\r", {x79, "z"}},          // the 80th is the blank
      {" " + x79 + "y", {"", x79 + "y"}},  // the only blank leads
      {Words(15), {Words(7).substr(0, 76), Words(7).substr(0, 76), Words(1)}},
      // No blank among 80 characters: cut after the 80th, go on with the 81st.
      {x80 + "b", {x80, "b"}},
      {x80 + "\rb", {x80, "", "b"}},
      {x80 + x80 + "\r", {x80, x80, ""}},
      {Repeat(40, 'a') + "\n\x8D" + Repeat(40, 'b') + "c",  // dropped bytes take no column
       {Repeat(40, 'a') + Repeat(40, 'b'), "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLines(c.text), c.lines) << "text=\"" << c.text << "\"";
    EXPECT_EQ(run_.PendingIoError, kNoError) << "text=\"" << c.text << "\"";
  }
}

TEST_F(NetmailTest, HeaderFieldsAreDecoded) {
  // The name takes bytes 0 to 8 and its zero byte is at 9, so the junk from 10 on must not show.
  // The other three texts fill their columns with no zero byte at all, and lose their last
  // character to the width.
  std::string h = SampleHeader();
  // Bytes behind a text's zero byte are ignored; a full column is cut to width.
  h.replace(10, 5, "junk!");
  h.replace(36, 36, Repeat(36, 'T'));
  h.replace(72, 72, Repeat(72, 'S'));
  h.replace(144, 20, Repeat(20, 'D'));
  platform_.PutFile(kFile, h + "x");
  ReadNetmail(run_, kFile, &msg_);
  ASSERT_EQ(run_.PendingIoError, kNoError);
  EXPECT_EQ(msg_.FromName, "Ann Smith");
  EXPECT_EQ(msg_.ToName, Repeat(35, 'T'));
  EXPECT_EQ(msg_.Subject, Repeat(71, 'S'));
  EXPECT_EQ(msg_.DateTimeText, Repeat(19, 'D'));
  EXPECT_EQ(msg_.TimesRead, 0x0102);
  EXPECT_EQ(msg_.DestinationNode, 9);
  EXPECT_EQ(msg_.OriginNode, 5);
  EXPECT_EQ(msg_.Cost, 0x7FFF);
  EXPECT_EQ(msg_.OriginNet, 2);
  EXPECT_EQ(msg_.DestinationNet, 3);
  EXPECT_EQ(msg_.WrittenStamp, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(msg_.ArrivedStamp, (std::array<uint8_t, 4>{0xF5, 0xF6, 0xF7, 0xF8}));
  // 0x8001 is 32769 unsigned, less 65536 makes -32767.
  EXPECT_EQ(msg_.ReplyTo, -32767);
  EXPECT_EQ(msg_.Attributes, 0x0184);
  EXPECT_EQ(msg_.NextReply, -2);
  EXPECT_EQ(msg_.LineCount, 1);
}

TEST_F(NetmailTest, RoundTripKeepsEveryHeaderByte) {
  const std::string header = SampleHeader();
  // The LF and SoftCr vanish on reading and the CR LF is put back between the lines on writing.
  // The CR behind the last line does not return: 5 + 2 + 6 characters and the zero byte make 14.
  platform_.PutFile(kFile, header + "first\r\n\x8Dsecond\r");
  ReadNetmail(run_, kFile, &msg_);
  ASSERT_EQ(run_.PendingIoError, kNoError);
  WriteNetmail(run_, "C:\\NET\\8.MSG", msg_);
  ASSERT_EQ(run_.PendingIoError, kNoError);
  EXPECT_EQ(platform_.Contents("C:\\NET\\8.MSG"), header + std::string("first\r\nsecond\0", 14));
  EXPECT_EQ(platform_.OpenHandles(), 0u);
}

TEST_F(NetmailTest, WritesLinesJoinedByCrLfAndOneZero) {
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  // CR LF stands between lines, not behind the last, so a single empty line gives the same bytes
  // as no line at all.
  const Case cases[] = {
      {{"A", "B"}, std::string("A\r\nB\0", 5)},  // a file of 195 bytes
      {{}, std::string("\0", 1)},
      {{""}, std::string("\0", 1)},
      {{"", "", "b"}, std::string("\r\n\r\nb\0", 6)},
      {{Repeat(81, 'x')}, Repeat(80, 'x') + std::string("\0", 1)},  // a line holds 80
  };
  for (const Case& c : cases) {
    NetmailMessage msg;
    msg.FromName = Repeat(40, 'F');  // cut to 35, so a zero byte still follows
    for (const std::string& line : c.lines) ASSERT_TRUE(AppendNetmailLine(&msg, line));
    WriteNetmail(run_, kFile, msg);
    EXPECT_EQ(run_.PendingIoError, kNoError) << c.lines.size() << " lines";
    std::string want(kNetmailHeaderSize, '\0');
    want.replace(0, 35, Repeat(35, 'F'));
    EXPECT_EQ(platform_.Contents(kFile), want + c.text) << c.lines.size() << " lines";
  }
  EXPECT_EQ(platform_.OpenHandles(), 0u);
}

TEST_F(NetmailTest, LineLimitOf300) {
  struct Case {
    int lines;
    std::string trailer;
    int16_t code;
    int16_t count;
  };
  const Case cases[] = {
      {300, "", 0, 300},
      {300, "\r", 0, 300},
      {301, "", NetmailTooManyLines, 0},
      {301, "\r", NetmailTooManyLines, 0},
      // The LF behind the last CR is text that remains: it would begin a 301st line.
      {300, "\r\n", NetmailTooManyLines, 0},
  };
  for (const Case& c : cases) {
    std::string text;
    // CR goes between the numbers only, so without a trailer the last line is ended by the end of
    // the file. Even 301 lines take about 1100 bytes, far below the file size limit.
    for (int i = 1; i <= c.lines; ++i) text += (i > 1 ? "\r" : "") + std::to_string(i);
    ReadLines(text + c.trailer);
    EXPECT_EQ(run_.PendingIoError, c.code) << c.lines << " lines";
    EXPECT_EQ(msg_.LineCount, c.count) << c.lines << " lines";
    // The header is filled even when the lines are refused.
    EXPECT_EQ(msg_.FromName, "Ann Smith") << c.lines << " lines";
    if (c.count == 300) {
      EXPECT_EQ(msg_.Lines[299], "300");
    }
  }
}

TEST_F(NetmailTest, FileSizeLimitOf8592) {
  // Lines of 79 characters and a CR each, cut to make the file size.
  std::string text;
  while (text.size() < kMaxNetmailFileSize) text += Repeat(79, 'x') + "\r";
  for (uint64_t size : {kMaxNetmailFileSize, kMaxNetmailFileSize + 1}) {
    const std::string file =
        SampleHeader() + text.substr(0, static_cast<size_t>(size) - kNetmailHeaderSize);
    ASSERT_EQ(file.size(), size);
    platform_.PutFile(kFile, file);
    // Preset values show what a refused file touches: FromName stays, LineCount is set to 0.
    NetmailMessage msg;
    msg.FromName = "kept";
    msg.LineCount = 1;
    ReadNetmail(run_, kFile, &msg);
    if (size == kMaxNetmailFileSize) {
      EXPECT_EQ(run_.PendingIoError, kNoError);
      EXPECT_EQ(msg.FromName, "Ann Smith");
      // Division rounded up: 8402 text bytes are 105 lines of 80 bytes with their CR and 2 bytes
      // more, so 106 lines.
      EXPECT_EQ(msg.LineCount, (8592 - 190 + 79) / 80);
    } else {
      EXPECT_EQ(run_.PendingIoError, NetmailTooLarge);
      EXPECT_EQ(msg.FromName, "kept");
      EXPECT_EQ(msg.LineCount, 0);
    }
    EXPECT_EQ(platform_.OpenHandles(), 0u) << size;
  }
}

TEST_F(NetmailTest, TextLimitOf8191Bytes) {
  // 99 lines of 80 and CR LF take 8118 bytes; a last line of 71 makes 8191.
  for (size_t last : {71, 72}) {
    platform_.PutFile(kFile, "old");
    NetmailMessage msg;
    for (int i = 0; i < 99; ++i) AppendNetmailLine(&msg, Repeat(80, 'x'));
    AppendNetmailLine(&msg, Repeat(last, 'y'));
    WriteNetmail(run_, kFile, msg);
    if (last == 71) {
      EXPECT_EQ(run_.PendingIoError, kNoError);
      // The limit counts a CR LF for the last line too, 8118 + 71 + 2 = 8191, but the file has one
      // zero byte in its place, hence one less.
      EXPECT_EQ(platform_.Contents(kFile).size(), 190u + 8191u - 1u);
    } else {
      EXPECT_EQ(run_.PendingIoError, NetmailTextTooLong);
      // The length is checked before the file is replaced, so the old contents survive.
      EXPECT_EQ(platform_.Contents(kFile), "old");
    }
  }
  // Drops the entries of the writes above, so that the empty log below shows the refused write
  // made no logged call.
  platform_.ClearLog();
  NetmailMessage msg;
  for (int i = 0; i < 102; ++i) AppendNetmailLine(&msg, Repeat(80, 'x'));
  WriteNetmail(run_, "C:\\NET\\9.MSG", msg);
  EXPECT_EQ(run_.PendingIoError, NetmailTextTooLong);
  EXPECT_FALSE(platform_.Exists("C:\\NET\\9.MSG"));
  EXPECT_TRUE(platform_.log().empty());
}

TEST_F(NetmailTest, AppendStopsAt300Lines) {
  NetmailMessage msg;
  for (int i = 0; i < kMaxNetmailLines; ++i) ASSERT_TRUE(AppendNetmailLine(&msg, "x"));
  EXPECT_FALSE(AppendNetmailLine(&msg, "one too many"));
  EXPECT_EQ(msg.LineCount, kMaxNetmailLines);
}

TEST_F(NetmailTest, FailedReadsLeaveTheirCode) {
  struct Case {
    std::string what;
    bool exists;
    std::string contents;
    int16_t code;
  };
  const Case cases[] = {
      {"missing file", false, "", kFileNotFound},
      {"empty file", true, "", kReadPastEnd},
      {"189 bytes", true, std::string(189, 'h'), kReadPastEnd},
  };
  for (const Case& c : cases) {
    platform_.Erase(kFile);
    if (c.exists) platform_.PutFile(kFile, c.contents);
    ReadNetmail(run_, kFile, &msg_);
    EXPECT_EQ(run_.PendingIoError, c.code) << c.what;
    EXPECT_EQ(msg_.LineCount, 0) << c.what;
    // Taking the code also clears it, so the second call finds none.
    EXPECT_EQ(TakeIoError(run_), c.code) << c.what;
    EXPECT_EQ(TakeIoError(run_), kNoError) << c.what;
  }
  platform_.PutFile(kFile, SampleHeader());  // exactly a header: no lines
  ReadNetmail(run_, kFile, &msg_);
  EXPECT_EQ(run_.PendingIoError, kNoError);
  EXPECT_EQ(msg_.LineCount, 0);
  EXPECT_EQ(platform_.OpenHandles(), 0u);
}

TEST_F(NetmailTest, EarlierCodesAreCleared) {
  platform_.PutFile(kFile, SampleHeader() + "x");
  // Codes are planted both in the run and in Dos, because an operation has to clear the two of
  // them before it starts.
  run_.PendingIoError = 5;
  dos_.RecordFileError(kDiskWriteError);
  ReadNetmail(run_, kFile, &msg_);
  EXPECT_EQ(run_.PendingIoError, kNoError);
  EXPECT_EQ(TakeIoError(run_), kNoError);

  run_.PendingIoError = 5;
  dos_.RecordFileError(kDiskWriteError);
  WriteNetmail(run_, kFile, msg_);
  EXPECT_EQ(TakeIoError(run_), kNoError);
  EXPECT_EQ(platform_.Contents(kFile), SampleHeader() + std::string("x\0", 2));
}

TEST(NetmailFaultTest, FirstFailureSurvives) {
  struct Case {
    const char* call;
    int16_t code;
  };
  // The codes need not suit the call: ReadAt fails with a write error here, and the test only asks
  // that the same code comes back.
  const Case cases[] = {
      {"Open", kAccessDenied}, {"FileSize", kInvalidHandle}, {"ReadAt", kDiskWriteError}};
  for (const Case& c : cases) {
    MemoryPlatform memory;
    memory.PutFile(kFile, SampleHeader() + "x");
    FaultPlatform faults(memory);
    faults.FailCall(c.call, 1, c.code);
    faults.FailCall("Close", 1, kInvalidHandle);  // a later failure does not replace it
    Dos dos(faults);
    RunContext run(dos);
    NetmailMessage msg;
    ReadNetmail(run, kFile, &msg);
    EXPECT_EQ(TakeIoError(run), c.code) << c.call;
    // No handle may stay open, even though Close is set to report a failure.
    EXPECT_EQ(memory.OpenHandles(), 0u) << c.call;
  }
}

TEST(NetmailFaultTest, CodesOfTheirOwnReplaceIoFailures) {
  MemoryPlatform memory;
  // 190 + 8592 bytes is over the limit, so 210 is due while Close fails as well; 210 has to win,
  // unlike an ordinary I/O failure, which yields to an earlier one.
  memory.PutFile(kFile, SampleHeader() + Repeat(kMaxNetmailFileSize, 'x'));
  FaultPlatform faults(memory);
  faults.FailCall("Close", 1, kInvalidHandle);
  Dos dos(faults);
  RunContext run(dos);
  NetmailMessage msg;
  ReadNetmail(run, kFile, &msg);
  EXPECT_EQ(TakeIoError(run), NetmailTooLarge);
}

TEST(NetmailFaultTest, FailedWriteKeepsTheOldFile) {
  struct Case {
    const char* call;
    int16_t code;
  };
  const Case cases[] = {
      {"Open", kAccessDenied}, {"WriteAt", kDiskWriteError}, {"Close", kDiskWriteError}};
  for (const Case& c : cases) {
    MemoryPlatform memory;
    memory.PutFile(kFile, "old");
    FaultPlatform faults(memory);
    faults.FailCall(c.call, 1, c.code);
    Dos dos(faults);
    RunContext run(dos);
    NetmailMessage msg;
    AppendNetmailLine(&msg, "new");
    WriteNetmail(run, kFile, msg);
    EXPECT_EQ(run.PendingIoError, c.code) << c.call;
    // The old contents must outlast even a failing Close, so new text may not take the file's
    // place until the close has succeeded.
    EXPECT_EQ(memory.Contents(kFile), "old") << c.call;
    EXPECT_EQ(memory.OpenHandles(), 0u) << c.call;
  }
}

}  // namespace
}  // namespace quorvane
