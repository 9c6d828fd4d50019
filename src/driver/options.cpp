/*
 * Splits the command line into the few words taken here and the DOS words that go on to the run,
 * and builds the two texts that main prints instead of running. Words are compared whole and with
 * their case, so a near miss such as "--Help" falls through to the DOS words.
 */
#include "driver/options.h"

namespace quorvane {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Noted in the loop and weighed only after it, so the order of the words cannot change the
  // action.
  bool help = false, version = false;
  for (const std::string& word : args) {
    if (word == "--help") {
      help = true;
    } else if (word == "--version") {
      version = true;
    } else if (word == "--what-if") {
      line.what_if = true;
    } else {
      // "robot --what-if MAINT" leaves {"robot", "MAINT"} here, order and case kept.
      line.dos_words.push_back(word);
    }
  }
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  }
  return line;
}

// The leading std::string makes each + join text; two bare literals could not be added.
std::string VersionText() { return std::string("quorvane ") + QUORVANE_VERSION + "\n"; }

std::string UsageText() {
  return "Usage: quorvane [--what-if] [ROBOT] [MAINT] [-NAME.CTL]\n"
         "       quorvane --help | --version\n"
         "\n"
         "Batch maintenance for a single-line DOS BBS in FidoNet. Run it in the\n"
         "BBS's directory; it does every job that QUORVANE.CTL configures.\n"
         "\n"
         "  ROBOT       run only the file forwarding robot (and write QUORVANE.DAT)\n"
         "  MAINT       run only the area maintenance robot\n"
         "  -NAME       read the control file NAME instead of QUORVANE.CTL\n"
         "  --what-if   run every job on a copy in memory and list, per file, what\n"
         "              would be created, replaced, appended, erased or renamed;\n"
         "              no file or directory of the host changes\n"
         "  --help      show this summary\n"
         "  --version   show the version\n"
         "\n"
         "Environment:\n"
         "  QUORVANE_DRIVES  drive table, e.g. \"C=/srv/bbs;D=/mnt/files\"\n"
         "  QUORVANE_CASE    \"lower\" to create new files in lower case\n"
         "\n"
         "The exit code is 0. See quorvane(1) and quorvane.ctl(5).\n";
}

}  // namespace quorvane
