// The unit's view of its files: what it wrote, replaced, erased and renamed,
// held in memory over the host's files until the commit.
#include "platform/journal.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/dos_names.h"

namespace quorvane {

namespace {

std::string ParentOf(const std::string& key) {
  size_t pos = key.rfind('\\');
  return pos == std::string::npos ? std::string() : key.substr(0, pos);
}

std::string LastComponent(const std::string& path) {
  size_t pos = path.rfind('\\');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

uint32_t NowAsDosTime(Platform& platform) {
  ClockReading now = platform.ReadClock();
  return PackDosTime(DosDateTime{now.year, now.month, now.day, now.hour, now.minute, now.second});
}

}  // namespace

JournalPlatform::~JournalPlatform() = default;

void JournalPlatform::FixJournalPath() {
  if (journal_path_.empty()) journal_path_ = Absolute(kJournalName);
}

std::string JournalPlatform::Absolute(std::string_view path) {
  DosPath parsed = ParseDosPath(path);
  std::string current = inner_.CurrentDir();
  DosPath here = ParseDosPath(current);
  char drive = parsed.drive != 0 ? parsed.drive : here.drive;
  std::vector<std::string> parts;
  if (!parsed.rooted && drive == here.drive) parts = here.components;
  for (const std::string& part : parsed.components) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out{drive, ':'};
  for (const std::string& part : parts) out += "\\" + part;
  if (parts.empty()) out += "\\";
  return out;
}

std::string JournalPlatform::KeyOf(const std::string& absolute) { return UpperAscii(absolute); }

JournalPlatform::Pending* JournalPlatform::Find(const std::string& key) {
  auto it = pending_.find(key);
  return it == pending_.end() ? nullptr : &it->second;
}

bool JournalPlatform::InnerExists(const std::string& path) {
  uint32_t time = 0;
  return inner_.GetFileTime(path, &time) == kNoError;
}

bool JournalPlatform::Exists(const std::string& key, const std::string& absolute) {
  if (const Pending* p = Find(key)) return p->kind != Pending::kErased;
  return InnerExists(absolute);
}

JournalPlatform::Pending& JournalPlatform::Add(const std::string& key, Pending pending) {
  // pending_ and order_ hold the same keys: a key new to one is new to the
  // other, and a search of order_ would make a unit of n files cost n squared.
  auto [it, added] = pending_.insert_or_assign(key, std::move(pending));
  if (added) order_.push_back(key);
  return it->second;
}

void JournalPlatform::Forget(const std::string& key) {
  pending_.erase(key);
  order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
}

JournalPlatform::Handle* JournalPlatform::FindHandle(HostHandle handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

HostHandle JournalPlatform::NewVirtual(Handle handle) {
  HostHandle id = next_virtual_++;
  handles_[id] = std::move(handle);
  return id;
}

// ---- units ----

void JournalPlatform::BeginUnit(std::string_view name) {
  FixJournalPath();
  if (depth_++ == 0) unit_name_ = name;
}

int16_t JournalPlatform::CreateExclusive(std::string_view path) {
  int16_t code = inner_.CreateExclusive(path);
  if (code == kNoError) exclusive_.push_back(KeyOf(Absolute(path)));
  return code;
}

void JournalPlatform::EndUnit() {
  depth_ = 0;
  for (const std::string& path : erase_at_end_) inner_.Erase(path);
  erase_at_end_.clear();
  pending_.clear();
  order_.clear();
  // Host handles still open go on outside any unit; replacements being
  // written are kept, and write through when they are closed.
  for (auto it = handles_.begin(); it != handles_.end();) {
    if (it->second.inner >= 0)
      it = handles_.erase(it);
    else
      ++it;
  }
}

void JournalPlatform::AbandonUnit() {
  if (depth_ == 0) return;
  EndUnit();
}

// ---- handles ----

int16_t JournalPlatform::Open(std::string_view path, OpenMode mode, HostHandle* handle) {
  *handle = -1;
  if (depth_ == 0 || mode == OpenMode::kScratch) return inner_.Open(path, mode, handle);
  std::string absolute = Absolute(path);
  std::string key = KeyOf(absolute);
  Pending* p = Find(key);
  if (mode == OpenMode::kReplace || mode == OpenMode::kReplaceAsNamed) {
    // The host tells now whether the file could be made; it is made at the commit.
    HostHandle probe = -1;
    if (int16_t code = inner_.Open(absolute, mode, &probe)) return code;
    inner_.Abandon(probe);
    *handle = NewVirtual(Handle{key, mode, -1, std::make_shared<std::string>(), true, absolute});
    return kNoError;
  }
  if (p != nullptr && p->kind == Pending::kErased) return kFileNotFound;
  if (p != nullptr && p->kind == Pending::kReplaced) {
    *handle = NewVirtual(Handle{key, mode, -1, p->content, false, absolute});
    return kNoError;
  }
  if (p != nullptr && p->kind == Pending::kMoved) {
    if (mode != OpenMode::kRead) return kAccessDenied;  // a moved file is only read in its unit
    HostHandle inner = -1;
    if (int16_t code = inner_.Open(p->moved_from, mode, &inner)) return code;
    handles_[inner] = Handle{key, mode, inner, nullptr, false, absolute};
    *handle = inner;
    return kNoError;
  }
  HostHandle inner = -1;
  if (int16_t code = inner_.Open(absolute, mode, &inner)) return code;
  if (p == nullptr && mode != OpenMode::kRead) {
    uint64_t size = 0;
    if (int16_t code = inner_.FileSize(inner, &size)) {
      inner_.Abandon(inner);
      return code;
    }
    Pending fresh;
    fresh.path = absolute;
    fresh.existed = true;
    fresh.base_length = fresh.length = fresh.kept_base = size;
    Add(key, std::move(fresh));
  }
  handles_[inner] = Handle{key, mode, inner, nullptr, false, absolute};
  *handle = inner;
  return kNoError;
}

int16_t JournalPlatform::ReadOverlay(const Pending& p, HostHandle inner, uint64_t offset,
                                     std::span<uint8_t> buffer, size_t* got) {
  *got = 0;
  if (offset >= p.length) return kNoError;
  size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), p.length - offset));
  size_t from_host =
      offset < p.kept_base ? static_cast<size_t>(std::min<uint64_t>(n, p.kept_base - offset)) : 0;
  if (from_host > 0) {
    size_t host_got = 0;
    if (int16_t code = inner_.ReadAt(inner, offset, buffer.first(from_host), &host_got)) {
      return code;
    }
    from_host = host_got;
  }
  std::memset(buffer.data() + from_host, 0, n - from_host);
  auto it = p.extents.upper_bound(offset);
  if (it != p.extents.begin()) --it;
  for (; it != p.extents.end() && it->first < offset + n; ++it) {
    uint64_t start = std::max(it->first, offset);
    uint64_t end = std::min<uint64_t>(it->first + it->second.size(), offset + n);
    if (start >= end) continue;
    std::memcpy(buffer.data() + (start - offset), it->second.data() + (start - it->first),
                static_cast<size_t>(end - start));
  }
  *got = n;
  return kNoError;
}

