#include "msgbase/cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "msgbase/testing/base_fixture.h"
#include "platform/fault_platform.h"
#include "platform/testing/crash_steps.h"
#include "util/dates.h"

namespace quorvane {
namespace {

using testing_msgbase::AfterDeleting;
using testing_msgbase::BaseBuilder;
using testing_msgbase::BaseBytes;
using testing_msgbase::Path;
using testing_msgbase::ReadBase;
using testing_msgbase::TestMessage;

constexpr char kReport[] = "C:\\REPORT.TXT";
const std::string kTear = "--- Quorvane 1.0\r\n";
const std::string kOpening =
    "Deleting RECEIVED Thanks/Welcome messages in message board 2.\n"
    "And performing killing by date/number, if needed.\n";

TEST(TearLineScanner, FindsALineStartingWithTheTearLine) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool want;
  } cases[] = {
      {"whole text", {"Hello\r\n\r\n--- Quorvane 1.0\r\n"}, true},
      {"first line", {"--- Quorvane"}, true},
      {"tear line split over blocks", {"Hi\r\n--- Quor", "vane 1.0\r\n"}, true},
      {"CR LF split over blocks", {"Hi\r", "\n--- Quorvane 1.0"}, true},
      {"lone CR", {"Hi\r--- Quorvane"}, true},
      {"run of LF after CR", {"Hi\r\n\n\n--- Quorvane"}, true},
      {"SoftCr before CR", {"Hi\x8d\x8d\r\n--- Quorvane"}, true},
      {"SoftCr split from its CR", {"Hi\x8d", "\r\n--- Quorvane"}, true},
      {"character before the dashes", {"Hi\r\n --- Quorvane 1.0\r\n"}, false},
      {"LF without CR belongs to the line", {"Hi\n--- Quorvane"}, false},
      {"LF at the start belongs to the line", {"\n--- Quorvane"}, false},
      {"SoftCr not before a CR belongs to the line", {"Hi\r\n\x8d--- Quorvane"}, false},
      {"SoftCr between CR and LF", {"Hi\r\x8d\n--- Quorvane"}, false},
      {"too short", {"Hi\r\n--- Quorvan"}, false},
      {"lower case", {"--- quorvane"}, false},
      {"inside a line", {"see --- Quorvane"}, false},
      {"no text", {}, false},
  };
  for (const Case& c : cases) {
    TearLineScanner scanner;
    bool found = false;
    for (const std::string& piece : c.pieces) found = scanner.Feed(piece);
    EXPECT_EQ(found, c.want) << c.name;
  }
}

TEST(TearLineScanner, KeepsTheAnswerOnceFound) {
  TearLineScanner scanner;
  EXPECT_TRUE(scanner.Feed("--- Quorvane 1.0\r\n"));
  EXPECT_TRUE(scanner.Feed("more text\r\n"));
}

// The cut-off that a KILLBYAGE of n days gives on a run date.
std::string DaysBefore(std::string date, int days) {
  for (int i = 0; i < days; ++i) date = PrevDay(date);
  return date;
}

struct Cleaner {
  void Configure(RunContext& run) const {
    run.settings.FOLDER = folder;
    run.settings.MessageCleanup = true;
    for (const auto& [board, rule] : rules) run.settings.KillRules[board - 1] = rule;
  }
  // Runs the job on platform; the report file's text.
  std::string Run(Platform& platform) const {
    Dos dos(platform);
    RunContext run(dos);
    Configure(run);
    dos.CreateText(run.report, kReport);
    CleanMessageBase(run);
    EXPECT_EQ(TakeIoError(run), kNoError);
    dos.Close(run.report);
    dos.DropFileError("the report's close is not under test");
    // Behind a fault injector the report is not looked at.
    auto* memory = dynamic_cast<MemoryPlatform*>(&platform);
    return memory != nullptr ? memory->Contents(kReport) : "";
  }

  int16_t folder = 2;
  std::map<int, KillRule> rules;
};

