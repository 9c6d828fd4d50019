/*
 * Finds the host spelling of a file name whatever its case, and keeps such indexes for many
 * directories up to a total number of names. Names are grouped under their upper-case form, each
 * group sorted bytewise, so adding, removing and finding all binary-search one group. The cache
 * stamps an entry from one rising counter when it is found or put, and a put evicts the lowest
 * stamps while the total is past the bound.
 */
#include "platform/dir_index.h"

#include <algorithm>

#include "platform/dos_names.h"

namespace quorvane {

void DirIndex::Add(std::string_view host_name) {
  std::vector<std::string>& names = by_upper_[UpperAscii(host_name)];
  auto at = std::lower_bound(names.begin(), names.end(), host_name);
  // A spelling already listed changes nothing, so size_ counts distinct spellings.
  if (at != names.end() && *at == host_name) return;
  names.emplace(at, host_name);
  ++size_;
}

void DirIndex::Remove(std::string_view host_name) {
  auto entry = by_upper_.find(UpperAscii(host_name));
  if (entry == by_upper_.end()) return;
  std::vector<std::string>& names = entry->second;
  auto at = std::lower_bound(names.begin(), names.end(), host_name);
  if (at == names.end() || *at != host_name) return;
  names.erase(at);
  --size_;
  // An emptied list must go with its key, since Find takes the front of whatever list it meets.
  if (names.empty()) by_upper_.erase(entry);
}

std::optional<std::string> DirIndex::Find(std::string_view name) const {
  auto entry = by_upper_.find(UpperAscii(name));
  if (entry == by_upper_.end()) return std::nullopt;
  const std::vector<std::string>& names = entry->second;
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at != names.end() && *at == name) return *at;
  return names.front();
}

std::vector<std::string> DirIndex::Match(std::string_view pattern) const {
  std::vector<std::string> result;
  for (const auto& [upper, names] : by_upper_) {
    if (!WildcardMatches(pattern, upper)) continue;
    result.insert(result.end(), names.begin(), names.end());
  }
  // The map yields its groups in no set order, so the sorted lists still need one sort over the
  // whole.
  std::sort(result.begin(), result.end());
  return result;
}

DirIndex* DirIndexCache::Find(const std::string& dir) {
  auto entry = indexes_.find(dir);
  if (entry == indexes_.end()) return nullptr;
  // AddName and RemoveName come through here too, so a change also counts as a use.
  entry->second.last_use = ++uses_;
  return &entry->second.index;
}

DirIndex& DirIndexCache::Put(const std::string& dir, DirIndex index) {
  auto put = indexes_.insert_or_assign(dir, Entry{std::move(index), ++uses_}).first;
  size_t names = 0;
  // Counted afresh at each put, because names also come and go through AddName, RemoveName and the
  // pointers handed out.
  for (const auto& [path, entry] : indexes_) names += entry.index.size();
  while (names > most_names_ && indexes_.size() > 1) {
    auto oldest = indexes_.end();
    for (auto it = indexes_.begin(); it != indexes_.end(); ++it) {
      // The index just put is passed over; with two or more entries another one is left to choose,
      // so oldest is a real entry after the loop.
      if (it != put && (oldest == indexes_.end() || it->second.last_use < oldest->second.last_use)) {
        oldest = it;
      }
    }
    names -= oldest->second.index.size();
    indexes_.erase(oldest);
  }
  return put->second.index;
}

void DirIndexCache::AddName(const std::string& dir, std::string_view name) {
  if (DirIndex* index = Find(dir)) index->Add(name);
}

void DirIndexCache::RemoveName(const std::string& dir, std::string_view name) {
  if (DirIndex* index = Find(dir)) index->Remove(name);
}

void DirIndexCache::ForgetTree(std::string_view dir) {
  std::string below(dir);
  // The closing slash spares siblings: /a/b becomes /a/b/, which begins /a/b/c but not /a/bc.
  if (below.empty() || below.back() != '/') below += '/';
  std::erase_if(indexes_, [&](const auto& entry) {
    return entry.first == dir || entry.first.starts_with(below);
  });
}

}  // namespace quorvane
