// Text helpers shared by every job. Texts hold at most 255 bytes; a result
// that would be longer is cut after the 255th.
#ifndef QUORVANE_UTIL_TEXT_H_
#define QUORVANE_UTIL_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

inline constexpr size_t kMaxText = 255;

// 0..9 get a leading "0"; anything else its decimal text cut to 2 (123 -> "12").
std::string ZeroPad2(int16_t n);
// count copies of c; nothing for a count of 0 or below.
std::string RepeatChar(int16_t count, char c);
// a-z to A-Z, and the code page 865 letters 145->146, 155->157, 134->143.
std::string UpperText(std::string_view s);
// Replaces the first occurrence of old_text again and again, each search from
// the front, until none is left. An empty old_text changes nothing.
void ReplaceAll(std::string* s, std::string_view old_text, std::string_view new_text);
// A decimal number with an optional sign, blanks allowed in front; nothing
// else may follow. Empty when the text is no whole number or leaves int32.
std::optional<int32_t> ReadWholeNumber(std::string_view text);
// A decimal number with an optional sign that fits a signed 16-bit setting;
// nothing else, the empty text included, is a whole number.
std::optional<int16_t> WholeNumber(std::string_view text);

}  // namespace quorvane

#endif  // QUORVANE_UTIL_TEXT_H_
