// One FILES.BBS line: its entry name, its bracketed download count, whether
// it names a file, and the line with the size and date put after column 12.
#ifndef QUORVANE_FILELISTS_CATALOGUE_LINE_H_
#define QUORVANE_FILELISTS_CATALOGUE_LINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The text before the first blank (all of a line without one), at most 67.
std::string_view EntryName(std::string_view line);
// "[n]" after the name and its blanks, n a whole number kept modulo 65536.
std::optional<uint16_t> DownloadCount(std::string_view line, std::string_view name);
// 1 to 12 characters, not starting with "-": comments, continuation lines
// and separators are none.
bool IsFileEntry(std::string_view name);

// " MISSING", or the size right-aligned in 8 columns.
std::string SizeText(std::optional<uint64_t> size);
// The line with size_text, a blank and date_text put in front of its 13th
// character (at the end of a shorter line), cut to 255.
std::string ExtendedLine(std::string_view line, std::string_view size_text,
                         std::string_view date_text);

}  // namespace quorvane

#endif  // QUORVANE_FILELISTS_CATALOGUE_LINE_H_