// A message base of the rules' edge cases, record by record; the records
// the three rules delete, in the order listed.
struct SampleBase {
  SampleBase() {
    // Board 2 greets; its KILLBYAGE takes what is older than 1 December 1989.
    cleaner.rules[2] = {true, "19891201", false, 0};
    // Board 3: KILLBYAGE 30 on 15 March 1990 gives 13 February 1990.
    cleaner.rules[3] = {true, DaysBefore("19900315", 30), false, 0};
    // Board 4: by age as board 3, and at most 10 messages.
    cleaner.rules[4] = {true, "19900213", true, 10};
    const uint8_t received = kReceivedBit | kPrivateBit;
    Add({2, received, "11-01-89", "A", {"Welcome\r\n\r\n" + kTear}}, true);  // r0 rules 1 and 2
    Add({2, kPrivateBit, "12-04-89", "B", {"Welcome\r\n" + kTear}});         // not received
    Add({1, received, "12-04-89", "C", {kTear}});                            // other board
    Add({2, received, "12-04-89", "D", {"Split line\r", "\n" + kTear}}, true);
    Add({2, received, "12-04-89", "E", {" " + kTear}});  // blank in front
    Add({3, 0, "02-12-90", "F", {"old\r\n"}}, true);     // before the cut-off
    Add({3, 0, "02-13-90", "G", {"cut-off day\r\n"}});
    Add({3, 0, "12-31-88", "H", {}});        // 2088
    Add({3, 0, "01-01-89", "I", {}}, true);  // 1989
    // Board 4: twelve kept messages, two taken by age, one deleted before.
    for (int i = 0; i < 15; ++i) {
      if (i == 1 || i == 5) {
        Add({4, 0, "01-01-90", "Old", {}}, true);
      } else if (i == 3) {
        Add({4, kDeletedBit, "03-01-90", "Gone", {}});
      } else {
        Add({4, 0, "03-01-90", "Kept", {}});
      }
    }
    Add({0, received, "01-01-89", "Board 0", {kTear}});  // outside 1-200: never touched
    Add({201, received, "01-01-89", "Board 201", {kTear}});
    Add({2, received, "12-04-89", "J", {std::string(250, 'x') + "\x8d", "\r\n" + kTear}}, true);
    // Rule 3 takes the first two kept messages of board 4 in file order.
    rule3 = {9, 11};
    for (uint32_t r : rule3) deleted.push_back(r);
  }
  void Add(const TestMessage& message, bool by_rules_1_2 = false) {
    int16_t number = builder.Add(message);
    if (by_rules_1_2) deleted.push_back(static_cast<uint32_t>(number - 1));
  }

  BaseBuilder builder;
  Cleaner cleaner;
  std::vector<uint32_t> deleted;  // records, in the order listed
  std::vector<uint32_t> rule3;
};

std::string Progress(const std::vector<int>& numbers) {
  std::string text = "      Deleted.\r";
  char field[16];
  for (int n : numbers) {
    std::snprintf(field, sizeof field, "%5d\r", n);
    text += field;
  }
  return text + "\n";
}

TEST(CleanMessageBase, DeletesByTheThreeRulesAndMarksOnly) {
  SampleBase sample;
  MemoryPlatform memory;
  sample.builder.Install(memory);
  BaseBytes before = sample.builder.Bytes();
  std::string report = sample.cleaner.Run(memory);

  ASSERT_EQ(sample.deleted, (std::vector<uint32_t>{0, 3, 5, 8, 10, 14, 26, 9, 11}));
  EXPECT_EQ(ReadBase(memory), AfterDeleting(before, sample.deleted));
  // Each progress number is that of the header read before: first the file's last.
  EXPECT_EQ(memory.console(), kOpening +
                                  "Analysing contents of message-base\n"
                                  "Updating message base.\n" +
                                  Progress({27, 1, 4, 6, 9, 11, 15, 27, 10}));
  EXPECT_EQ(report, "9 messages deleted from message base\r\n");
  EXPECT_EQ(memory.OpenHandles(), 0u);
}

