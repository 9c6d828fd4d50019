/*
 * Checks the run state record first through its encoder and decoder alone, then through whole
 * files on an in-memory platform. The file tests build a platform, a Dos on it and a RunContext on
 * that, in this order, because each is constructed from the one before. Files are compared byte
 * for byte, and the console shows which failures are named.
 */
#include "run/run_state.h"

#include <gtest/gtest.h>

#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

// The literals are split after the length byte because a hex escape would otherwise swallow the
// digits of "21". The second string is given its size, 12, since its zero bytes would end it
// early. Words are stored low byte first: c5 07 is 0x07c5, or 1989, and 2a 00 is second 42.
const std::string kStored = std::string(
                                "\x0f"
                                "21-NOV-89 23:10") +
                            std::string("\xc5\x07\x0b\x00\x15\x00\x17\x00\x0a\x00\x2a\x00", 12);

TEST(RunState, DecodesAndEncodesTheRecord) {
  std::array<uint8_t, kRunStateSize> bytes{};
  std::copy(kStored.begin(), kStored.end(), bytes.begin());
  RunState state = DecodeRunState(bytes);
  EXPECT_EQ(state.LastLogStamp, "21-NOV-89 23:10");
  EXPECT_EQ(state.LastRunStamp.Year, 1989);
  EXPECT_EQ(state.LastRunStamp.Month, 11);
  EXPECT_EQ(state.LastRunStamp.Day, 21);
  EXPECT_EQ(state.LastRunStamp.Hour, 23);
  EXPECT_EQ(state.LastRunStamp.Minute, 10);
  EXPECT_EQ(state.LastRunStamp.Second, 42);
  EXPECT_EQ(EncodeRunState(state), bytes);
}

TEST(RunState, ShortStampIsZeroFilledAndOverlongLengthIsCut) {
  RunState state;
  state.LastLogStamp = "01-JAN";
  auto bytes = EncodeRunState(state);
  EXPECT_EQ(bytes[0], 6);
  // The six characters stand in bytes 1 to 6, so 7 to 15 are the unused rest of the field.
  for (size_t i = 7; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
  bytes[0] = 200;  // damaged length byte: never read past the field
  // The decoder takes the smaller of 200 and 15, so the result holds the six characters and nine
  // zero bytes.
  EXPECT_EQ(DecodeRunState(bytes).LastLogStamp.size(), 15u);
}

TEST(RunState, ReadTakesDefaultsForMissingOrShortFile) {
  // 27 bytes are one short of a record and leave the defaults; whatever follows the first 28 is
  // ignored.
  struct Case {
    const char* name;
    bool present;
    std::string contents;
    std::string want_stamp;
    uint16_t want_year;
  } cases[] = {
      {"missing", false, "", kDefaultLogStamp, 0},
      {"short", true, kStored.substr(0, 27), kDefaultLogStamp, 0},
      {"whole", true, kStored, "21-NOV-89 23:10", 1989},
      {"longer", true, kStored + "extra", "21-NOV-89 23:10", 1989},
  };
  for (const Case& c : cases) {
    MemoryPlatform platform;
    if (c.present) platform.PutFile("C:\\QUORVANE.DAT", c.contents);
    Dos dos(platform);
    RunContext run(dos);
    // A value that no case expects, so that the defaults can only come from ReadRunState resetting
    // the state.
    run.run_state.LastLogStamp = "garbage";
    ReadRunState(run);
    EXPECT_EQ(run.run_state.LastLogStamp, c.want_stamp) << c.name;
    EXPECT_EQ(run.run_state.LastRunStamp.Year, c.want_year) << c.name;
    // ReadRunState takes the open's code itself, so a missing file leaves nothing pending for the
    // caller.
    EXPECT_EQ(TakeIoError(run), kNoError) << c.name;
    EXPECT_EQ(platform.console(), "") << c.name;
  }
}

TEST(RunState, WriteStampsTheClockAndKeepsTheLogStamp) {
  MemoryPlatform platform;
  platform.PutFile("C:\\QUORVANE.DAT", kStored);
  // The 1 after the day and the final 99 have no place in the record, which ends with 23, 59, 58
  // (17, 3b, 3a).
  platform.SetClock({1989, 12, 4, 1, 23, 59, 58, 99});
  Dos dos(platform);
  RunContext run(dos);
  ReadRunState(run);
  WriteRunState(run);
  std::string want = std::string(
                         "\x0f"
                         "21-NOV-89 23:10") +
                     std::string("\xc5\x07\x0c\x00\x04\x00\x17\x00\x3b\x00\x3a\x00", 12);
  EXPECT_EQ(platform.Contents("C:\\QUORVANE.DAT"), want);

  // After a robot run its cut-off is written in place of the clock.
  run.run_state.NextCutoff = {1989, 12, 4, 23, 59, 57};
  run.run_state.HasNextCutoff = true;
  WriteRunState(run);
  // The words start at byte 16. The last is now 0x39, the cut-off's second 57, where the clock
  // would give 58.
  EXPECT_EQ(platform.Contents("C:\\QUORVANE.DAT").substr(16),
            std::string("\xc5\x07\x0c\x00\x04\x00\x17\x00\x3b\x00\x39\x00", 12));
}

TEST(RunState, AWriteThatFailsIsNamed) {
  MemoryPlatform platform;
  // The read-only file can still be read, but the open that would replace it fails with code 5,
  // before any stored byte is touched.
  platform.PutFile("C:\\QUORVANE.DAT", kStored, 0, kAttrReadOnly);
  Dos dos(platform);
  RunContext run(dos);
  dos.CreateText(run.report, "C:\\REPORT.TXT");
  ReadRunState(run);
  WriteRunState(run);
  // Closing sends out what the report still buffers, before its contents are compared.
  dos.Close(run.report);
  EXPECT_EQ(platform.Contents("C:\\QUORVANE.DAT"), kStored);
  EXPECT_EQ(platform.console(), "COULD NOT WRITE QUORVANE.DAT (ERROR 5)\n");
  EXPECT_EQ(platform.Contents("C:\\REPORT.TXT"), "COULD NOT WRITE QUORVANE.DAT (ERROR 5)\r\n");
  // WriteRunState took the code in order to name it, so no later job finds it.
  EXPECT_EQ(dos.file_error(), kNoError);
  EXPECT_EQ(run.PendingIoError, kNoError);
}

}  // namespace
}  // namespace quorvane
