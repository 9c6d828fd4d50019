// Checks on the names the robot puts into paths, flow files and FILES.BBS:
// names found in directories and names from the control file alike.
#ifndef QUORVANE_ROBOT_ROBOT_NAMES_H_
#define QUORVANE_ROBOT_ROBOT_NAMES_H_

#include <string>
#include <string_view>

namespace quorvane {

// A name that stays inside its directory and one line of a list file: not
// empty, "." or "..", and free of separators, colons, controls and blanks
// (a blank would end the name in a FILES.BBS line).
bool IsPlainFileName(std::string_view name);

// A FORWARD file mask names files of one directory only: wildcards
// are fine, separators, colons, controls, "." and ".." are not.
bool IsBareFileMask(std::string_view mask);

// CR, LF or any other control character would split or bend a flow-file line.
bool HasControlCharacter(std::string_view text);

// The text with every control character shown as "?", for console lines.
std::string Printable(std::string_view text);

}  // namespace quorvane

#endif  // QUORVANE_ROBOT_ROBOT_NAMES_H_