TEST(CleanMessageBase, ProgressShowsNumbersInFiveColumnsOrAsWideAsNeeded) {
  BaseBuilder builder;
  builder.info().HighestNumber = 32765;
  for (int i = 0; i < 3; ++i) builder.Add({6, 0, "12-04-89", "All", {}});  // 32766 to -32768
  builder.info().HighestNumber = -2;
  for (int i = 0; i < 3; ++i) builder.Add({6, 0, "12-04-89", "All", {}});  // -1 to 1
  Cleaner cleaner;
  cleaner.rules[6] = {false, "", true, 0};
  MemoryPlatform memory;
  builder.Install(memory);
  cleaner.Run(memory);
  EXPECT_EQ(memory.console(), kOpening +
                                  "Analysing contents of message-base\n"
                                  "Updating message base.\n" +
                                  Progress({1, 32766, 32767, -32768, -1, 0}));
}

TEST(CleanMessageBase, KeepsExactlyMaxMessagesOfTheKeptOnes) {
  struct Case {
    int kept;
    int16_t max;
    int deleted;
  } cases[] = {{12, 10, 2}, {10, 10, 0}, {3, 10, 0}, {5, 0, 5}, {4, -1, 4}};
  for (const Case& c : cases) {
    BaseBuilder builder;
    std::vector<uint32_t> want;
    for (int i = 0; i < c.kept; ++i) {
      // Another board's message between them counts for its own board only.
      builder.Add({7, 0, "12-04-89", "Other", {}});
      int16_t n = builder.Add({6, 0, "12-04-89", "Kept", {}});
      if (i < c.deleted) want.push_back(static_cast<uint32_t>(n - 1));
    }
    Cleaner cleaner;
    cleaner.rules[6] = {false, "", true, c.max};
    MemoryPlatform memory;
    builder.Install(memory);
    cleaner.Run(memory);
    EXPECT_EQ(ReadBase(memory), AfterDeleting(builder.Bytes(), want))
        << c.kept << " kept, KILLBYNUM " << c.max;
  }
}

TEST(CleanMessageBase, KillByAgeComparesTheDateTextWithTheCutoffAsTexts) {
  using namespace std::string_literals;
  // Damaged dates too: short, with a zero byte, with bytes above 127.
  const std::string dates[] = {
      "12-31-88",
      "01-01-89",
      "02-12-90",
      "02-13-90",
      "02-14-90",
      "",
      "1",
      "02-13-9",
      "02-1",
      "02-\0"
      "3-90"s,
      "\xe9\xe9-01-90",
      "ab-cd-ef",
      "02-13-90",
  };
  // A cut-off of eight digits, a shorter one and one holding a zero byte.
  const std::map<int, std::string> cutoffs = {{3, "19900213"},
                                              {4, "1990021"},
                                              {5,
                                               "1990\0"
                                               "213"s}};
  BaseBuilder builder;
  Cleaner cleaner;
  std::vector<uint32_t> want;
  uint32_t record = 0;
  for (const auto& [board, cutoff] : cutoffs) cleaner.rules[board] = {true, cutoff, false, 0};
  for (const std::string& date : dates) {
    for (const auto& [board, cutoff] : cutoffs) {
      builder.Add({static_cast<uint8_t>(board), 0, date, "All", {}});
      if (PostedDateText(date) < cutoff) want.push_back(record);
      ++record;
    }
  }
  MemoryPlatform memory;
  builder.Install(memory);
  cleaner.Run(memory);
  EXPECT_EQ(ReadBase(memory), AfterDeleting(builder.Bytes(), want));
  for (size_t i = 0; i < std::size(dates); ++i) {
    for (size_t b = 0; b < cutoffs.size(); ++b) {
      uint32_t r = static_cast<uint32_t>(i * cutoffs.size() + b);
      bool deleted = (memory.Contents(testing_msgbase::Path(kMsgHdrFile))[r * 187 + 24] & 1) != 0;
      EXPECT_EQ(deleted, std::count(want.begin(), want.end(), r) == 1)
          << "date \"" << dates[i] << "\", board " << 3 + b;
    }
  }
}

