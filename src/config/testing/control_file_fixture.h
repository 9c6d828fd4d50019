// Test fixture: an in-memory BBS directory C:\ with a few files and
// directories the keywords may name, and a reader that shows the console as
// the run driver leaves it, fatal message included.
#ifndef QUORVANE_CONFIG_TESTING_CONTROL_FILE_FIXTURE_H_
#define QUORVANE_CONFIG_TESTING_CONTROL_FILE_FIXTURE_H_

#include <string>
#include <string_view>
#include <vector>

#include "config/control_file.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane::testing_config {

inline constexpr char kMemoryLine[] = "Memory left : 400000 bytes\n";

struct ControlFileFixture {
  MemoryPlatform platform;
  Dos dos{platform};
  RunContext run{dos};
  bool stopped = false;

  ControlFileFixture() {
    run.run_date = {1989, 12, 4, 1};  // Monday 4 December 1989
    for (const char* file : {"C:\\FLSEARCH.CTL", "C:\\AREAS.CTL", "C:\\HEADER.TXT",
                             "C:\\WELCOME.TXT", "C:\\THANKS.TXT", "C:\\FWD.MSG", "C:\\INFO.TXT"}) {
      platform.PutFile(file, "x\r\n");
    }
    for (const char* dir : {"C:\\OUT", "C:\\IN", "C:\\FWD", "C:\\MATRIX", "C:\\LIB"}) {
      platform.PutDir(dir);
    }
  }

  // A CONFIG.BBS of one 9711-byte record, all zero.
  void PutBbsConfig() { platform.PutFile("C:\\CONFIG.BBS", std::string(9711, '\0')); }

  // Writes ctl as QUORVANE.CTL and reads it with args; gives the console text.
  std::string Read(std::string_view ctl, const std::vector<std::string>& args = {}) {
    platform.PutFile("C:\\QUORVANE.CTL", ctl);
    return ReadOnly(args);
  }

  std::string ReadOnly(const std::vector<std::string>& args = {}) {
    stopped = false;
    try {
      ReadControlFile(run, args);
    } catch (const FatalStop& stop) {
      stopped = true;
      dos.ConsoleLine(stop.message);  // as the run driver shows it
    }
    return platform.console();
  }
};

// count copies of line.
inline std::string Lines(std::string_view line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// A control file's text for a failure message: long repeated ones shortened.
inline std::string Shown(std::string_view ctl) {
  return ctl.size() <= 160
             ? std::string(ctl)
             : std::string(ctl.substr(0, 160)) + "... (" + std::to_string(ctl.size()) + " bytes)";
}

}  // namespace quorvane::testing_config

#endif  // QUORVANE_CONFIG_TESTING_CONTROL_FILE_FIXTURE_H_