void JournalPlatform::PutExtent(Pending& p, uint64_t offset, std::span<const uint8_t> data) {
  if (data.empty()) return;
  uint64_t start = offset, end = offset + data.size();
  p.length = std::max(p.length, end);
  auto it = p.extents.upper_bound(start);
  if (it != p.extents.begin()) {
    auto before = std::prev(it);
    if (before->first + before->second.size() >= start) it = before;
  }
  if (it == p.extents.end() || it->first > end) {
    p.extents.emplace(start, std::string(reinterpret_cast<const char*>(data.data()), data.size()));
    return;
  }
  auto next = std::next(it);
  if (it->first <= start && (next == p.extents.end() || next->first > end)) {
    // The usual case: a write within or right behind one range.
    std::string& bytes = it->second;
    size_t at = static_cast<size_t>(start - it->first);
    if (at + data.size() > bytes.size()) bytes.resize(at + data.size());
    std::memcpy(bytes.data() + at, data.data(), data.size());
    return;
  }
  uint64_t merged_end = end;
  auto last = it;
  for (auto scan = it; scan != p.extents.end() && scan->first <= end; ++scan) {
    merged_end = std::max<uint64_t>(merged_end, scan->first + scan->second.size());
    last = scan;
  }
  if (it->first <= start) {
    // Grows the first range in place: a long run of writes that each reach
    // over a few small ranges (marks, then a compaction) costs no copy of it.
    std::string& bytes = it->second;
    bytes.resize(static_cast<size_t>(merged_end - it->first));
    for (auto scan = std::next(it); scan != p.extents.end() && scan->first <= end; ++scan) {
      std::memcpy(bytes.data() + (scan->first - it->first), scan->second.data(),
                  scan->second.size());
      if (scan == last) break;
    }
    std::memcpy(bytes.data() + (start - it->first), data.data(), data.size());
    p.extents.erase(std::next(it), std::next(last));
    return;
  }
  std::string merged(static_cast<size_t>(merged_end - start), '\0');
  for (auto scan = it;; ++scan) {
    std::memcpy(merged.data() + (scan->first - start), scan->second.data(), scan->second.size());
    if (scan == last) break;
  }
  std::memcpy(merged.data(), data.data(), data.size());
  p.extents.erase(it, std::next(last));
  p.extents.emplace(start, std::move(merged));
}

