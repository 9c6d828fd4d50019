/*
 * Turns each box type letter into a single-or-double flag, then uses the flags both to pick the
 * side and edge characters and to index the corner tables, so each corner matches the two strokes
 * that meet in it. BoxLines only builds strings; BoxedLine sends them to the output from top to
 * bottom.
 */
#include "filelists/boxed_line.h"

#include "util/text.h"

namespace quorvane {

namespace {

// Code page 437 frame pieces.
constexpr char kSingleSide = '\xB3';
constexpr char kDoubleSide = '\xBA';
constexpr char kSingleEdge = '\xC4';
constexpr char kDoubleEdge = '\xCD';

// Corners indexed [edge single][side single].
constexpr char kTopLeft[2][2] = {{'\xC9', '\xD5'}, {'\xD6', '\xDA'}};
constexpr char kTopRight[2][2] = {{'\xBB', '\xB8'}, {'\xB7', '\xBF'}};
constexpr char kBottomLeft[2][2] = {{'\xC8', '\xD4'}, {'\xD3', '\xC0'}};
constexpr char kBottomRight[2][2] = {{'\xBC', '\xBE'}, {'\xBD', '\xD9'}};

constexpr int kEdgeLength = 77;
// With both sides and the leading blank, a text of up to 75 gives a middle line of 78 columns; one
// of 76, as AreaHeaderText makes, gives 79.
constexpr int kTextWidth = 75;

// The length is tested first, so a short or empty box_type is not read past its end.
bool IsSingle(std::string_view box_type, size_t side) {
  return side < box_type.size() && box_type[side] == 'S';
}

}  // namespace

std::array<std::string, 3> BoxLines(std::string_view text, std::string_view box_type) {
  const bool right = IsSingle(box_type, 0), left = IsSingle(box_type, 1);
  const bool top = IsSingle(box_type, 2), bottom = IsSingle(box_type, 3);
  const char left_side = left ? kSingleSide : kDoubleSide;
  const char right_side = right ? kSingleSide : kDoubleSide;

  std::string top_line(1, kTopLeft[top][left]);
  top_line.append(kEdgeLength, top ? kSingleEdge : kDoubleEdge);
  top_line += kTopRight[top][right];

  std::string middle(1, left_side);
  middle += ' ';
  middle.append(text);
  // The test keeps the unsigned subtraction from wrapping. A longer text is not cut: it pushes the
  // right side outwards.
  if (text.size() < kTextWidth) middle.append(kTextWidth - text.size(), ' ');
  middle += right_side;

  std::string bottom_line(1, kBottomLeft[bottom][left]);
  bottom_line.append(kEdgeLength, bottom ? kSingleEdge : kDoubleEdge);
  bottom_line += kBottomRight[bottom][right];
  return {top_line, middle, bottom_line};
}

void BoxedLine(ListOutput& out, std::string_view text, std::string_view box_type) {
  for (const std::string& line : BoxLines(text, box_type)) out.Line(line);
}

std::string AreaHeaderText(std::string_view description) {
  // Subtracting as int lets a description of 80 give -7, which adds no blanks, where unsigned
  // arithmetic would give a huge count.
  return "   " + std::string(description) +
         RepeatChar(static_cast<int16_t>(73 - static_cast<int>(description.size())), ' ');
}

}  // namespace quorvane
