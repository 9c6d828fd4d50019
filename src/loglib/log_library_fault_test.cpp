// The log library with the k-th file operation failing, for every k, once
// or from then on: no log line is ever lost, a library file keeps what it
// held, and a log that was changed holds no line that is also in a library.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "loglib/log_library.h"
#include "loglib/testing/daily_library.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"

namespace quorvane {
namespace {

constexpr char kSystemLog[] = "C:\\SYSTEM.LOG";
constexpr char kMailerLog[] = "C:\\BINKLEY.LOG";
constexpr char kOldLibrary[] = "C:\\LIB\\19890402.DAY";
const std::string kOldLibraryText = "02-Apr-89 08:00  cut in an earlier run\r\n";

struct Fixture {
  std::string system_log, mailer_log;
};

// Four finished days of some 40 KB each and today, so that reads and writes
// take several blocks; undated lines between the dated ones.
Fixture MakeFixture() {
  Fixture f;
  for (int day = 1; day <= 5; ++day) {
    for (int i = 0; i < 600; ++i) {
      char line[96];
      if (i % 10 == 9) {
        std::snprintf(line, sizeof line, "   continuation %d/%d of a long event text .........",
                      day, i);
      } else {
        std::snprintf(line, sizeof line, "%02d-Apr-89 %02d:%02d  Caller %d/%d on-line at 2400 baud",
                      day, i / 60 % 24, i % 60, day, i);
      }
      f.system_log += std::string(line) + "\r\n";
    }
  }
  for (int day = 3; day <= 5; ++day) {
    for (int i = 0; i < 3; ++i) {
      f.mailer_log += "+ 0" + std::to_string(day) + " Apr 10:00:0" + std::to_string(i) +
                      " BINK session " + std::to_string(i) + "\r\n";
    }
  }
  return f;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text not made of whole lines";
  return lines;
}

struct Outcome {
  int operations = 0;
  int injected = 0;
  std::string console;
  std::map<std::string, std::string> files;
};

Outcome RunWithFault(const Fixture& f, int k, FaultMode mode) {
  MemoryPlatform memory;
  memory.PutFile(kSystemLog, f.system_log);
  memory.PutFile(kMailerLog, f.mailer_log);
  memory.PutFile(kOldLibrary, kOldLibraryText);
  FaultPlatform faults(memory);
  if (k > 0) faults.FailFrom(k, kDiskWriteError, mode);
  Dos dos(faults);
  RunContext run(dos);
  testing_loglib::SetDailyLibrary(run, kMailerLog);
  LogLibrary(run);
  EXPECT_EQ(memory.OpenHandles(), 0u) << "k=" << k;
  Outcome out{faults.operation_count(), faults.injected_failures(), memory.console(), {}};
  for (const std::string& name : memory.Files()) out.files[name] = memory.Contents(name);
  return out;
}

// Checks one log against the files of a run: every line is in the log or
// a library file; a changed log is a tail of the original, and then no line
// is both in it and in a library.
void CheckLog(const Outcome& out, const std::string& log_name, const std::string& original,
              const std::string& extension, const std::string& when) {
  std::map<std::string, int> found;
  for (const auto& [name, contents] : out.files) {
    if (!name.starts_with("C:\\LIB\\") || !name.ends_with(extension)) continue;
    std::string text = contents;
    if (name == kOldLibrary) {
      ASSERT_TRUE(text.starts_with(kOldLibraryText)) << when << ": " << name << " lost its lines";
      text.erase(0, kOldLibraryText.size());
    }
    for (const std::string& line : SplitLines(text)) ++found[line];
  }
  auto log = out.files.find(log_name);
  bool changed = log == out.files.end() || log->second != original;
  if (log != out.files.end()) {
    ASSERT_TRUE(original.ends_with(log->second)) << when << ": " << log_name << " is no tail";
    for (const std::string& line : SplitLines(log->second)) ++found[line];
  }
  for (const std::string& line : SplitLines(original)) {
    ASSERT_GE(found[line], 1) << when << ": lost " << line;
    if (changed) {
      EXPECT_EQ(found[line], 1) << when << ": twice " << line;
    }
  }
}

// The log and the library files of one log type.
std::map<std::string, std::string> FilesOf(const Outcome& out, std::string_view log_name,
                                           std::string_view extension) {
  std::map<std::string, std::string> files;
  for (const auto& [name, contents] : out.files) {
    if (name == log_name || (name.starts_with("C:\\LIB\\") && name.ends_with(extension))) {
      files[name] = contents;
    }
  }
  return files;
}

TEST(LogLibraryFaults, NoLineIsLostWhicheverOperationFails) {
  const Fixture f = MakeFixture();
  const Outcome clean = RunWithFault(f, 0, FaultMode::kOnce);
  ASSERT_EQ(clean.files.count(kSystemLog), 1u);
  ASSERT_EQ(clean.files.at(kSystemLog).size(), f.system_log.size() / 5);
  ASSERT_EQ(clean.files.count("C:\\LIB\\19890404.BT"), 1u);
  ASSERT_GT(clean.operations, 40);
  int changed_runs = 0;
  for (FaultMode mode : {FaultMode::kOnce, FaultMode::kFromThenOn}) {
    for (int k = 1; k <= clean.operations; ++k) {
      std::string when = std::string(mode == FaultMode::kOnce ? "once" : "from then on") +
                         ", k=" + std::to_string(k);
      Outcome out = RunWithFault(f, k, mode);
      ASSERT_GT(out.injected, 0) << when;
      CheckLog(out, kSystemLog, f.system_log, ".DAY", when);
      CheckLog(out, kMailerLog, f.mailer_log, ".BT", when);
      // A failure is never silent, and it is told for the log it struck.
      struct Log {
        const char* path;
        const char* shown;  // on the console, as the settings name it
        const char* extension;
      } logs[] = {{kSystemLog, "SYSTEM.LOG", ".DAY"}, {kMailerLog, kMailerLog, ".BT"}};
      for (const Log& log : logs) {
        if (FilesOf(out, log.path, log.extension) == FilesOf(clean, log.path, log.extension)) {
          continue;
        }
        ++changed_runs;
        std::string shown = log.shown;
        EXPECT_TRUE(out.console.find(shown + " could not be cut") != std::string::npos ||
                    out.console.find(shown + " not found") != std::string::npos ||
                    out.console.find(shown + " is not cut: the interrupted cut of") !=
                        std::string::npos)
            << when << "\n"
            << out.console;
      }
    }
  }
  EXPECT_GT(changed_runs, clean.operations);
}

TEST(LogLibraryFaults, AFailedLibraryFileLeavesItsPeriodAndTheRestInTheLog) {
  const Fixture f = MakeFixture();
  MemoryPlatform memory;
  memory.PutFile(kSystemLog, f.system_log);
  memory.PutDir("C:\\LIB");
  FaultPlatform faults(memory);
  // The third library file, 3 April's, cannot be made. Opens: the journal
  // looked for before any log, the log, the journal looked for again, the
  // log's replacement, then two per period: the library file looked at and
  // its replacement.
  faults.FailCall("Open", 4 + 2 * 3, kDiskWriteError);
  Dos dos(faults);
  RunContext run(dos);
  testing_loglib::SetDailyLibrary(run);
  LogLibrary(run);
  const size_t day = f.system_log.size() / 5;
  EXPECT_EQ(memory.Contents("C:\\LIB\\19890401.DAY"), f.system_log.substr(0, day));
  EXPECT_EQ(memory.Contents("C:\\LIB\\19890402.DAY"), f.system_log.substr(day, day));
  EXPECT_FALSE(memory.Exists("C:\\LIB\\19890403.DAY"));
  EXPECT_EQ(memory.Contents(kSystemLog), f.system_log.substr(2 * day));
  EXPECT_NE(memory.console().find("SYSTEM.LOG could not be cut, error 101"), std::string::npos)
      << memory.console();
  EXPECT_EQ(TakeIoError(run), kDiskWriteError);
}

}  // namespace
}  // namespace quorvane