TEST(CleanMessageBase, NothingToDeleteRewritesMessageInfoUnchanged) {
  BaseBuilder builder;
  builder.Add({2, kPrivateBit, "12-04-89", "Unread", {kTear}});
  builder.Add({5, kReceivedBit, "01-01-89", "Other board", {kTear}});
  MemoryPlatform memory;
  builder.Install(memory);
  BaseBytes before = builder.Bytes();
  // Bytes behind the record show that the file was written anew, as one record.
  memory.PutFile(Path(kMsgInfoFile), before[kMsgInfoFile] + "junk");
  Cleaner cleaner;
  std::string report = cleaner.Run(memory);
  EXPECT_EQ(ReadBase(memory), before);
  EXPECT_EQ(memory.console(), kOpening + "Analysing contents of message-base\n");
  EXPECT_EQ(report, "No messages deleted\r\n");
}

TEST(CleanMessageBase, MissingFileEndsTheJobSilently) {
  for (const char* missing : {kMsgHdrFile, kMsgInfoFile, kMsgIdxFile, kMsgTxtFile}) {
    SampleBase sample;
    MemoryPlatform memory;
    sample.builder.Install(memory);
    memory.Erase(Path(missing));
    BaseBytes before = ReadBase(memory);
    std::string report = sample.cleaner.Run(memory);
    EXPECT_EQ(ReadBase(memory), before) << missing;
    EXPECT_EQ(memory.console(), kOpening) << missing;
    EXPECT_EQ(report, "") << missing;
    EXPECT_EQ(memory.OpenHandles(), 0u) << missing;
  }
}

// A file the cleanup writes that is there but read-only is named, where a
// missing one is passed over: either way the base stays as it was.
TEST(CleanMessageBase, AReadOnlyFileOfTheBaseIsNamedAndNothingChanges) {
  for (const char* file : {kMsgHdrFile, kMsgIdxFile}) {
    SampleBase sample;
    MemoryPlatform memory;
    sample.builder.Install(memory);
    memory.PutFile(Path(file), memory.Contents(Path(file)), 0, kAttrArchive | kAttrReadOnly);
    BaseBytes before = ReadBase(memory);
    std::string report = sample.cleaner.Run(memory);
    EXPECT_EQ(ReadBase(memory), before) << file;
    const std::string line =
        std::string("COULD NOT WRITE ") + file + " (ERROR 5): NOTHING OF THIS STEP WAS CHANGED";
    EXPECT_EQ(memory.console(), kOpening + line + "\n") << file;
    EXPECT_EQ(report, line + "\r\n") << file;
    EXPECT_EQ(memory.OpenHandles(), 0u) << file;
  }
}

TEST(CleanMessageBase, TablesGrowBeyond32768HeadersAnd32000Deletions) {
  BaseBuilder builder;
  for (int i = 0; i < 33000; ++i) {
    builder.Add({static_cast<uint8_t>(1 + i % 2), 0, "12-04-89", "X", {}});
  }
  std::vector<uint32_t> want;
  for (uint32_t r = 0; r < 33000 - 20; ++r) want.push_back(r);
  Cleaner cleaner;
  cleaner.rules[1] = {false, "", true, 10};
  cleaner.rules[2] = {false, "", true, 10};
  MemoryPlatform memory;
  builder.Install(memory);
  std::string report = cleaner.Run(memory);
  EXPECT_TRUE(ReadBase(memory) == AfterDeleting(builder.Bytes(), want));
  EXPECT_EQ(report, "32980 messages deleted from message base\r\n");
}

// A base over several reads of headers: board 1 keeps its newest 300 of
// 1500 messages, and two received greetings on board 2 (at the start and
// near the end) go by rule 1.
struct LargeBase {
  LargeBase() {
    cleaner.rules[1] = {false, "", true, 300};
    for (uint32_t r = 0; r < 1500; ++r) {
      if (r == 100 || r == 1450) {
        builder.Add({2, kReceivedBit | kPrivateBit, "12-04-89", "New", {"Hi\r\n" + kTear}});
        by_rule_1.push_back(r);
      } else {
        builder.Add({1, 0, "12-04-89", "All", {}});
      }
    }
  }
  std::vector<uint32_t> Deleted() const {
    std::vector<uint32_t> records = by_rule_1;
    // Board 1 holds 1498 of the records; its oldest 1198 go.
    for (uint32_t r = 0; r < 1199; ++r) {
      if (r != 100) records.push_back(r);
    }
    return records;
  }

  BaseBuilder builder;
  Cleaner cleaner;
  std::vector<uint32_t> by_rule_1;
};

