// The command line and the control file: every keyword is read, checked and
// stored in run.settings, then the settings are checked against each other
// and CONFIG.BBS is read when a configured job needs it.
#ifndef QUORVANE_CONFIG_CONTROL_FILE_H_
#define QUORVANE_CONFIG_CONTROL_FILE_H_

#include <string>
#include <vector>

namespace quorvane {

struct RunContext;

// args: the command-line arguments after the program name. Fills ActionText
// and the settings; every problem ends the run through FatalError, before
// any job has run. Ends with the "Memory left : " console line.
void ReadControlFile(RunContext& run, const std::vector<std::string>& args);

// Takes the characters before the first blank of *value_text and removes them
// and that blank from it; a text without a blank is taken whole.
std::string FirstWord(std::string* value_text);

}  // namespace quorvane

#endif  // QUORVANE_CONFIG_CONTROL_FILE_H_
