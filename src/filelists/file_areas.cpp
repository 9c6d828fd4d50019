#include "filelists/file_areas.h"

#include <algorithm>

#include "run/directory.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr size_t kPathWidth = 67;
constexpr size_t kLevelWidth = 5;
constexpr size_t kDescriptionWidth = 80;

// Removes count characters from the front, or all there are.
void DropFront(std::string* s, size_t count) { s->erase(0, std::min(count, s->size())); }

}  // namespace

std::optional<FileArea> ParseAreaLine(std::string_view line) {
  std::string rest = UpperText(line);
  ReplaceAll(&rest, "  ", " ");
  const size_t blank = rest.find(' ');
  if (blank == std::string::npos || blank == 0) return std::nullopt;

  FileArea area;
  area.AreaPath = rest.substr(0, std::min(blank, kPathWidth));
  DropFront(&rest, area.AreaPath.size() + 1);

  // The level is cut to five characters, and exactly those and one more are
  // removed: a longer level word leaves its tail in front of the description.
  const size_t level_end = rest.find(' ');
  std::string level_text =
      level_end == std::string::npos ? "" : rest.substr(0, std::min(level_end, kLevelWidth));
  std::optional<int32_t> level = ReadWholeNumber(level_text);
  if (level && *level >= INT16_MIN && *level <= INT16_MAX) {
    area.AreaLevel = static_cast<int16_t>(*level);
  }
  DropFront(&rest, level_text.size() + 1);

  area.AreaDescription = rest.substr(0, kDescriptionWidth);
  std::replace(area.AreaDescription.begin(), area.AreaDescription.end(), '_', ' ');
  return area;
}

std::vector<FileArea> ReadFileAreas(RunContext& run) {
  std::vector<FileArea> areas;
  const std::vector<std::string>& excluded = run.settings.ExcludeList;
  TextFile file;
  run.dos.OpenText(file, run.settings.FLSEARCH);
  if (TakeIoError(run) != kNoError) return areas;  // no area file: no areas

  std::string line;
  while (run.dos.ReadLine(file, &line)) {
    std::optional<FileArea> area = ParseAreaLine(line);
    if (!area) continue;
    if (std::find(excluded.begin(), excluded.end(), area->AreaPath) != excluded.end()) continue;
    // DirectoryExists drops a trailing backslash from the stored path.
    if (DirectoryExists(run, &area->AreaPath) != kNoError) {
      run.dos.ConsoleLine("THE PATH \"" + area->AreaPath + "\" COULD NOT BE FOUND");
      continue;
    }
    areas.push_back(std::move(*area));
  }
  run.dos.Close(file);
  DropIoError(run, "an area file that fails part way gives the areas read so far");
  return areas;
}

}  // namespace quorvane