size_t CountLog(const MemoryPlatform& memory, const std::string& line) {
  const auto& log = memory.log();
  return static_cast<size_t>(std::count(log.begin(), log.end(), line));
}

TEST(CleanMessageBase, ReadsTheHeadersOnceAndWritesMarksInLargeBlocks) {
  LargeBase base;
  MemoryPlatform memory;
  base.builder.Install(memory);
  memory.ClearLog();
  std::string report = base.cleaner.Run(memory);
  EXPECT_EQ(ReadBase(memory), AfterDeleting(base.builder.Bytes(), base.Deleted()));
  EXPECT_EQ(report, "1200 messages deleted from message base\r\n");
  // Each header is read once, in blocks of 64 KiB or more; the marks go out
  // in runs of up to 64 KiB and one for each lone greeting; the small index
  // is read and written whole. The journal reads the old bytes under the
  // marks once more, in one piece for each file.
  constexpr size_t kBlock = 64 * 1024;
  EXPECT_LE(CountLog(memory, "read C:\\MSGHDR.BBS"), (1500 * 187 + kBlock - 1) / kBlock + 1);
  EXPECT_LE(CountLog(memory, "write C:\\MSGHDR.BBS"), (1199 * 187 + kBlock - 1) / kBlock + 2);
  EXPECT_EQ(CountLog(memory, "read C:\\MSGIDX.BBS"), 2u);
  EXPECT_EQ(CountLog(memory, "write C:\\MSGIDX.BBS"), 1u);
}

TEST(CleanMessageBase, ReadsTheTextOfAReceivedGreetingOnlyWhenItsAgeKeepsIt) {
  struct Case {
    const char* posted;  // board 2 takes what is older than 1 December 1989
    const char* text;
    bool deleted;
    size_t text_reads;
  } cases[] = {
      {"11-01-89", "Hi\r\n", true, 0},  // by age, tear line or not
      {"12-04-89", "Hi\r\n", false, 1},
      {"12-04-89", "Hi\r\n--- Quorvane 1.0\r\n", true, 1},
  };
  for (const Case& c : cases) {
    BaseBuilder builder;
    builder.Add({2, kReceivedBit | kPrivateBit, c.posted, "New", {c.text}});
    Cleaner cleaner;
    cleaner.rules[2] = {true, "19891201", false, 0};
    MemoryPlatform memory;
    builder.Install(memory);
    memory.ClearLog();
    cleaner.Run(memory);
    std::vector<uint32_t> want;
    if (c.deleted) want.push_back(0);
    EXPECT_EQ(ReadBase(memory), AfterDeleting(builder.Bytes(), want)) << c.posted << c.text;
    EXPECT_EQ(CountLog(memory, "read C:\\MSGTXT.BBS"), c.text_reads) << c.posted << c.text;
  }
}

TEST(CleanMessageBase, ReadFailureLeavesTheBaseAsItWasOrDoesTheWholeJob) {
  LargeBase base;
  BaseBytes before = base.builder.Bytes();
  BaseBytes after = AfterDeleting(before, base.Deleted());
  int reads = 0;
  {
    MemoryPlatform memory;
    base.builder.Install(memory);
    FaultPlatform counting(memory);
    base.cleaner.Run(counting);
    ASSERT_EQ(ReadBase(memory), after);
    reads = counting.call_count("ReadAt");
  }
  int left_alone = 0;
  for (int n = 1; n <= reads; ++n) {
    MemoryPlatform memory;
    base.builder.Install(memory);
    FaultPlatform faulty(memory);
    faulty.FailCall("ReadAt", n);
    base.cleaner.Run(faulty);
    BaseBytes got = ReadBase(memory);
    const std::string& console = memory.console();
    if (got == before && console.find("COULD NOT WRITE") != std::string::npos) {
      // The read of old bytes for the journal failed: nothing was written,
      // and the console and the report say which file.
      ++left_alone;
      EXPECT_TRUE(console.ends_with(": NOTHING OF THIS STEP WAS CHANGED\n"))
          << n << ": " << console;
      EXPECT_TRUE(memory.Contents(kReport).find("COULD NOT WRITE C:\\MSG") != std::string::npos)
          << n;
    } else if (got == before) {
      // Marks already made behind the failed read are taken off again, silently.
      ++left_alone;
      EXPECT_TRUE(console == kOpening ||
                  console == kOpening + "Analysing contents of message-base\n")
          << n << ": " << console;
      EXPECT_EQ(memory.Contents(kReport), "") << n;
    } else {
      EXPECT_TRUE(got == after) << "read " << n << " failed";
      EXPECT_EQ(memory.Contents(kReport), "1200 messages deleted from message base\r\n") << n;
    }
    EXPECT_EQ(memory.OpenHandles(), 0u) << n;
  }
  // MSGINFO.BBS, three reads of headers and the greetings' texts come first.
  EXPECT_GE(left_alone, 5);
}

