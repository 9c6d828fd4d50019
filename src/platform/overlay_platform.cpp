/*
 * Runs a program's file calls on top of a host platform while keeping its changes in memory. A
 * path that has not been touched is read straight from the host. The first call that may change it
 * makes a node holding the host file's bytes, time and flags, and later opens, searches and time
 * queries by name use that node. Nodes are filed under the upper-cased host path, and open handles
 * share their bytes or hold a pending copy until Close. Changes compares the bytes first seen with
 * those that stand now and reports the difference.
 */
#include "platform/overlay_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "platform/dos_names.h"

namespace quorvane {

namespace {

// The host's bytes of a regular file, read without going through a handle.
bool ReadHostFile(const std::string& path, std::string* bytes) {
  // O_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes->clear();
  char buffer[1 << 16];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    bytes->append(buffer, static_cast<size_t>(got));
  close(fd);
  // The loop ends on 0 at the end of the file and on -1 on an error, so an empty file counts as
  // success and a failed read does not, though bytes may then hold a part.
  return got == 0;
}

// Adds a slash only where dir does not end in one: "/" and "A" give "/A", "/srv" and "A" give
// "/srv/A".
std::string JoinKey(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// "/srv/bbs" gives "bbs", but "/srv/bbs/" gives an empty view. Callers use that to refuse paths
// that have no name of their own.
std::string_view LastComponent(std::string_view path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Modes whose contents become the file only on Close.
bool Replaces(OpenMode mode) {
  // Decided by exclusion: a mode added to OpenMode counts as replacing until it is named here.
  return mode != OpenMode::kRead && mode != OpenMode::kReadWrite && mode != OpenMode::kAppend;
}

// "/srv/bbs" gives "/srv", "/bbs" gives "/", and a path without a slash gives an empty view. The
// result can point into the argument, which must live as long as it is used.
std::string_view ParentOf(std::string_view path) {
  size_t cut = path.find_last_of('/');
  if (cut == std::string_view::npos) return {};
  return cut == 0 ? std::string_view("/") : path.substr(0, cut);
}

}  // namespace

// The host must outlive this object, because the destructor still calls it.
OverlayPlatform::OverlayPlatform(HostPlatform& host) : host_(host) {}

OverlayPlatform::~OverlayPlatform() {
  // Only handles that were opened on the host need giving back. The others hold nothing but
  // memory.
  for (auto& [handle, file] : open_files_) {
    if (file.host) host_.Abandon(handle);
  }
}

uint32_t OverlayPlatform::Now() {
  ClockReading now = host_.ReadClock();
  return PackDosTime(DosDateTime{now.year, now.month, now.day, now.hour, now.minute, now.second});
}

// Null means either that the path has no node or that it has no host path. Callers then pass the
// call to the host, which returns the proper code for both.
OverlayPlatform::Node* OverlayPlatform::Touched(std::string_view dos_path) {
  std::string host_path;
  if (host_.HostPath(dos_path, &host_path) != kNoError) return nullptr;
  auto found = nodes_.find(UpperAscii(host_path));
  return found == nodes_.end() ? nullptr : &found->second;
}

// Finds the node of a path or makes it from what the host holds. A path absent from the host gets
// a node too, with present unset. The pointer handed out must survive later insertions into
// nodes_, as Rename keeps one while it touches a second path.
int16_t OverlayPlatform::Touch(std::string_view dos_path, Node** node, std::string* key_out) {
  std::string host_path;
  int16_t code = host_.HostPath(dos_path, &host_path);
  if (code != kNoError) return code;
  // Upper case makes spellings share a node: "/srv/Users.bbs" and "/srv/USERS.BBS" are both filed
  // as "/SRV/USERS.BBS".
  std::string key = UpperAscii(host_path);
  if (key_out != nullptr) *key_out = key;
  auto found = nodes_.find(key);
  if (found != nodes_.end()) {
    *node = &found->second;
    return kNoError;
  }
  Node fresh;
  fresh.host_path = host_path;
  struct stat status;
  if (stat(host_path.c_str(), &status) == 0) {
    fresh.present = true;
    fresh.read_only = (status.st_mode & S_IWUSR) == 0;
    if (S_ISDIR(status.st_mode)) {
      fresh.host_dir = fresh.dir = true;
    } else {
      std::string bytes;
      // Returning before the node is stored means that a failed read leaves no trace, and the next
      // call tries the host again.
      if (!ReadHostFile(host_path, &bytes)) return kAccessDenied;
      // Two copies on purpose: original stays as the host had it, for Changes, while data is what
      // writes alter. The copy has to be taken before bytes is moved from.
      fresh.original = bytes;
      fresh.data = std::make_shared<std::string>(std::move(bytes));
      // Names the host file these bytes came from. Rename carries it along, which lets Changes
      // tell a rename from a new file.
      fresh.source = key;
    }
    host_.GetFileTime(dos_path, &fresh.time);
  }
  // Added once, when the node is made, so that Changes can report in the order of first touch. It
  // also looks up each key here in nodes_, so the two must be filled together.
  order_.push_back(key);
  *node = &nodes_.emplace(key, std::move(fresh)).first->second;
  return kNoError;
}

OverlayPlatform::OpenFile* OverlayPlatform::FindOpen(HostHandle handle) {
  auto entry = open_files_.find(handle);
  return entry == open_files_.end() ? nullptr : &entry->second;
}

int16_t OverlayPlatform::Open(std::string_view path, OpenMode mode, HostHandle* handle) {
  *handle = -1;
  if (mode == OpenMode::kRead) {
    // Reading does not make a node, so a file that is merely read is not copied into memory.
    Node* node = Touched(path);
    if (node == nullptr) {
      int16_t code = host_.Open(path, mode, handle);
      // The host's handle number is used as it is, in the same map as the overlay's own, so
      // next_handle_ must stay clear of the numbers the host gives out.
      if (code == kNoError) open_files_[*handle] = OpenFile{mode, {}, nullptr, true};
      return code;
    }
    if (!node->present) return kFileNotFound;
    if (node->dir) return kAccessDenied;
    *handle = next_handle_++;
    // Shares the node's bytes. This reader sees later writes made in place, but a replacement
    // gives the node a new string and leaves the reader with the old one.
    open_files_[*handle] = OpenFile{mode, UpperAscii(node->host_path), node->data, false};
    return kNoError;
  }
  Node* node = nullptr;
  std::string key;
  int16_t code = Touch(path, &node, &key);
  if (code != kNoError) return code;
  if (node->dir || (node->present && node->read_only)) return kAccessDenied;
  if (LastComponent(node->host_path).empty()) return kAccessDenied;
  // Only the spelling in host_path changes, which searches and Changes show. The node stays under
  // the key it already has.
  if (mode == OpenMode::kReplaceAsNamed && !node->present) {
    // A new file under the name as given, whatever the case setting.
    DosPath parsed = ParseDosPath(path);
    if (!parsed.components.empty()) {
      node->host_path = JoinKey(std::string(ParentOf(node->host_path)), parsed.components.back());
    }
  }
  Bytes data;
  if (Replaces(mode)) {
    data = std::make_shared<std::string>();  // becomes the file on Close
  } else {
    // Reading and writing in place and appending need a file that exists. They share its bytes, so
    // their writes show at once, before Close.
    if (!node->present) return kFileNotFound;
    data = node->data;
  }
  *handle = next_handle_++;
  open_files_[*handle] = OpenFile{mode, key, data, false};
  return kNoError;
}

int16_t OverlayPlatform::ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                                size_t* got) {
  *got = 0;
  OpenFile* file = FindOpen(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->host) return host_.ReadAt(handle, offset, buffer, got);
  const std::string& bytes = *file->data;
  // At or past the end is a success with nothing read. The check also keeps the subtraction below
  // from wrapping. With 10 bytes, offset 7 and a buffer of 7, the read gives 3.
  if (offset >= bytes.size()) return kNoError;
  *got = std::min<size_t>(buffer.size(), bytes.size() - offset);
  std::copy_n(bytes.data() + offset, *got, buffer.data());
  return kNoError;
}

int16_t OverlayPlatform::WriteAt(HostHandle handle, uint64_t offset,
                                 std::span<const uint8_t> data) {
  OpenFile* file = FindOpen(handle);
  if (file == nullptr) return kInvalidHandle;
  // Host handles are opened for reading alone, so this also stops them before data, which is null
  // for them, is used.
  if (file->mode == OpenMode::kRead) return kAccessDenied;
  std::string& bytes = *file->data;
  // Growing the string fills a gap with zero bytes: one byte written at 7 in a 5-byte file gives 8
  // bytes, with zeros at 5 and 6.
  if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size());
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  // In-place writes change the file now and so stamp it now. A replacement is stamped on Close.
  if (!Replaces(file->mode)) nodes_.at(file->key).time = Now();
  return kNoError;
}

int16_t OverlayPlatform::FileSize(HostHandle handle, uint64_t* size) {
  OpenFile* file = FindOpen(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->host) return host_.FileSize(handle, size);
  *size = file->data->size();
  return kNoError;
}

int16_t OverlayPlatform::Truncate(HostHandle handle, uint64_t size) {
  OpenFile* file = FindOpen(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->mode == OpenMode::kRead) return kAccessDenied;
  // A size beyond the end extends the bytes with zeros.
  file->data->resize(size);
  if (!Replaces(file->mode)) nodes_.at(file->key).time = Now();
  return kNoError;
}

// Nothing of the overlay reaches the host, so there is nothing to sync.
int16_t OverlayPlatform::Sync(HostHandle handle) {
  return FindOpen(handle) == nullptr ? int16_t{kInvalidHandle} : int16_t{kNoError};
}

int16_t OverlayPlatform::SyncDir(std::string_view /*dir*/) { return kNoError; }
int16_t OverlayPlatform::SyncFileSystem(std::string_view /*dir*/) { return kNoError; }

int16_t OverlayPlatform::Close(HostHandle handle) {
  auto entry = open_files_.find(handle);
  if (entry == open_files_.end()) return kInvalidHandle;
  // The entry is taken out before anything else, so the handle is gone even if the host's Close
  // fails.
  OpenFile file = std::move(entry->second);
  open_files_.erase(entry);
  if (file.host) return host_.Close(handle);
  if (Replaces(file.mode)) {
    Node& node = nodes_.at(file.key);
    node.present = true;
    node.data = std::move(file.data);
    node.source.clear();  // new contents, whatever stood there before
    node.time = Now();
  }
  return kNoError;
}

void OverlayPlatform::Abandon(HostHandle handle) {
  auto entry = open_files_.find(handle);
  if (entry == open_files_.end()) return;
  // Dropping the entry discards the pending bytes of a replacement. Writes made in place are
  // already in the node and stay.
  if (entry->second.host) host_.Abandon(handle);
  open_files_.erase(entry);
}

int16_t OverlayPlatform::Erase(std::string_view path) {
  Node* node = nullptr;
  int16_t code = Touch(path, &node);
  if (code != kNoError) return code;
  if (!node->present) return kFileNotFound;
  if (node->dir || node->read_only || LastComponent(node->host_path).empty()) {
    return kAccessDenied;
  }
  // The node is kept and marked absent. Removing it would let the host's file show through again,
  // and Changes still needs its original bytes.
  node->present = false;
  node->data = nullptr;
  node->source.clear();
  return kNoError;
}

int16_t OverlayPlatform::Rename(std::string_view from_path, std::string_view to_path) {
  Node* from = nullptr;
  std::string from_key, to_key;
  // The source is checked first, so a missing source is reported ahead of a problem with the
  // target.
  int16_t code = Touch(from_path, &from, &from_key);
  if (code != kNoError) return code;
  if (!from->present) return kFileNotFound;
  if (from->dir || LastComponent(from->host_path).empty()) return kAccessDenied;
  Node* to = nullptr;
  code = Touch(to_path, &to, &to_key);
  if (code != kNoError) return code;
  if (LastComponent(to->host_path).empty()) return kAccessDenied;
  // Both paths lead to the same node here, so this must come before the check for an existing
  // target, which would refuse it.
  if (to_key == from_key) return kNoError;  // a change of case only
  if (to->present) return kAccessDenied;    // DOS never renames onto a file
  to->present = true;
  to->data = std::move(from->data);
  // The origin moves with the bytes, so a file renamed from A to B and then to C still points back
  // to A.
  to->source = std::move(from->source);
  to->time = from->time;
  to->read_only = from->read_only;
  from->present = false;
  from->data = nullptr;
  from->source.clear();
  return kNoError;
}

int16_t OverlayPlatform::MakeDir(std::string_view path) {
  Node* node = nullptr;
  int16_t code = Touch(path, &node);
  if (code != kNoError) return code;
  if (node->present || LastComponent(node->host_path).empty()) return kAccessDenied;
  // host_dir stays unset, which is how Changes knows that the run made this directory.
  node->present = node->dir = true;
  node->time = Now();
  return kNoError;
}

// A flag made here is seen by this run only; a flag the host holds (another
// program's) is seen as held.
int16_t OverlayPlatform::CreateExclusive(std::string_view path) {
  Node* node = nullptr;
  int16_t code = Touch(path, &node);
  if (code != kNoError) return code;
  if (node->present || LastComponent(node->host_path).empty()) return kAccessDenied;
  // The file exists from this moment, empty and without a handle, unlike one opened for replacing,
  // which appears on Close.
  node->present = true;
  node->data = std::make_shared<std::string>();
  node->source.clear();
  node->time = Now();
  return kNoError;
}

int16_t OverlayPlatform::FindFiles(std::string_view pattern, uint8_t attribute_mask,
                                   std::vector<DirEntry>* entries) {
  int16_t code = host_.FindFiles(pattern, attribute_mask, entries);
  // Finding nothing on the host is not the end, as the run may have made files that match.
  if (code != kNoError && code != kNoMoreFiles) return code;
  size_t cut = pattern.find_last_of("\\/");
  // Splits the directory from the name: "C:\\MAIL\\*.MSG" after the last separator, "C:*.MSG"
  // after the colon, and "*.MSG" with an empty directory part.
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  const size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  std::string dir;
  if (host_.HostPath(pattern.substr(0, name_start), &dir) != kNoError) return code;
  const std::string dir_key = UpperAscii(dir);
  const std::string_view name_pattern = pattern.substr(name_start);

  // Host entries as the run left them, then what the run made there.
  std::set<std::string> listed;
  std::vector<DirEntry> merged;
  for (DirEntry& entry : *entries) {
    const std::string key = UpperAscii(JoinKey(dir, entry.name));
    // Noted so that the second loop does not list a host entry again from its node.
    listed.insert(key);
    auto found = nodes_.find(key);
    if (found != nodes_.end()) {
      const Node& node = found->second;
      // Erased or renamed away during the run, though the host still has it.
      if (!node.present) continue;
      if (!node.dir) {
        entry.size = node.data->size();
        entry.dos_time = node.time;
      }
    }
    merged.push_back(std::move(entry));
  }
  for (const auto& [key, node] : nodes_) {
    // What is left are names the host's search did not return, so the pattern and the attribute
    // mask have to be applied here.
    if (!node.present || listed.count(key) != 0 || ParentOf(key) != dir_key) continue;
    const std::string name(LastComponent(node.host_path));
    if (!IsDosSafeName(name) || !WildcardMatches(name_pattern, name)) continue;
    uint8_t attributes = node.dir ? kAttrDirectory : kAttrArchive;
    if (node.dir && (attribute_mask & kAttrDirectory) == 0) continue;
    // A leading dot marks a hidden name, as on Unix, so it needs the hidden bit in the mask.
    if (name[0] == '.') {
      if ((attribute_mask & kAttrHidden) == 0) continue;
      attributes |= kAttrHidden;
    }
    if (node.read_only) attributes |= kAttrReadOnly;
    merged.push_back(DirEntry{name, attributes, node.time, node.dir ? 0 : node.data->size()});
  }
  // Ordered as the host orders a search: bytewise, an exact name's own spelling first.
  std::sort(merged.begin(), merged.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  if (!HasWildcard(name_pattern)) {
    auto exact = std::find_if(merged.begin(), merged.end(),
                              [&](const DirEntry& e) { return e.name == name_pattern; });
    // Rotating moves the exact spelling to the front and keeps the order of the rest: USERS.BBS,
    // Users.bbs, users.bbs searched as "users.bbs" becomes users.bbs, USERS.BBS, Users.bbs.
    if (exact != merged.end()) std::rotate(merged.begin(), exact, exact + 1);
  }
  *entries = std::move(merged);
  // The host's code is not reused: the merge may have emptied its list or added to an empty one.
  return entries->empty() ? kNoMoreFiles : kNoError;
}

int16_t OverlayPlatform::GetFileTime(std::string_view path, uint32_t* dos_time) {
  const Node* node = Touched(path);
  if (node == nullptr) return host_.GetFileTime(path, dos_time);
  if (!node->present) return kFileNotFound;
  *dos_time = node->time;
  return kNoError;
}

int16_t OverlayPlatform::SetFileTime(std::string_view path, uint32_t dos_time) {
  Node* node = nullptr;
  int16_t code = Touch(path, &node);
  if (code != kNoError) return code;
  if (!node->present) return kFileNotFound;
  // The new time lives in the node. Changes compares bytes, so a file that had just its time set
  // is not reported.
  node->time = dos_time;
  return kNoError;
}

std::vector<FileChange> OverlayPlatform::Changes() const {
  // Host files whose bytes now stand under another name are renamed, not erased.
  std::set<std::string> moved_away;
  for (const auto& [key, node] : nodes_) {
    // A file renamed away and back has its own key as source again and does not count as moved.
    if (node.present && !node.source.empty() && node.source != key) moved_away.insert(node.source);
  }
  std::vector<FileChange> changes;
  for (const std::string& key : order_) {
    const Node& node = nodes_.at(key);
    if (node.dir) {
      if (!node.host_dir)
        changes.push_back({FileChange::Kind::kMadeDir, node.host_path, {}, {}, {}});
      continue;
    }
    if (!node.present) {
      // A file both made and erased during the run has no original, so nothing is reported for it.
      if (node.original && moved_away.count(key) == 0) {
        changes.push_back({FileChange::Kind::kErased, node.host_path, {}, *node.original, {}});
      }
      continue;
    }
    if (!node.source.empty() && node.source != key) {
      // Renamed onto a name whose own file was erased first: both are told.
      if (node.original) {
        changes.push_back({FileChange::Kind::kErased, node.host_path, {}, *node.original, {}});
      }
      // The source's node exists because Rename touched it, and its original is set because source
      // is first filled together with it.
      const Node& from = nodes_.at(node.source);
      changes.push_back(
          {FileChange::Kind::kRenamed, node.host_path, from.host_path, *from.original, *node.data});
      continue;
    }
    if (!node.original) {
      changes.push_back({FileChange::Kind::kCreated, node.host_path, {}, {}, *node.data});
      continue;
    }
    const std::string& before = *node.original;
    const std::string& after = *node.data;
    // Rewriting a file with the same bytes is no change, whatever happened to its time.
    if (before == after) continue;
    // Appended means longer with the old bytes as its start: "abc" to "abcde" is appended, "abc"
    // to "abd" or "ab" is replaced.
    const bool appended =
        after.size() > before.size() && after.compare(0, before.size(), before) == 0;
    changes.push_back({appended ? FileChange::Kind::kAppended : FileChange::Kind::kReplaced,
                       node.host_path,
                       {},
                       before,
                       after});
  }
  return changes;
}

}  // namespace quorvane
