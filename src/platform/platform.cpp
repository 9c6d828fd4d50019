#include "platform/platform.h"

#include <string>
#include <vector>

namespace quorvane {

void EraseReplacementFiles(Platform& platform, std::string_view dir) {
  std::string prefix(dir);
  if (!prefix.empty() && !prefix.ends_with('\\')) prefix += '\\';
  // Searched by their own name, so that only they are looked at.
  std::vector<DirEntry> entries;
  std::string pattern = prefix + std::string(kReplacementPrefix) + "*";
  if (platform.FindFiles(pattern, kAttrHidden, &entries) != kNoError) return;
  for (const DirEntry& entry : entries) {
    if ((entry.attributes & kAttrDirectory) != 0 || !entry.name.starts_with(kReplacementPrefix)) {
      continue;
    }
    platform.Erase(prefix + entry.name);
  }
}

}  // namespace quorvane