// Per record, the file holds either the old or the new bytes: a failure may
// leave some marks unmade, but loses no message, text or counter record.
void ExpectRecordsOldOrNew(const std::string& got, const std::string& old_bytes,
                           const std::string& new_bytes, size_t size, int k) {
  ASSERT_EQ(got.size(), old_bytes.size()) << k;
  for (size_t at = 0; at < got.size(); at += size) {
    std::string record = got.substr(at, size);
    EXPECT_TRUE(record == old_bytes.substr(at, size) || record == new_bytes.substr(at, size))
        << "record " << at / size << " after failing operation " << k;
  }
}

TEST(CleanMessageBase, FailureAtAnyOperationLosesNothing) {
  SampleBase sample;
  BaseBytes before = sample.builder.Bytes();
  BaseBytes after = AfterDeleting(before, sample.deleted);
  int operations = 0;
  {
    MemoryPlatform memory;
    sample.builder.Install(memory);
    FaultPlatform counting(memory);
    sample.cleaner.Run(counting);
    ASSERT_EQ(ReadBase(memory), after);
    operations = counting.operation_count();
  }
  for (FaultMode mode : {FaultMode::kOnce, FaultMode::kFromThenOn}) {
    for (int k = 1; k <= operations; ++k) {
      MemoryPlatform memory;
      sample.builder.Install(memory);
      FaultPlatform faulty(memory);
      faulty.FailFrom(k, kDiskWriteError, mode);
      sample.cleaner.Run(faulty);
      // A disk that fails for good may keep the unit's journal: the next
      // run, on a sound disk, puts the unit back.
      Dos next_run(memory);
      EXPECT_NE(next_run.RecoverUnit().result, RecoveryResult::kFailed) << k;
      BaseBytes got = ReadBase(memory);
      EXPECT_EQ(got[kMsgTxtFile], before[kMsgTxtFile]) << k;
      EXPECT_EQ(got[kMsgToIdxFile], before[kMsgToIdxFile]) << k;
      // MSGINFO.BBS is replaced whole or not at all, never left empty.
      EXPECT_TRUE(got[kMsgInfoFile] == before[kMsgInfoFile] ||
                  got[kMsgInfoFile] == after[kMsgInfoFile])
          << k;
      ExpectRecordsOldOrNew(got[kMsgHdrFile], before[kMsgHdrFile], after[kMsgHdrFile],
                            kMessageHeaderSize, k);
      ExpectRecordsOldOrNew(got[kMsgIdxFile], before[kMsgIdxFile], after[kMsgIdxFile],
                            kIndexEntrySize, k);
      EXPECT_EQ(memory.OpenHandles(), 0u) << k;
    }
  }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// A crash at any changing operation of the cleanup, followed by a new run:
// headers, index and counters are all as before the cleanup or all as after.
TEST(CleanMessageBase, CrashAtEveryStepLeavesTheBaseBeforeOrAfter) {
  SampleBase sample;
  auto make_drive = [&](MemoryPlatform& memory) { sample.builder.Install(memory); };
  auto job = [&](Platform& platform) {
    Dos dos(platform);
    RunContext run(dos);
    sample.cleaner.Configure(run);
    CleanMessageBase(run);
  };
  for (bool torn : {false, true}) {
    EXPECT_GT(testing_platform::CheckEveryStep({make_drive, job, {}, ""}, torn), 4);
  }
}

}  // namespace
}  // namespace quorvane
