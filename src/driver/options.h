// The Linux options in front of the DOS command line: --help, --version and
// --what-if. They are the only words taken here; every other word, also one
// that starts with "--", goes on to the DOS command line unchanged.
#ifndef QUORVANE_DRIVER_OPTIONS_H_
#define QUORVANE_DRIVER_OPTIONS_H_

#include <string>
#include <vector>

namespace quorvane {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool what_if = false;                // run on an overlay and list what would change
  std::vector<std::string> dos_words;  // the rest, in order, for the control file reader
};

// --help wins over --version wherever either stands; both make the run do nothing else.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "quorvane 1.0\n".
std::string VersionText();
// The usage summary that --help prints.
std::string UsageText();

}  // namespace quorvane

#endif  // QUORVANE_DRIVER_OPTIONS_H_