void JournalPlatform::CutExtents(Pending& p, uint64_t size) {
  auto it = p.extents.lower_bound(size);
  p.extents.erase(it, p.extents.end());
  if (!p.extents.empty()) {
    auto last = std::prev(p.extents.end());
    if (last->first + last->second.size() > size) {
      last->second.resize(static_cast<size_t>(size - last->first));
    }
  }
  p.kept_base = std::min(p.kept_base, size);
  p.length = size;
}

int16_t JournalPlatform::ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                                size_t* got) {
  Handle* h = FindHandle(handle);
  if (h == nullptr) return inner_.ReadAt(handle, offset, buffer, got);
  *got = 0;
  if (h->content) {
    const std::string& bytes = *h->content;
    if (offset < bytes.size()) {
      *got = std::min<size_t>(buffer.size(), bytes.size() - offset);
      std::memcpy(buffer.data(), bytes.data() + offset, *got);
    }
    return kNoError;
  }
  const Pending* p = Find(h->key);
  if (p == nullptr || p->kind != Pending::kPatched)
    return inner_.ReadAt(handle, offset, buffer, got);
  return ReadOverlay(*p, handle, offset, buffer, got);
}

int16_t JournalPlatform::WriteAt(HostHandle handle, uint64_t offset,
                                 std::span<const uint8_t> data) {
  Handle* h = FindHandle(handle);
  if (h == nullptr) return inner_.WriteAt(handle, offset, data);
  if (h->mode == OpenMode::kRead) return kAccessDenied;
  if (h->content) {
    std::string& bytes = *h->content;
    uint64_t at = h->mode == OpenMode::kAppend ? bytes.size() : offset;
    if (at + data.size() > bytes.size()) bytes.resize(static_cast<size_t>(at + data.size()), '\0');
    if (!data.empty()) std::memcpy(bytes.data() + at, data.data(), data.size());
    return kNoError;
  }
  Pending* p = Find(h->key);
  if (p == nullptr || p->kind != Pending::kPatched) return kAccessDenied;
  PutExtent(*p, h->mode == OpenMode::kAppend ? p->length : offset, data);
  return kNoError;
}

int16_t JournalPlatform::FileSize(HostHandle handle, uint64_t* size) {
  Handle* h = FindHandle(handle);
  if (h == nullptr) return inner_.FileSize(handle, size);
  if (h->content) {
    *size = h->content->size();
    return kNoError;
  }
  const Pending* p = Find(h->key);
  if (p == nullptr || p->kind != Pending::kPatched) return inner_.FileSize(handle, size);
  *size = p->length;
  return kNoError;
}

int16_t JournalPlatform::Truncate(HostHandle handle, uint64_t size) {
  Handle* h = FindHandle(handle);
  if (h == nullptr) return inner_.Truncate(handle, size);
  if (h->mode == OpenMode::kRead) return kAccessDenied;
  if (h->content) {
    h->content->resize(static_cast<size_t>(size), '\0');
    return kNoError;
  }
  Pending* p = Find(h->key);
  if (p == nullptr || p->kind != Pending::kPatched) return kAccessDenied;
  if (size < p->length)
    CutExtents(*p, size);
  else
    p->length = size;
  return kNoError;
}

