#include "platform/journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"
#include "platform/testing/crash_steps.h"

namespace quorvane {
namespace {

using testing_platform::CheckEveryStep;
using testing_platform::CrashSteps;
using testing_platform::DriveState;
using testing_platform::StateOf;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string ReadAll(Dos& dos, std::string_view path) {
  RecordFile file;
  dos.OpenRecords(file, path, 1, OpenMode::kRead);
  std::string bytes(dos.RecordCount(file), '\0');
  dos.ReadBlock(file, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
  dos.Close(file);
  return bytes;
}

void Patch(Dos& dos, std::string_view path, uint64_t at, std::string_view bytes) {
  RecordFile file;
  dos.OpenRecords(file, path, 1, OpenMode::kReadWrite);
  dos.Seek(file, at);
  dos.WriteBlock(file, Bytes(bytes));
  dos.Close(file);
}

void WriteWhole(Dos& dos, std::string_view path, std::string_view line) {
  TextFile file;
  dos.CreateText(file, path);
  dos.WriteLine(file, line);
  dos.Close(file);
}

// A unit of every kind of change: in place, appended, cut, replaced, made,
// erased and renamed, as the area manager's password rewrite renames.
void MakeDrive(MemoryPlatform& memory) {
  memory.PutFile("C:\\DATA.BIN", "0123456789");
  memory.PutFile("C:\\CUT.BIN", "abcdefghij");
  memory.PutFile("C:\\LIST.TXT", "old list\r\n");
  memory.PutFile("C:\\GONE.TXT", "to be erased");
  memory.PutFile("C:\\IN\\FILE.ZIP", "zip", 0x12345678);
  memory.PutDir("C:\\OUT");
}

void MixedUnit(Platform& platform) {
  Dos dos(platform);
  dos.BeginUnit("mixed unit");
  Patch(dos, "DATA.BIN", 2, "AB");
  Patch(dos, "DATA.BIN", 10, "tail");
  RecordFile cut;
  dos.OpenRecords(cut, "CUT.BIN", 1, OpenMode::kReadWrite);
  dos.Seek(cut, 4);
  dos.Truncate(cut);
  dos.Close(cut);
  WriteWhole(dos, "LIST.TXT", "new list");
  WriteWhole(dos, "OUT\\NEW.MSG", "a new message");
  WriteWhole(dos, "QUORVANE.$$$", "rewritten");
  dos.Erase("GONE.TXT");
  dos.Rename("QUORVANE.$$$", "GONE.TXT");
  dos.Rename("C:\\IN\\FILE.ZIP", "C:\\OUT\\FILE.ZIP");
  dos.SetFileTime("C:\\OUT\\FILE.ZIP", 0x22222222);
  std::string failed;
  int16_t code = 0;
  dos.CommitUnit(&failed, &code);
  // Kept, empty, for the run's next unit.
  EXPECT_EQ(ReadAll(dos, "QUORVANE.JNL"), "");
  dos.FinishUnits();
}

TEST(JournalTest, MixedUnitCommitsWhole) {
  MemoryPlatform memory;
  MakeDrive(memory);
  MixedUnit(memory);
  EXPECT_EQ(memory.Contents("C:\\DATA.BIN"), "01AB456789tail");
  EXPECT_EQ(memory.Contents("C:\\CUT.BIN"), "abcd");
  EXPECT_EQ(memory.Contents("C:\\LIST.TXT"), "new list\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\NEW.MSG"), "a new message\r\n");
  EXPECT_EQ(memory.Contents("C:\\GONE.TXT"), "rewritten\r\n");
  EXPECT_FALSE(memory.Exists("C:\\QUORVANE.$$$"));
  EXPECT_FALSE(memory.Exists("C:\\IN\\FILE.ZIP"));
  uint32_t time = 0;
  ASSERT_EQ(memory.GetFileTime("C:\\OUT\\FILE.ZIP", &time), kNoError);
  EXPECT_EQ(time, 0x22222222u);
  EXPECT_FALSE(memory.Exists("C:\\QUORVANE.JNL"));
  EXPECT_EQ(memory.Files().size(), 6u) << "no backup or journal left";
}

TEST(JournalTest, MixedUnitCrashAtEveryStep) {
  for (bool torn : {false, true}) {
    EXPECT_GT(CheckEveryStep(CrashSteps{MakeDrive, MixedUnit, {}, ""}, torn), 10);
  }
}

// Commits the unit as a job does, whatever comes of it, and ends the run's units.
void CommitAndFinish(Dos& dos) {
  std::string failed;
  int16_t code = 0;
  dos.CommitUnit(&failed, &code);
  dos.FinishUnits();
}

struct CleanRun {
  DriveState before, after;
  int steps;  // changing operations
};

// Runs unit once without a stop on probe, a fresh drive of MakeDrive's.
CleanRun RunCleanly(MemoryPlatform& probe, const std::function<void(Platform&)>& unit) {
  MakeDrive(probe);
  CleanRun run{StateOf(probe), {}, 0};
  FaultPlatform counter(probe);
  unit(counter);
  run.after = StateOf(probe);
  run.steps = counter.changing_operations();
  return run;
}

// Runs unit on a fresh drive of MakeDrive's, stopped at its k-th changing
// operation as a kill stops it: memory keeps what was written.
void RunStoppedAt(MemoryPlatform& memory, int k, const std::function<void(Platform&)>& unit) {
  MakeDrive(memory);
  FaultPlatform crashing(memory);
  crashing.CrashAt(k);
  EXPECT_THROW(unit(crashing), SimulatedCrash) << k;
  memory.DropHandles();
}

// Large files of a unit go to the drive as they are written, past a
// threshold made small here: a replacement made anew and one of an old file,
// and a file rewritten over most of its length, cut and grown again.
void MakeLargeDrive(MemoryPlatform& memory) {
  memory.PutFile("C:\\BIG.BIN", std::string(600, 'o') + "keep");
  memory.PutFile("C:\\OLD.TXT", std::string(300, 'x'));
  memory.PutDir("C:\\OUT");
}

// What the unit read back of BIG.BIN before its commit, and how many files
// it held open on the drive then.
std::string big_seen_in_unit;
size_t open_before_commit = 0;

void SpillingUnitWith(Platform& platform, uint64_t spill_at) {
  Dos dos(platform);
  dos.SetSpillThreshold(spill_at);
  dos.BeginUnit("spilling unit");
  std::string line(70, 'n');
  TextFile text;
  dos.CreateText(text, "OUT\\NEW.PKT");
  for (int i = 0; i < 5; ++i) dos.WriteLine(text, line);
  dos.Close(text);
  dos.CreateText(text, "OLD.TXT");
  for (int i = 0; i < 3; ++i) dos.WriteLine(text, line);
  dos.Close(text);
  RecordFile big;
  dos.OpenRecords(big, "BIG.BIN", 1, OpenMode::kReadWrite);
  dos.WriteBlock(big, Bytes(std::string(350, 'a')));
  dos.Seek(big, 500);
  dos.Truncate(big);
  dos.WriteBlock(big, Bytes("end"));
  dos.Close(big);
  big_seen_in_unit = ReadAll(dos, "BIG.BIN");
  if (auto* memory = dynamic_cast<MemoryPlatform*>(&platform)) {
    open_before_commit = memory->OpenHandles();
  }
  std::string failed;
  int16_t code = 0;
  EXPECT_TRUE(dos.CommitUnit(&failed, &code)) << failed << " code " << code;
  dos.FinishUnits();
}

void SpillingUnit(Platform& platform) { SpillingUnitWith(platform, 100); }

// Spilled or held in memory, the unit leaves the same files, and reads them
// back the same before its commit.
TEST(JournalTest, SpilledFilesCommitAsHeldOnes) {
  MemoryPlatform held, spilled;
  MakeLargeDrive(held);
  MakeLargeDrive(spilled);
  SpillingUnitWith(held, uint64_t{1} << 30);
  std::string held_seen = big_seen_in_unit;
  EXPECT_EQ(open_before_commit, 0u);
  SpillingUnitWith(spilled, 100);
  EXPECT_EQ(open_before_commit, 4u) << "the three large files went to the drive as written, "
                                       "behind the journal that names them";
  EXPECT_EQ(big_seen_in_unit, held_seen);
  EXPECT_EQ(spilled.Contents("C:\\BIG.BIN"), std::string(350, 'a') + std::string(150, 'o') + "end");
  EXPECT_EQ(spilled.Contents("C:\\BIG.BIN"), big_seen_in_unit);
  EXPECT_EQ(StateOf(spilled), StateOf(held));
  EXPECT_EQ(spilled.Contents("C:\\OLD.TXT").size(), 3 * 72u);
  EXPECT_EQ(spilled.Files().size(), 3u) << "no backup or journal left";
  EXPECT_EQ(spilled.OpenHandles(), 0u);
}

TEST(JournalTest, SpillingUnitCrashAtEveryStep) {
  for (bool torn : {false, true}) {
    EXPECT_GT(CheckEveryStep(CrashSteps{MakeLargeDrive, SpillingUnit, {}, ""}, torn), 10);
  }
}

// A compaction of BIG.BIN (604 bytes) from `from` on, announced or not: the
// bytes behind `from` move down by 100 and the file is cut by 100.
size_t open_after_announcing = 0;
void CompactionUnit(Platform& platform, uint64_t from, bool announced) {
  Dos dos(platform);
  dos.SetSpillThreshold(100);
  dos.BeginUnit("compaction");
  RecordFile big;
  dos.OpenRecords(big, "BIG.BIN", 1, OpenMode::kReadWrite);
  std::string moved = ReadAll(dos, "BIG.BIN").substr(from + 100);
  for (char& c : moved) c = c == 'o' ? 'm' : c;
  if (announced) dos.ExpectRewrite(big, from);
  if (auto* memory = dynamic_cast<MemoryPlatform*>(&platform)) {
    open_after_announcing = memory->OpenHandles();
  }
  dos.Seek(big, from);
  for (size_t at = 0; at < moved.size(); at += 50) {
    dos.WriteBlock(big, Bytes(std::string_view(moved).substr(at, 50)));
  }
  dos.Truncate(big);
  dos.Close(big);
  std::string failed;
  int16_t code = 0;
  EXPECT_TRUE(dos.CommitUnit(&failed, &code)) << failed;
  dos.FinishUnits();
}

// An announced compaction over most of a large file goes to the drive at
// once; a smaller one stays in memory. Either leaves what the unaware one does.
TEST(JournalTest, AnAnnouncedCompactionIsBuiltOnTheDriveAtOnce) {
  const struct {
    uint64_t from;
    size_t open;  // the file; when built on the drive, its new one and the journal naming it
  } cases[] = {{0, 3}, {200, 3}, {302, 1}, {450, 1}};
  for (const auto& c : cases) {
    MemoryPlatform announced, unaware;
    MakeLargeDrive(announced);
    MakeLargeDrive(unaware);
    CompactionUnit(unaware, c.from, false);
    CompactionUnit(announced, c.from, true);
    EXPECT_EQ(open_after_announcing, c.open) << "from " << c.from;
    EXPECT_EQ(StateOf(announced), StateOf(unaware)) << "from " << c.from;
    EXPECT_EQ(announced.Contents("C:\\BIG.BIN").size(), 504u);
    EXPECT_EQ(announced.OpenHandles(), 0u);
  }
}

TEST(JournalTest, AnAnnouncedCompactionCrashAtEveryStep) {
  auto unit = [](Platform& platform) { CompactionUnit(platform, 50, true); };
  for (bool torn : {false, true}) {
    EXPECT_GT(CheckEveryStep(CrashSteps{MakeLargeDrive, unit, {}, ""}, torn), 3);
  }
}

TEST(JournalTest, AbandonedSpillLeavesNothing) {
  MemoryPlatform memory;
  MakeLargeDrive(memory);
  auto before = StateOf(memory);
  {
    Dos dos(memory);
    dos.SetSpillThreshold(100);
    dos.BeginUnit("given up");
    WriteWhole(dos, "OUT\\NEW.PKT", std::string(500, 'n'));
    Patch(dos, "BIG.BIN", 0, std::string(400, 'a'));
    dos.AbandonUnit();
    EXPECT_EQ(memory.OpenHandles(), 0u);
    dos.FinishUnits();
  }
  EXPECT_EQ(StateOf(memory), before);
}

// A crash while the next run puts the unit back: the run after that still
// finds the journal and ends with the state before the unit.
TEST(JournalTest, CrashDuringRecoveryIsRecoveredAgain) {
  MemoryPlatform probe;
  MakeDrive(probe);
  auto before = StateOf(probe);
  FaultPlatform counter(probe);
  MixedUnit(counter);
  const int unit_steps = counter.changing_operations();
  for (int k = unit_steps - 3; k <= unit_steps - 1; ++k) {
    for (int j = 1; j <= 12; ++j) {
      MemoryPlatform memory;
      MakeDrive(memory);
      FaultPlatform first(memory);
      first.CrashAt(k);
      EXPECT_THROW(MixedUnit(first), SimulatedCrash);
      memory.DropHandles();
      FaultPlatform second(memory);
      second.CrashAt(j);
      try {
        Dos dos(second);
        dos.RecoverUnit();
      } catch (const SimulatedCrash&) {
      }
      memory.DropHandles();
      Dos third(memory);
      EXPECT_NE(third.RecoverUnit().result, RecoveryResult::kFailed);
      auto state = StateOf(memory);
      EXPECT_TRUE(state == before || state == StateOf(probe)) << "k " << k << " j " << j;
    }
  }
}

TEST(JournalTest, UnitSeesItsOwnChangesAndNothingReachesTheDriveBeforeCommit) {
  MemoryPlatform memory;
  MakeDrive(memory);
  Dos dos(memory);
  dos.BeginUnit("view");
  Patch(dos, "DATA.BIN", 8, "XYZ");
  WriteWhole(dos, "OUT\\1.MSG", "one");
  dos.Erase("GONE.TXT");
  EXPECT_EQ(ReadAll(dos, "DATA.BIN"), "01234567XYZ");
  EXPECT_EQ(ReadAll(dos, "OUT\\1.MSG"), "one\r\n");
  std::vector<DirEntry> entries;
  EXPECT_EQ(dos.FindFiles("C:\\OUT\\*.MSG", kAttrAnyFile, &entries), kNoError);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "1.MSG");
  EXPECT_EQ(dos.FindFiles("C:\\GONE.TXT", kAttrAnyFile, &entries), kNoMoreFiles);
  TextFile gone;
  dos.OpenText(gone, "GONE.TXT");
  EXPECT_EQ(dos.TakeFileError(), kFileNotFound);
  // Still the old drive underneath.
  EXPECT_EQ(memory.Contents("C:\\DATA.BIN"), "0123456789");
  EXPECT_FALSE(memory.Exists("C:\\OUT\\1.MSG"));
  EXPECT_TRUE(memory.Exists("C:\\GONE.TXT"));
  dos.AbandonUnit();
  EXPECT_EQ(ReadAll(dos, "DATA.BIN"), "0123456789");
  EXPECT_TRUE(memory.Exists("C:\\GONE.TXT"));
}

TEST(JournalTest, FileOpenedBeforeTheUnitWritesThrough) {
  MemoryPlatform memory;
  Dos dos(memory);
  TextFile report;
  dos.CreateText(report, "REPORT.TXT");
  dos.BeginUnit("report");
  WriteWhole(dos, "A.TXT", "a");
  dos.WriteLine(report, "a line");
  dos.Close(report);
  dos.AbandonUnit();
  EXPECT_EQ(memory.Contents("C:\\REPORT.TXT"), "a line\r\n");
  EXPECT_FALSE(memory.Exists("C:\\A.TXT"));
}

// A write that fails while the unit goes in place: what went in before it is
// taken back, the file is named, and no journal stays behind.
TEST(JournalTest, FailedCommitPutsEverythingBack) {
  struct Case {
    const char* call;
    int nth;
    const char* named;
  };
  for (const Case& c : {Case{"WriteAt", 2, "C:\\DATA.BIN"}, Case{"Rename", 1, "C:\\LIST.TXT"},
                        Case{"Close", 3, "C:\\LIST.TXT"}, Case{"WriteAt", 1, "C:\\QUORVANE.JNL"},
                        Case{"WriteAt", 5, "C:\\QUORVANE.JNL"}}) {
    MemoryPlatform memory;
    MakeDrive(memory);
    auto before = StateOf(memory);
    FaultPlatform faults(memory);
    Dos dos(faults);
    dos.BeginUnit("failing");
    Patch(dos, "DATA.BIN", 0, "ZZ");
    WriteWhole(dos, "LIST.TXT", "new");
    WriteWhole(dos, "OUT\\2.MSG", "two");
    faults.FailCall(c.call, faults.call_count(c.call) + c.nth);
    std::string failed;
    int16_t code = 0;
    EXPECT_FALSE(dos.CommitUnit(&failed, &code)) << c.call;
    EXPECT_EQ(failed, c.named) << c.call;
    EXPECT_EQ(code, kDiskWriteError);
    EXPECT_EQ(StateOf(memory), before) << c.call << " " << c.nth;
  }
}

TEST(JournalTest, ANameTakenByAnotherProgramBeforeTheCommitKeepsItsFile) {
  MemoryPlatform memory;
  MakeDrive(memory);
  auto before = StateOf(memory);
  Dos dos(memory);
  dos.BeginUnit("reply");
  Patch(dos, "DATA.BIN", 0, "ZZ");
  WriteWhole(dos, "OUT\\1.MSG", "first");
  WriteWhole(dos, "OUT\\2.MSG", "second");
  // A tosser writes its netmail of the same number while the unit runs.
  memory.PutFile("C:\\OUT\\2.MSG", "the tosser's");
  std::string failed;
  int16_t code = 0;
  EXPECT_FALSE(dos.CommitUnit(&failed, &code));
  EXPECT_EQ(failed, "C:\\OUT\\2.MSG");
  EXPECT_EQ(code, kAccessDenied);
  dos.FinishUnits();
  before["C:\\OUT\\2.MSG"] = StateOf(memory).at("C:\\OUT\\2.MSG");
  EXPECT_EQ(memory.Contents("C:\\OUT\\2.MSG"), "the tosser's");
  EXPECT_EQ(StateOf(memory), before) << "the unit is taken back whole";
}

// A unit that makes a netmail and a file of the given body, as a reply and
// a packet are made; spill_at as for the host's large files.
void NewFilesUnit(Platform& platform, const std::string& body, uint64_t spill_at) {
  Dos dos(platform);
  dos.SetSpillThreshold(spill_at);
  dos.BeginUnit("reply");
  Patch(dos, "DATA.BIN", 0, "ZZ");
  WriteWhole(dos, "OUT\\1.MSG", "first");
  RecordFile file;
  dos.OpenRecords(file, "OUT\\2.PKT", 1, OpenMode::kReplace);
  dos.WriteBlock(file, Bytes(body));
  dos.Close(file);
  CommitAndFinish(dos);
}

// A crash before a new file took its name, and a tosser's file of that name
// made before the next run: undoing erases the unit's files only. The
// tosser's file has the length and, for a large one, the head of the unit's.
// Past the commit point the unit is finished instead: the tosser's file
// stays, and the unit's netmail takes the next free number.
TEST(JournalTest, ACrashedCommitLeavesAFileAnotherProgramMadeAtItsName) {
  const std::string small = "second";
  const std::string large = std::string(300 * 1024, 'p') + "the unit's tail";
  for (const std::string* body : {&small, &large}) {
    for (uint64_t spill_at : {uint64_t{100}, uint64_t{1} << 30}) {
      std::string tossers = *body;
      tossers.replace(tossers.size() - 4, 4, "TOSS");
      auto unit = [&](Platform& platform) { NewFilesUnit(platform, *body, spill_at); };
      MemoryPlatform probe;
      const auto [before, after, steps] = RunCleanly(probe, unit);
      int kept = 0, renumbered = 0;
      for (int k = 1; k <= steps; ++k) {
        MemoryPlatform memory;
        RunStoppedAt(memory, k, unit);
        auto expected = before, finished = after;
        for (const char* name : {"C:\\OUT\\1.MSG", "C:\\OUT\\2.PKT"}) {
          if (memory.Exists(name)) continue;
          const bool netmail = std::string(name).ends_with("MSG");
          memory.PutFile(name, netmail ? "the tosser's netmail" : tossers);
          expected[name] = finished[name] = StateOf(memory).at(name);
          if (netmail) finished["C:\\OUT\\2.MSG"] = after.at(name);
          ++kept;
        }
        Dos dos(memory);
        const RecoveryResult result = dos.RecoverUnit().result;
        EXPECT_NE(result, RecoveryResult::kFailed) << k;
        auto state = StateOf(memory);
        EXPECT_TRUE(state == after ||
                    (result == RecoveryResult::kFinished ? state == finished : state == expected))
            << "crash at " << k << ", " << body->size() << " bytes, spilled from " << spill_at;
        if (result == RecoveryResult::kFinished && state == finished && !(state == after)) {
          ++renumbered;
        }
      }
      EXPECT_GT(kept, 2) << "some crashes came before the names were taken";
      EXPECT_GT(renumbered, 0) << "some came past the commit point, before the netmail's name";
    }
  }
}

// A unit of a patch and three netmails of a stored message's size, as the
// robot's notices are; with grouped syncs from eight files on, a run of them.
void NetmailUnit(Platform& platform, int netmails) {
  Dos dos(platform);
  dos.BeginUnit("notices");
  Patch(dos, "DATA.BIN", 0, "ZZ");
  for (int i = 1; i <= netmails; ++i) {
    RecordFile file;
    dos.OpenRecords(file, "OUT\\" + std::to_string(i) + ".MSG", 1, OpenMode::kReplace);
    dos.WriteBlock(file, Bytes(std::string(200, static_cast<char>('a' + i))));
    dos.Close(file);
  }
  CommitAndFinish(dos);
}

// A tosser packs every netmail it finds between a crash and the next run,
// marking it Sent in place. Whatever it found, the next run must not take
// the unit back, or the unit, done again, would send those netmails twice:
// the netmails take their names only where the unit can no longer be undone.
TEST(JournalTest, ANetmailATosserCouldSeeIsNeverTakenBack) {
  // 3 synced one by one, 9 grouped, 260 more than are written before the
  // commit point.
  for (int netmails : {3, 9, 260}) {
    SCOPED_TRACE(std::to_string(netmails) + " netmails");
    auto unit = [&](Platform& platform) { NetmailUnit(platform, netmails); };
    MemoryPlatform probe;
    const auto [before, after, steps] = RunCleanly(probe, unit);
    for (int i = 1; i <= netmails; ++i) {
      EXPECT_EQ(probe.Contents("C:\\OUT\\" + std::to_string(i) + ".MSG"),
                std::string(200, static_cast<char>('a' + i)));
    }
    int seen_and_finished = 0;
    // Every step of the small units; of the large one every ninth, which
    // falls on each kind of step (two operations per netmail, and the rest).
    const int step = netmails > 100 ? 9 : 1;
    for (int k = 1; k <= steps; k += step) {
      MemoryPlatform memory;
      RunStoppedAt(memory, k, unit);
      auto sent = after;
      int seen = 0;
      for (int i = 1; i <= netmails; ++i) {
        const std::string name = "C:\\OUT\\" + std::to_string(i) + ".MSG";
        if (!memory.Exists(name)) continue;
        std::string bytes = memory.Contents(name);
        bytes[186] = static_cast<char>(bytes[186] | 8);  // Sent
        bytes[176] = bytes[178] = 2;                     // the zones, as crashmail fills them
        memory.PutFile(name, bytes);
        sent[name] = StateOf(memory).at(name);
        ++seen;
      }
      Dos dos(memory);
      const RecoveryResult result = dos.RecoverUnit().result;
      const auto state = StateOf(memory);
      if (seen == 0) {
        EXPECT_TRUE(state == before || state == after) << "crash at " << k;
        continue;
      }
      EXPECT_NE(result, RecoveryResult::kRolledBack) << "crash at " << k;
      EXPECT_TRUE(state == sent) << "crash at " << k << ": the unit is finished, once";
      if (result == RecoveryResult::kFinished && seen < netmails) ++seen_and_finished;
    }
    EXPECT_GT(seen_and_finished, 0) << "some crashes came while the netmails took their names";
  }
}

// A netmail that cannot take its name past the commit point (its name taken
// in the moment since it was checked, a full folder) leaves the journal for
// the next run, which makes it: whichever close of the commit fails, the
// unit is whole after the next run's start.
TEST(JournalTest, AFailedCloseOfTheCommitLeavesTheUnitWhole) {
  MemoryPlatform probe;
  MakeDrive(probe);
  const auto before = StateOf(probe);
  FaultPlatform counter(probe);
  NetmailUnit(counter, 3);
  const auto after = StateOf(probe);
  int finished_later = 0;
  for (int n = 1; n <= counter.call_count("Close"); ++n) {
    MemoryPlatform memory;
    MakeDrive(memory);
    FaultPlatform faults(memory);
    faults.FailCall("Close", n);
    NetmailUnit(faults, 3);
    Dos dos(memory);
    const RecoveryResult result = dos.RecoverUnit().result;
    EXPECT_NE(result, RecoveryResult::kFailed) << "close " << n;
    const auto state = StateOf(memory);
    EXPECT_TRUE(state == before || state == after) << "close " << n;
    if (result == RecoveryResult::kFinished && state == after) ++finished_later;
  }
  EXPECT_GT(finished_later, 0) << "some closes failed past the commit point";
}

// The format before created files carried a check (written by the program
// before it): still undone, its new files erased as that program did.
TEST(JournalTest, AJournalOfTheOlderFormatIsStillUndone) {
  const std::string older(
      "QVJ2U\x08\0\0\0old unit\x02\0\0\0"
      "N\x0c\0\0\0C:\\OUT\\1.MSG\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "P\x0b\0\0\0C:\\DATA.BIN\0\0\0\0\x0a\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0"
      "\x02\0\0\0\0\0\0\0\x02\0\0\0"
      "23END!\x51\x9c\xca\xb1\xac\x66\xf5\x4c",
      120);
  MemoryPlatform memory;
  memory.PutFile("C:\\DATA.BIN", "01XY456789");
  memory.PutFile("C:\\OUT\\1.MSG", "made by the unit");
  memory.PutFile("C:\\QUORVANE.JNL", older);
  Dos dos(memory);
  Recovery recovery = dos.RecoverUnit();
  EXPECT_EQ(recovery.result, RecoveryResult::kRolledBack);
  EXPECT_EQ(recovery.unit, "old unit");
  EXPECT_EQ(memory.Contents("C:\\DATA.BIN"), "0123456789");
  EXPECT_FALSE(memory.Exists("C:\\OUT\\1.MSG"));
  EXPECT_FALSE(memory.Exists("C:\\QUORVANE.JNL"));
}

TEST(JournalTest, ReadOnlyFileRefusesTheUnitAtOnce) {
  MemoryPlatform memory;
  memory.PutFile("C:\\AREAS.BBS", "1 ECHO 2/5\r\n", 0, kAttrReadOnly);
  Dos dos(memory);
  dos.BeginUnit("read-only");
  TextFile file;
  dos.CreateText(file, "AREAS.BBS");
  EXPECT_EQ(dos.TakeFileError(), kAccessDenied);
  RecordFile records;
  dos.OpenRecords(records, "AREAS.BBS", 1, OpenMode::kReadWrite);
  EXPECT_EQ(dos.TakeFileError(), kAccessDenied);
  dos.AbandonUnit();
}

TEST(JournalTest, JournalRoundTripsAndOneCutShortUndoesNothing) {
  JournalRecord record{false, "unit", {}};
  record.steps.push_back(UndoStep{UndoStep::kPatch, "C:\\A", "", 77, 0, {{5, "old"}, {90, ""}}});
  record.steps.push_back(UndoStep{UndoStep::kBackup, "C:\\B", "C:\\QV000001.BAK", 0, 0, {}});
  record.steps.push_back(UndoStep{UndoStep::kTime, "C:\\C", "", 0, 0xABCDEF01, {}});
  UndoStep created{UndoStep::kCreated, "C:\\D", "", 0, 0, {}};
  created.has_check = true;
  created.placed_length = 1 << 20;
  created.placed_check = 0x0123456789ABCDEFu;
  record.steps.push_back(created);
  std::string bytes = EncodeJournal(record);
  JournalRecord back;
  ASSERT_TRUE(DecodeJournal(bytes, &back));
  EXPECT_EQ(back.unit, "unit");
  ASSERT_EQ(back.steps.size(), 4u);
  EXPECT_EQ(back.steps[0].old_length, 77u);
  EXPECT_EQ(back.steps[0].old_bytes[0].second, "old");
  EXPECT_EQ(back.steps[1].other, "C:\\QV000001.BAK");
  EXPECT_EQ(back.steps[2].old_time, 0xABCDEF01u);
  EXPECT_TRUE(back.steps[3].has_check);
  EXPECT_EQ(back.steps[3].placed_length, 1u << 20);
  EXPECT_EQ(back.steps[3].placed_check, 0x0123456789ABCDEFu);
  for (size_t cut : {size_t{0}, size_t{5}, bytes.size() - 1}) {
    EXPECT_FALSE(DecodeJournal(std::string_view(bytes).substr(0, cut), &back)) << cut;
  }
  std::string flipped = bytes;
  flipped[12] ^= 1;
  EXPECT_FALSE(DecodeJournal(flipped, &back));

  // Marking it committed changes one byte, which the checksum leaves out.
  std::string committed = bytes;
  committed[4] = 'C';
  ASSERT_TRUE(DecodeJournal(committed, &back));
  EXPECT_TRUE(back.committed);

  // A journal that does not decode was cut short while it was written, before
  // any file changed: it goes, and the files stay as they are.
  for (const std::string& left : {flipped, bytes.substr(0, bytes.size() / 2), std::string()}) {
    MemoryPlatform memory;
    memory.PutFile("C:\\A", "after");
    memory.PutFile("C:\\QUORVANE.JNL", left);
    Dos dos(memory);
    Recovery recovery = dos.RecoverUnit();
    EXPECT_EQ(recovery.result, left.empty() ? RecoveryResult::kNone : RecoveryResult::kRolledBack);
    EXPECT_FALSE(memory.Exists("C:\\QUORVANE.JNL"));
    EXPECT_EQ(memory.Contents("C:\\A"), "after");
  }
}

}  // namespace
}  // namespace quorvane
