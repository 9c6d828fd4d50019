#include "filelists/area_directory.h"

#include "platform/dos_names.h"

namespace quorvane {

void AreaDirectory::Load() {
  loaded_ = true;
  // An empty directory or a failed search both leave no entries.
  if (dos_.FindFiles(area_path_ + "\\*.*", kAttrAnyFile, &entries_) != kNoError) {
    entries_.clear();
  }
  by_upper_.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    auto [first, added] = by_upper_.emplace(UpperAscii(entries_[i].name), i);
    if (added) continue;
    // A host directory may hold FOO.ZIP and foo.zip: keep each spelling.
    by_spelling_.emplace(entries_[first->second].name, first->second);
    by_spelling_.emplace(entries_[i].name, i);
  }
}

const DirEntry* AreaDirectory::Find(std::string_view name) {
  if (ContainsAnyOf(name, "\\/:")) {
    // Rare: the catalogue points into another directory.
    if (dos_.FindFiles(area_path_ + "\\" + std::string(name), kAttrAnyFile, &elsewhere_) !=
            kNoError ||
        elsewhere_.empty()) {
      return nullptr;
    }
    return &elsewhere_.front();
  }
  if (!loaded_) Load();
  if (HasWildcard(name)) {
    for (const DirEntry& entry : entries_) {
      if (WildcardMatches(name, entry.name)) return &entry;
    }
    return nullptr;
  }
  auto it = by_upper_.find(UpperAscii(name));
  if (it == by_upper_.end()) return nullptr;
  // The search by an exact name gives that spelling first when it exists.
  if (entries_[it->second].name != name && !by_spelling_.empty()) {
    auto exact = by_spelling_.find(std::string(name));
    if (exact != by_spelling_.end()) return &entries_[exact->second];
  }
  return &entries_[it->second];
}

}  // namespace quorvane