int16_t JournalPlatform::Sync(HostHandle handle) {
  // Inside a unit the commit syncs whatever it puts in place.
  if (FindHandle(handle) != nullptr) return kNoError;
  return inner_.Sync(handle);
}

int16_t JournalPlatform::Close(HostHandle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return inner_.Close(handle);
  Handle h = std::move(it->second);
  handles_.erase(it);
  if (h.inner >= 0) return inner_.Close(h.inner);
  if (!h.replacing) return kNoError;
  if (depth_ == 0) {
    // The unit ended while this was written: it goes in place on its own.
    HostHandle out = -1;
    if (int16_t code = inner_.Open(h.path, h.mode, &out)) return code;
    int16_t code = inner_.WriteAt(
        out, 0, {reinterpret_cast<const uint8_t*>(h.content->data()), h.content->size()});
    if (code != kNoError) {
      inner_.Abandon(out);
      return code;
    }
    return inner_.Close(out);
  }
  Pending* p = Find(h.key);
  bool existed = p != nullptr ? p->existed : InnerExists(h.path);
  Pending replaced;
  replaced.kind = Pending::kReplaced;
  replaced.replace_mode = h.mode;
  replaced.path = p != nullptr ? p->path : h.path;
  replaced.existed = existed;
  replaced.content = std::move(h.content);
  Add(h.key, std::move(replaced));
  return kNoError;
}

void JournalPlatform::Abandon(HostHandle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) {
    inner_.Abandon(handle);
    return;
  }
  HostHandle inner = it->second.inner;
  handles_.erase(it);
  if (inner >= 0) inner_.Abandon(inner);
}

// ---- whole files ----

int16_t JournalPlatform::Erase(std::string_view path) {
  std::string absolute = Absolute(path);
  std::string key = KeyOf(absolute);
  auto flag = std::find(exclusive_.begin(), exclusive_.end(), key);
  if (flag != exclusive_.end()) {
    exclusive_.erase(flag);
    if (depth_ == 0) return inner_.Erase(absolute);
    erase_at_end_.push_back(absolute);
    return kNoError;
  }
  if (depth_ == 0) return inner_.Erase(path);
  Pending* p = Find(key);
  if (!Exists(key, absolute)) return kFileNotFound;
  if (p != nullptr && p->kind == Pending::kMoved) return kAccessDenied;
  if (p != nullptr && !p->existed) {
    Forget(key);  // made by this unit: as if it never was
    return kNoError;
  }
  if (p == nullptr) {
    // The host refuses to erase a read-only file; say so now, not at the commit.
    std::vector<DirEntry> found;
    if (inner_.FindFiles(absolute, kAttrAnyFile, &found) == kNoError && !found.empty() &&
        (found[0].attributes & kAttrReadOnly) != 0) {
      return kAccessDenied;
    }
  }
  Add(key, {.kind = Pending::kErased, .path = p != nullptr ? p->path : absolute, .existed = true});
  return kNoError;
}

int16_t JournalPlatform::Rename(std::string_view from, std::string_view to) {
  if (depth_ == 0) return inner_.Rename(from, to);
  std::string from_path = Absolute(from), to_path = Absolute(to);
  std::string from_key = KeyOf(from_path), to_key = KeyOf(to_path);
  if (!Exists(from_key, from_path)) return kFileNotFound;
  if (from_path[0] != to_path[0]) return kNotSameDevice;
  if (from_key == to_key) return kAccessDenied;  // a change of case only: not in a unit
  if (Exists(to_key, to_path)) return kAccessDenied;
  Pending* source = Find(from_key);
  Pending* target = Find(to_key);
  bool target_existed = target != nullptr && target->existed;
  if (source != nullptr && source->kind == Pending::kReplaced) {
    Pending moved;
    moved.kind = Pending::kReplaced;
    moved.replace_mode = source->replace_mode;
    moved.path = to_path;
    moved.existed = target_existed;
    moved.content = source->content;
    moved.time = source->time;
    bool source_existed = source->existed;
    Add(to_key, std::move(moved));
    if (source_existed) {
      Add(from_key, {.kind = Pending::kErased, .path = from_path, .existed = true});
    } else {
      Forget(from_key);
    }
    return kNoError;
  }
  if (source != nullptr) return kAccessDenied;  // a file changed in place is not also renamed
  Add(to_key, {.kind = Pending::kMoved,
               .path = to_path,
               .existed = target_existed,
               .moved_from = from_path});
  Add(from_key, {.kind = Pending::kErased, .path = from_path, .existed = true, .moved_away = true});
  return kNoError;
}

