// The file area table: one FileArea per usable line of the area file named
// by FLSEARCH ("directory level description"), in file order.
#ifndef QUORVANE_FILELISTS_FILE_AREAS_H_
#define QUORVANE_FILELISTS_FILE_AREAS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct RunContext;

struct FileArea {
  std::string AreaPath;         // 67, upper case, as written (one trailing \ dropped)
  int16_t AreaLevel = 0;        // security level needed
  std::string AreaDescription;  // 80, upper case, underscores made blanks
};

// One line of the area file; empty when it names no directory (no blank in
// it, or a blank in front). A level that is no 16-bit number reads as 0.
std::optional<FileArea> ParseAreaLine(std::string_view line);

// Reads the area file. Lines whose path is EXCLUDEd are skipped; an area whose
// directory does not exist is named on the console and left out. A missing
// area file gives an empty table. Every area is kept, however many there are.
std::vector<FileArea> ReadFileAreas(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_FILELISTS_FILE_AREAS_H_
