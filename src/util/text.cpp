#include "util/text.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace quorvane {

namespace {

void CutToMax(std::string* s) {
  if (s->size() > kMaxText) s->resize(kMaxText);
}

}  // namespace

std::string ZeroPad2(int16_t n) {
  // Built by hand: GCC 12 warns falsely (-Wrestrict) on inserting into to_string's text.
  if (n >= 0 && n <= 9) return std::string{'0', static_cast<char>('0' + n)};
  std::string text = std::to_string(n);
  if (text.size() > 2) text.resize(2);
  return text;
}

std::string RepeatChar(int16_t count, char c) {
  if (count <= 0) return std::string();
  return std::string(std::min<size_t>(static_cast<size_t>(count), kMaxText), c);
}

std::string UpperText(std::string_view s) {
  std::string out(s.substr(0, kMaxText));
  for (char& ch : out) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 'a' && b <= 'z') {
      ch = static_cast<char>(b - 32);
    } else if (b == 145) {  // code page 865: ae ligature
      ch = static_cast<char>(146);
    } else if (b == 155) {  // o with stroke
      ch = static_cast<char>(157);
    } else if (b == 134) {  // a with ring
      ch = static_cast<char>(143);
    }
  }
  return out;
}

void ReplaceAll(std::string* s, std::string_view old_text, std::string_view new_text) {
  if (old_text.empty()) return;
  if (new_text.find(old_text) != std::string_view::npos) {
    // Searching from the front again would never end; replace each original
    // occurrence once instead so a careless caller cannot hang the run.
    size_t from = 0;
    for (size_t pos; (pos = s->find(old_text, from)) != std::string::npos;) {
      s->replace(pos, old_text.size(), new_text);
      from = pos + new_text.size();
    }
    CutToMax(s);
    return;
  }
  for (size_t pos; (pos = s->find(old_text)) != std::string::npos;) {
    s->replace(pos, old_text.size(), new_text);
    CutToMax(s);
  }
}

std::optional<int32_t> ReadWholeNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<int16_t> WholeNumber(std::string_view text) {
  // A value that would wrap in its 16-bit setting configures something the
  // operator never wrote; it is no whole number.
  std::optional<int32_t> n = ReadWholeNumber(text);
  if (!n || *n < std::numeric_limits<int16_t>::min() || *n > std::numeric_limits<int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int16_t>(*n);
}

}  // namespace quorvane
