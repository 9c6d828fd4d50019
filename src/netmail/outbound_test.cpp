/*
 * Pins down the names of a node's outbound files and the exact bytes AppendFlowLine leaves in
 * them. The appends run through a RunContext and Dos on an in-memory platform, which the tests
 * fill beforehand and read back afterwards. Error codes are checked along with the contents, since
 * an append must neither leave a code of its own nor swallow an older one.
 */
#include "netmail/outbound.h"

#include <gtest/gtest.h>

#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

TEST(OutboundNameTest, EightUpperCaseHexDigits) {
  struct Case {
    int16_t net, node;
    const char* name;
  };
  // Net gives the first four digits, node the last four: 500 = 1*256 + 15*16 + 4, hence 01F4. Net
  // -1 is taken as its 16 bits, FFFF.
  const Case cases[] = {
      {0, 0, "00000000"},         {2, 5, "00020005"},     {2, 500, "000201F4"},
      {32767, 32767, "7FFF7FFF"}, {-1, 4660, "FFFF1234"}, {0x0ABC, 0x0DEF, "0ABC0DEF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutboundName(c.net, c.node), c.name) << c.net << "/" << c.node;
  }
}

class AppendFlowLineTest : public ::testing::Test {
 protected:
  AppendFlowLineTest() { run.settings.OUTBOUND = "C:\\OUT"; }
  // Members are built in the order declared: dos needs platform and run needs dos, so keep this
  // order.
  MemoryPlatform platform;
  Dos dos{platform};
  RunContext run{dos};
};

TEST_F(AppendFlowLineTest, FileNameFromOutboundDirectory) {
  EXPECT_EQ(OutboundFile(run, 2, 5, "HLO"), "C:\\OUT\\00020005.HLO");
  EXPECT_EQ(OutboundFile(run, 2, 500, "REQ"), "C:\\OUT\\000201F4.REQ");
}

TEST_F(AppendFlowLineTest, CreatesMissingFileThenAppends) {
  platform.PutDir("C:\\OUT");
  // The directory exists but the file does not, so the open for appending fails and CreateText
  // makes it. The second call appends the same line again: duplicates are not filtered.
  AppendFlowLine(run, "C:\\OUT\\00020005.FLO", "C:\\FWD\\A.ZIP");
  EXPECT_EQ(platform.Contents("C:\\OUT\\00020005.FLO"), "C:\\FWD\\A.ZIP\r\n");
  AppendFlowLine(run, "C:\\OUT\\00020005.FLO", "C:\\FWD\\A.ZIP");
  EXPECT_EQ(platform.Contents("C:\\OUT\\00020005.FLO"), "C:\\FWD\\A.ZIP\r\nC:\\FWD\\A.ZIP\r\n");
  EXPECT_EQ(TakeIoError(run), kNoError);
}

TEST_F(AppendFlowLineTest, KeepsWhatTheMailerAlreadyHas) {
  // The closing 0x1A is the DOS end-of-text mark; a line left behind it would be lost to readers
  // that stop there.
  platform.PutFile("C:\\OUT\\00020005.REQ", "FILES\r\n\x1a");
  AppendFlowLine(run, "C:\\OUT\\00020005.REQ", "NODELIST");
  EXPECT_EQ(platform.Contents("C:\\OUT\\00020005.REQ"), "FILES\r\nNODELIST\r\n");
}

// A file written by another program may lack its last line end; the new line
// must still be a line of its own.
TEST_F(AppendFlowLineTest, UnendedLastLineIsEndedFirst) {
  struct Case {
    const char* before;
    const char* after;
  };
  // A lone CR or LF already counts as a line end, and an empty text has no line to end.
  const Case cases[] = {
      {"C:\\FWD\\A.ZIP", "C:\\FWD\\A.ZIP\r\nC:\\FWD\\B.ZIP\r\n"},
      {"C:\\FWD\\A.ZIP\x1a", "C:\\FWD\\A.ZIP\r\nC:\\FWD\\B.ZIP\r\n"},
      {"C:\\FWD\\A.ZIP\n", "C:\\FWD\\A.ZIP\nC:\\FWD\\B.ZIP\r\n"},
      {"C:\\FWD\\A.ZIP\r", "C:\\FWD\\A.ZIP\rC:\\FWD\\B.ZIP\r\n"},
      {"", "C:\\FWD\\B.ZIP\r\n"},
      {"\x1a", "C:\\FWD\\B.ZIP\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    platform.PutFile("C:\\OUT\\00020005.FLO", c.before);
    AppendFlowLine(run, "C:\\OUT\\00020005.FLO", "C:\\FWD\\B.ZIP");
    EXPECT_EQ(platform.Contents("C:\\OUT\\00020005.FLO"), c.after);
    EXPECT_EQ(TakeIoError(run), kNoError);
  }
  std::string long_line(300, 'x');
  platform.PutFile("C:\\OUT\\00020005.REQ", long_line);
  AppendFlowLine(run, "C:\\OUT\\00020005.REQ", "FILES");
  EXPECT_EQ(platform.Contents("C:\\OUT\\00020005.REQ"), long_line + "\r\nFILES\r\n");
  EXPECT_EQ(platform.OpenHandles(), 0u);
}

TEST_F(AppendFlowLineTest, UnwritableDirectoryLosesTheLineQuietly) {
  // No such directory was put on the platform, so appending and creating both fail.
  AppendFlowLine(run, "C:\\NOWHERE\\00020005.FLO", "C:\\FWD\\A.ZIP");
  EXPECT_FALSE(platform.Exists("C:\\NOWHERE\\00020005.FLO"));
  EXPECT_EQ(TakeIoError(run), kNoError);
  EXPECT_EQ(dos.file_error(), kNoError);
  EXPECT_EQ(platform.console(), "");
  EXPECT_EQ(platform.OpenHandles(), 0u);
}

TEST_F(AppendFlowLineTest, AnOlderPendingCodeNeitherReplacesTheFileNorGetsLost) {
  platform.PutFile("C:\\OUT\\00020005.FLO", "C:\\FWD\\A.ZIP\r\n");
  run.PendingIoError = 212;  // a notice that could not be written, for instance
  AppendFlowLine(run, "C:\\OUT\\00020005.FLO", "C:\\FWD\\B.ZIP");
  EXPECT_EQ(platform.Contents("C:\\OUT\\00020005.FLO"), "C:\\FWD\\A.ZIP\r\nC:\\FWD\\B.ZIP\r\n");
  EXPECT_EQ(TakeIoError(run), 212);

  // This code waits in dos, not in run. NoteIoError must move it before the open, or TakeFileError
  // would take it for a failed open and CreateText would drop lines A and B.
  dos.RecordFileError(kAccessDenied);  // recorded and not yet taken
  AppendFlowLine(run, "C:\\OUT\\00020005.FLO", "C:\\FWD\\C.ZIP");
  EXPECT_EQ(platform.Contents("C:\\OUT\\00020005.FLO"),
            "C:\\FWD\\A.ZIP\r\nC:\\FWD\\B.ZIP\r\nC:\\FWD\\C.ZIP\r\n");
  EXPECT_EQ(TakeIoError(run), kAccessDenied);
}

}  // namespace
}  // namespace quorvane
