/*
 * Works on a catalogue line by position: the name ends at the first blank, the count must be the
 * next thing after it, and the size and date go in at a fixed column. EntryName comes first, as
 * DownloadCount and IsFileEntry take its result. That result is a view into the caller's line and
 * is valid only as long as the line's text is.
 */
#include "filelists/catalogue_line.h"

#include "util/text.h"

namespace quorvane {

namespace {

constexpr size_t kNameWidth = 67;
constexpr size_t kFileNameWidth = 12;
constexpr size_t kInsertColumn = 12;  // the size goes after this column

}  // namespace

std::string_view EntryName(std::string_view line) {
  return line.substr(0, std::min(line.find(' '), kNameWidth));
}

std::optional<uint16_t> DownloadCount(std::string_view line, std::string_view name) {
  // The name is skipped by length alone, so it must be the start of this line; substr throws if it
  // is longer than the line.
  std::string_view rest = line.substr(name.size());
  const size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos || rest[start] != '[') return std::nullopt;
  rest.remove_prefix(start + 1);
  const size_t close = rest.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  std::optional<int32_t> count = ReadWholeNumber(rest.substr(0, close));
  if (!count) return std::nullopt;
  // 70000 becomes 4464 and -1 becomes 65535.
  return static_cast<uint16_t>(static_cast<uint32_t>(*count) & 0xFFFF);
}

bool IsFileEntry(std::string_view name) {
  return !name.empty() && name.size() <= kFileNameWidth && name[0] != '-';
}

std::string SizeText(std::optional<uint64_t> size) {
  if (!size) return " MISSING";
  std::string digits = std::to_string(*size);
  // A size of nine or more digits is kept whole and widens the column.
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), ' ');
  return digits;
}

std::string ExtendedLine(std::string_view line, std::string_view size_text,
                         std::string_view date_text) {
  const size_t at = std::min(line.size(), kInsertColumn);
  std::string result;
  result.reserve(line.size() + size_text.size() + 1 + date_text.size());
  result.append(line.substr(0, at));
  result.append(size_text);
  result += ' ';
  result.append(date_text);
  result.append(line.substr(at));
  // The cut falls on the end of the line, so a line of 250 with a size of 8 and no date makes 259
  // and loses its last four characters.
  if (result.size() > kMaxText) result.resize(kMaxText);
  return result;
}

}  // namespace quorvane
