/*
 * Judges names by the DOS name check, with a blank test added for plain names. HasControlCharacter
 * and Printable share IsControl, so what one finds the other masks.
 */
#include "robot/robot_names.h"

#include <algorithm>

#include "platform/dos_names.h"

namespace quorvane {

namespace {

// Without the cast, characters from 128 up could be negative and count as controls.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

}  // namespace

bool IsPlainFileName(std::string_view name) {
  return IsDosSafeName(name) && name.find(' ') == std::string_view::npos;
}

bool IsBareFileMask(std::string_view mask) { return IsDosSafeName(mask); }

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), IsControl);
}

std::string Printable(std::string_view text) {
  std::string shown(text);
  std::replace_if(shown.begin(), shown.end(), IsControl, '?');
  return shown;
}

}  // namespace quorvane
