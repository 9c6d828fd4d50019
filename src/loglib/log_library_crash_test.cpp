// The log library stopped at its k-th file operation, for every k, as a crash
// stops it (the drive keeps what was written, the run is gone), then run
// again: the files come out exactly as after one clean run, so that no
// period is copied twice, none is lost, and no journal stays behind; also
// when the BBS has appended to the log between the crash and the next run.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "loglib/cut_journal.h"
#include "loglib/log_library.h"
#include "loglib/testing/daily_library.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"

namespace quorvane {
namespace {

constexpr char kSystemLog[] = "C:\\SYSTEM.LOG";
constexpr char kMailerLog[] = "C:\\BT\\BINKLEY.LOG";

// Four finished days and today in SYSTEM.LOG, with undated lines; three in
// the mailer's log (LF line ends); a library file of one day from before,
// ending in an end mark.
std::map<std::string, std::string> Fixture() {
  std::string system_log, mailer_log;
  for (int day = 1; day <= 5; ++day) {
    for (int i = 0; i < 40; ++i) {
      char line[80];
      std::snprintf(line, sizeof line,
                    i % 7 == 6 ? "   more of %d/%d" : "%02d-Apr-89 10:%02d  event %d", day, i, i);
      system_log += std::string(line) + "\r\n";
    }
  }
  for (int day = 3; day <= 5; ++day) {
    for (int i = 0; i < 5; ++i)
      mailer_log += "+ 0" + std::to_string(day) + " Apr 10:00:0" + std::to_string(i) + " BINK\n";
  }
  return {{kSystemLog, system_log},
          {kMailerLog, mailer_log},
          {"C:\\LIB\\19890402.DAY", "02-Apr-89 08:00  cut before\r\n\x1a"}};
}

void RunLibrary(Platform& platform) {
  Dos dos(platform);
  RunContext run(dos);
  testing_loglib::SetDailyLibrary(run, kMailerLog);
  LogLibrary(run);
  DropIoError(run, "the files are what the test compares");
}

std::map<std::string, std::string> Files(const MemoryPlatform& memory) {
  std::map<std::string, std::string> files;
  for (const std::string& name : memory.Files()) files[name] = memory.Contents(name);
  return files;
}

void Put(MemoryPlatform& memory, const std::map<std::string, std::string>& files) {
  memory.PutDir("C:\\LIB");
  for (const auto& [name, contents] : files) memory.PutFile(name, contents);
}

TEST(LogLibraryCrash, ARunAfterACrashAtAnyStepEndsAsOneCleanRun) {
  const auto fixture = Fixture();
  const std::string late = "05-Apr-89 23:59  appended after the crash\r\n";
  auto appended = fixture;
  appended[kSystemLog] += late;

  std::map<std::string, std::string> clean, clean_appended;
  int operations = 0;
  {
    MemoryPlatform memory;
    Put(memory, fixture);
    FaultPlatform counting(memory);
    RunLibrary(counting);
    operations = counting.operation_count();
    clean = Files(memory);
  }
  {
    MemoryPlatform memory;
    Put(memory, appended);
    RunLibrary(memory);
    clean_appended = Files(memory);
  }
  ASSERT_EQ(clean.count("C:\\LIB\\19890404.BT"), 1u);
  ASSERT_EQ(clean.count(std::string("C:\\") + kCutJournalFile), 0u);
  ASSERT_GT(operations, 60);

  int resumed = 0;
  for (int k = 1; k <= operations; ++k) {
    for (bool append : {false, true}) {
      MemoryPlatform memory;
      Put(memory, fixture);
      {
        FaultPlatform crash(memory);
        crash.FailFrom(k, kDiskWriteError, FaultMode::kFromThenOn);
        RunLibrary(crash);
      }
      if (append) memory.PutFile(kSystemLog, memory.Contents(kSystemLog) + late);
      bool journal_left = memory.Exists(std::string("C:\\") + kCutJournalFile);
      memory.ClearConsole();
      RunLibrary(memory);
      if (journal_left && memory.console().find("Resuming") != std::string::npos) ++resumed;
      const auto& want = append ? clean_appended : clean;
      EXPECT_EQ(Files(memory), want) << "crash at operation " << k << (append ? ", appended" : "");
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(resumed, 10);  // the crashes in the middle of a cut were resumed, not begun anew
}

}  // namespace
}  // namespace quorvane
