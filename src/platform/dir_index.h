// The names of host directories by their upper-case form, so that a DOS name
// finds its host spelling without reading the directory again. Pure memory:
// the host platform fills the indexes and keeps them current.
#ifndef QUORVANE_PLATFORM_DIR_INDEX_H_
#define QUORVANE_PLATFORM_DIR_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvane {

class DirIndex {
 public:
  void Add(std::string_view host_name);
  void Remove(std::string_view host_name);
  // The host spelling of a name of any case: the exact name when present,
  // else the lowest (bytewise) of the names that differ from it only in case.
  std::optional<std::string> Find(std::string_view name) const;
  // Names matching a DOS wildcard, sorted bytewise.
  std::vector<std::string> Match(std::string_view pattern) const;
  size_t size() const { return size_; }

 private:
  // Each list is sorted, so its front is the deterministic pick.
  std::unordered_map<std::string, std::vector<std::string>> by_upper_;
  size_t size_ = 0;
};

// The indexes of the directories met so far, keyed by absolute host path.
// They hold names up to a bound, some 130 bytes each: past it the directories
// used longest ago go, to be read again when next used. A file list of
// 400,000 files in 200 areas otherwise kept 52 MB of names.
class DirIndexCache {
 public:
  explicit DirIndexCache(size_t most_names = 32768) : most_names_(most_names) {}
  DirIndex* Find(const std::string& dir);
  // The index put stays, however large; the pointers Find and Put gave
  // before may not.
  DirIndex& Put(const std::string& dir, DirIndex index);
  // Changes only a directory already indexed; one not read yet will be
  // read in full when it is first used.
  void AddName(const std::string& dir, std::string_view name);
  void RemoveName(const std::string& dir, std::string_view name);
  // Drops dir and every directory below it, as after dir was renamed.
  void ForgetTree(std::string_view dir);

 private:
  struct Entry {
    DirIndex index;
    uint64_t last_use = 0;
  };
  std::unordered_map<std::string, Entry> indexes_;
  size_t most_names_;
  uint64_t uses_ = 0;
};

}  // namespace quorvane

#endif  // QUORVANE_PLATFORM_DIR_INDEX_H_
