// The framed headings of the lists: a text in a box of three lines drawn with
// code page 437 frame characters, single or double per side as BOXTYPE says.
#ifndef QUORVANE_FILELISTS_BOXED_LINE_H_
#define QUORVANE_FILELISTS_BOXED_LINE_H_

#include <array>
#include <string>
#include <string_view>

#include "filelists/list_output.h"

namespace quorvane {

// box_type holds up to four letters for the right side, left side, top and
// bottom edge: S is single, anything else (or a missing letter) double.
std::array<std::string, 3> BoxLines(std::string_view text, std::string_view box_type);
// Writes the three lines of BoxLines.
void BoxedLine(ListOutput& out, std::string_view text, std::string_view box_type);

// Three blanks, the description and blanks up to 76 characters, so the framed
// line is as wide as the 79-column edges.
std::string AreaHeaderText(std::string_view description);

}  // namespace quorvane

#endif  // QUORVANE_FILELISTS_BOXED_LINE_H_
