// The entries of one area directory, read with a single directory search and
// held by upper-case name, so that each catalogue entry costs one hash lookup.
#ifndef QUORVANE_FILELISTS_AREA_DIRECTORY_H_
#define QUORVANE_FILELISTS_AREA_DIRECTORY_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos.h"

namespace quorvane {

class AreaDirectory {
 public:
  // The directory is read on the first lookup, so an area whose catalogue
  // names no file is never searched.
  AreaDirectory(Dos& dos, std::string_view area_path) : dos_(dos), area_path_(area_path) {}

  // The entry that a DOS search for area_path\name with every attribute would
  // give first: names compare without regard to case (a host spelling equal
  // to the name wins over other cases), wildcards match, and a name holding a
  // path is searched for as it stands. Null when none is found; the entry
  // stays valid until the next call.
  const DirEntry* Find(std::string_view name);

 private:
  void Load();

  Dos& dos_;
  std::string area_path_;
  bool loaded_ = false;
  std::vector<DirEntry> entries_;                        // in search order
  std::vector<DirEntry> elsewhere_;                      // the last search by path
  std::unordered_map<std::string, size_t> by_upper_;     // first entry of each name
  std::unordered_map<std::string, size_t> by_spelling_;  // names that differ only in case
};

}  // namespace quorvane

#endif  // QUORVANE_FILELISTS_AREA_DIRECTORY_H_