int16_t JournalPlatform::FindFiles(std::string_view pattern, uint8_t attribute_mask,
                                   std::vector<DirEntry>* entries) {
  int16_t code = inner_.FindFiles(pattern, attribute_mask, entries);
  if (depth_ == 0 || pending_.empty()) return code;
  std::string absolute = Absolute(pattern);
  std::string dir_key = KeyOf(ParentOf(absolute));
  std::string name_pattern = LastComponent(absolute);
  for (const std::string& key : order_) {
    if (ParentOf(key) != dir_key) continue;
    const Pending& p = pending_.at(key);
    std::string name = LastComponent(p.path);
    std::string upper = UpperAscii(name);
    std::erase_if(*entries, [&](const DirEntry& e) { return UpperAscii(e.name) == upper; });
    if (p.kind == Pending::kErased || !WildcardMatches(name_pattern, name)) continue;
    DirEntry entry{name, kAttrArchive, 0, 0};
    GetFileTime(p.path, &entry.dos_time);
    if (p.kind == Pending::kPatched) entry.size = p.length;
    if (p.kind == Pending::kReplaced) entry.size = p.content->size();
    if (p.kind == Pending::kMoved) {
      std::vector<DirEntry> source;
      if (inner_.FindFiles(p.moved_from, kAttrAnyFile, &source) == kNoError && !source.empty()) {
        entry.size = source[0].size;
        entry.attributes = source[0].attributes;
      }
    }
    entries->push_back(entry);
  }
  if (!entries->empty()) return kNoError;
  return code == kNoError ? int16_t{kNoMoreFiles} : code;
}

int16_t JournalPlatform::GetFileTime(std::string_view path, uint32_t* dos_time) {
  if (depth_ == 0) return inner_.GetFileTime(path, dos_time);
  std::string absolute = Absolute(path);
  const Pending* p = Find(KeyOf(absolute));
  if (p == nullptr) return inner_.GetFileTime(absolute, dos_time);
  if (p->kind == Pending::kErased) return kFileNotFound;
  if (p->time) {
    *dos_time = *p->time;
    return kNoError;
  }
  if (p->kind == Pending::kMoved) return inner_.GetFileTime(p->moved_from, dos_time);
  bool changed =
      p->kind == Pending::kReplaced || !p->extents.empty() || p->length != p->base_length;
  if (!changed) return inner_.GetFileTime(absolute, dos_time);
  *dos_time = NowAsDosTime(inner_);
  return kNoError;
}

int16_t JournalPlatform::SetFileTime(std::string_view path, uint32_t dos_time) {
  if (depth_ == 0) return inner_.SetFileTime(path, dos_time);
  std::string absolute = Absolute(path);
  std::string key = KeyOf(absolute);
  Pending* p = Find(key);
  if (p == nullptr) {
    uint32_t old = 0;
    if (int16_t code = inner_.GetFileTime(absolute, &old)) return code;
    HostHandle probe = -1;
    if (int16_t code = inner_.Open(absolute, OpenMode::kRead, &probe)) return code;
    uint64_t size = 0;
    int16_t code = inner_.FileSize(probe, &size);
    inner_.Close(probe);
    if (code != kNoError) return code;
    Pending fresh;
    fresh.path = absolute;
    fresh.existed = true;
    fresh.base_length = fresh.length = fresh.kept_base = size;
    p = &Add(key, std::move(fresh));
  }
  if (p->kind == Pending::kErased) return kFileNotFound;
  p->time = dos_time;
  return kNoError;
}

}  // namespace quorvane
