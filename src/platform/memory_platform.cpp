/*
 * Simulates DOS drives wholly in memory. Paths resolve to upper-case keys that look up nodes in
 * one sorted map, while calls on a handle reach a file's bytes through data shared with its node.
 * A replacement is written to a private copy that takes its name only on closing. Name changes are
 * recorded before they are made, and file data keeps a second copy of its bytes as last synced;
 * from these two PowerCut works out what survives.
 */
#include "platform/memory_platform.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/dos_names.h"

namespace quorvane {

namespace {

constexpr uint16_t kReadsPerTick = 4;
// Attributes an entry may only have when the search mask asks for them.
constexpr uint8_t kSearchOnlyBits = kAttrHidden | kAttrSystem | kAttrVolumeId | kAttrDirectory;

std::string RootKey(char drive) { return std::string{drive, ':', '\\'}; }

// Joins the first count parts in upper case, so lookups ignore case. Drive C with {dos, bin} gives
// "C:\DOS\BIN" for count 2, "C:\DOS" for 1 and the root "C:\" for 0. The first part gets no
// separator because the root key already ends in one.
std::string KeyOf(char drive, const std::vector<std::string>& parts, size_t count) {
  std::string key = RootKey(drive);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) key += '\\';
    key += UpperAscii(parts[i]);
  }
  return key;
}

// "C:\A\B" -> "C:\A"; "C:\A" -> "C:\".
std::string ParentKeyOf(const std::string& key) {
  // A position of 2 is the root's own backslash, which must stay in the key; "C:\" without it
  // would match no node. The root therefore comes out as its own parent.
  size_t pos = key.rfind('\\');
  return pos <= 2 ? key.substr(0, 3) : key.substr(0, pos);
}

std::string JoinKey(const std::string& dir_key, std::string_view name) {
  std::string key = dir_key;
  // Only a root key ends in a backslash already. An empty name turns a directory key into the
  // prefix of what lies below it: "C:\A" gives "C:\A\", and "C:\" stays as it is.
  if (key.back() != '\\') key += '\\';
  key += UpperAscii(name);
  return key;
}

}  // namespace

// Holds the file tree, the open handles, the current directories and the undo records. Its methods
// return DOS error codes, and callers test them as booleans, which relies on kNoError being zero.
// The set-up helpers throw instead.
struct MemoryPlatform::Impl {
  // Shared by the node and the handles open on it, so that a handle outlives
  // an erase or a rename as on the host.
  struct Data {
    std::string bytes;
    // For a directory the kAttrDirectory bit is not kept here: is_dir tells, and FindFiles adds
    // the bit to what it reports.
    uint8_t attributes = 0;
    uint32_t dos_time = 0;
    std::string synced;  // what a power cut leaves: the bytes as last synced
  };
  // Copying a node copies the pointer, not the bytes, so a copy kept in an undo record still sees
  // later writes to the file.
  struct Node {
    std::string name;  // last component as given; empty for a root
    bool is_dir = false;
    std::shared_ptr<Data> data;
  };
  struct OpenFile {
    // Fixed at opening. A later rename of the file does not change it, so the log and the closing
    // of a replacement go on using the old path.
    std::string key;
    std::string name;  // as given, for a file that kReplace creates
    OpenMode mode = OpenMode::kRead;
    std::shared_ptr<Data> data;  // the file's, or the pending copy of kReplace
    bool new_file = false;       // kReplace: nothing stood at the name when opened
  };
  struct Resolved {
    char drive = 0;
    std::vector<std::string> parts;  // as given, "." and ".." applied
    std::string Key() const { return KeyOf(drive, parts, parts.size()); }
    std::string ParentKey() const {
      return KeyOf(drive, parts, parts.empty() ? 0 : parts.size() - 1);
    }
  };

  // Sorting by key keeps what lies below a directory in one unbroken run, which FindFiles and
  // Rename walk from lower_bound.
  std::map<std::string, Node> nodes;  // every file and directory, roots included
  // Names made, replaced, renamed and erased since their directory was last
  // synced, oldest first, with what each name held before: a power cut takes
  // them back. Set-up calls are taken as synced.
  struct NameChange {
    std::string key;
    std::optional<Node> before;
  };
  std::vector<NameChange> unsynced_names;
  // Every file of the drive (0: of every drive) holds on the disk what it
  // holds now; so do the replacements not yet in place, files on the host's
  // disk too.
  void SyncBytes(char drive) {
    for (auto& [key, node] : nodes) {
      if ((drive == 0 || key[0] == drive) && !node.is_dir && node.data) {
        node.data->synced = node.data->bytes;
      }
    }
    // Going through the handles also reaches files erased while open, whose data no node holds any
    // more.
    for (auto& [handle, file] : handles) {
      if (drive == 0 || file.key[0] == drive) file.data->synced = file.data->bytes;
    }
  }
  // Must run before the change to the map, since it copies what the key holds at that moment. An
  // empty before means the name was free, so undoing the change erases it.
  void NoteName(const std::string& key) {
    auto it = nodes.find(key);
    unsynced_names.push_back(
        {key, it == nodes.end() ? std::nullopt : std::optional<Node>(it->second)});
  }
  std::map<char, std::vector<std::string>> current_dirs;  // upper-case parts per drive
  char current_drive = 'C';
  std::map<HostHandle, OpenFile> handles;
  // Only ever counts up, so the number of a closed handle is not given out again and using it
  // yields kInvalidHandle.
  HostHandle next_handle = 5;  // DOS hands out 5 first

  bool HasDrive(char drive) const { return nodes.count(RootKey(drive)) > 0; }

  // Works on the text alone and does not check that the directories exist: "C:\NONE\..\X" resolves
  // to C:\X. With C:\A current, "..\B" gives C:\B, while ".." at a root fails. On an error, out
  // may be partly filled.
  int16_t Resolve(const DosPath& path, Resolved* out) const {
    out->drive = path.drive ? path.drive : current_drive;
    if (!HasDrive(out->drive)) return kPathNotFound;
    out->parts.clear();
    // The lookup cannot fail here, because AddDrive makes the root node and the current directory
    // together.
    if (!path.rooted) out->parts = current_dirs.at(out->drive);
    for (const std::string& part : path.components) {
      if (part == ".") continue;
      if (part == "..") {
        if (out->parts.empty()) return kPathNotFound;
        out->parts.pop_back();
      } else {
        out->parts.push_back(part);
      }
    }
    return kNoError;
  }

  // A NUL would end the path early on the host, which refuses it: so here.
  int16_t Resolve(std::string_view path, Resolved* out) const {
    if (path.empty() || path.find('\0') != std::string_view::npos) return kPathNotFound;
    return Resolve(ParseDosPath(path), out);
  }

  const Node* Find(const std::string& key) const {
    auto it = nodes.find(key);
    return it == nodes.end() ? nullptr : &it->second;
  }

  bool IsDir(const std::string& key) const {
    const Node* node = Find(key);
    return node != nullptr && node->is_dir;
  }

  // Nothing may be made, erased or renamed in a read-only directory.
  bool Locked(const std::string& dir_key) const {
    // Looks at this one directory and not at those above it. A missing directory counts as
    // unlocked, so its absence has to be reported by another check.
    const Node* node = Find(dir_key);
    return node != nullptr && node->is_dir && (node->data->attributes & kAttrReadOnly) != 0;
  }

  // Resolves a path naming a file or directory inside an existing directory.
  int16_t ResolveEntry(std::string_view path, Resolved* out) const {
    // The last component need not exist, which suits calls that create it. A root passes with
    // empty parts, so callers that take the last part must refuse that case first.
    if (int16_t error = Resolve(path, out)) return error;
    if (!out->parts.empty() && !IsDir(out->ParentKey())) return kPathNotFound;
    return kNoError;
  }

  // Resolves a path that must name an existing file.
  int16_t ResolveFile(std::string_view path, std::string* key) const {
    Resolved r;
    if (int16_t error = ResolveEntry(path, &r)) return error;
    *key = r.Key();
    // The key is already stored by now, even if the lookup then fails. After kNoError the node is
    // known to exist, so callers may use nodes.at on the key.
    const Node* node = Find(*key);
    if (node == nullptr) return kFileNotFound;
    return node->is_dir ? kAccessDenied : kNoError;
  }

  // The pointer stays valid while other handles are opened or closed, but not once this handle
  // itself is erased from the map.
  OpenFile* Handle(HostHandle handle) {
    auto it = handles.find(handle);
    return it == handles.end() ? nullptr : &it->second;
  }

  // Set-up helper: creates every missing directory of parts[0, count).
  void MakeDirs(const Resolved& r, size_t count, uint32_t dos_time) {
    // Works from the outermost directory inwards: for C:\A\B and count 2 it checks C:\A, then
    // C:\A\B. Directories already there keep their name and time. NoteName is not called, so a
    // power cut does not take the new ones back.
    for (size_t i = 1; i <= count; ++i) {
      std::string key = KeyOf(r.drive, r.parts, i);
      const Node* node = Find(key);
      if (node != nullptr && !node->is_dir)
        throw std::invalid_argument("a file is in the way: " + key);
      if (node == nullptr) {
        nodes[key] = Node{r.parts[i - 1], true, std::make_shared<Data>(Data{"", 0, dos_time, ""})};
      }
    }
  }

  void AddDrive(char drive) {
    // Returning early keeps the files and current directory of a drive that is already there.
    // Adding a drive does not make it current.
    if (HasDrive(drive)) return;
    nodes[RootKey(drive)] = Node{"", true, std::make_shared<Data>()};
    current_dirs[drive] = {};
  }

  // Set-up helper: resolves, adding the drive the path names.
  Resolved ResolveForSetUp(std::string_view path) {
    DosPath parsed = ParseDosPath(path);
    // Has to come before Resolve, which refuses a drive without a root node.
    if (parsed.drive) AddDrive(parsed.drive);
    Resolved r;
    if (path.empty() || Resolve(parsed, &r) != kNoError) {
      throw std::invalid_argument("bad set-up path: " + std::string(path));
    }
    return r;
  }
};

MemoryPlatform::MemoryPlatform() : impl_(std::make_unique<Impl>()) { impl_->AddDrive('C'); }

MemoryPlatform::MemoryPlatform(const MemoryPlatform& other)
    : Platform(),
      impl_(std::make_unique<Impl>(*other.impl_)),
      clock_(other.clock_),
      free_memory_(other.free_memory_),
      console_(other.console_),
      log_(other.log_),
      ticks_(other.ticks_),
      tick_reads_(other.tick_reads_) {
  // An open handle holds a pointer to its file's data, so a copied handle would write into the
  // other drive's file.
  if (!impl_->handles.empty()) throw std::logic_error("a drive with open handles is not copied");
  // The nodes' data is shared with handles, never between drives.
  for (auto& [key, node] : impl_->nodes) {
    if (node.data) node.data = std::make_shared<Impl::Data>(*node.data);
  }
}

MemoryPlatform::~MemoryPlatform() = default;

// The clock's hundredths are left out of the stamp.
uint32_t MemoryPlatform::ClockTime() const {
  return PackDosTime(DosDateTime{clock_.year, clock_.month, clock_.day, clock_.hour, clock_.minute,
                                 clock_.second});
}

void MemoryPlatform::Log(std::string_view verb, std::string_view path) {
  log_.push_back(std::string(verb) + " " + std::string(path));
}

// --- set-up and inspection ---

void MemoryPlatform::PutFile(std::string_view path, std::string_view contents, uint32_t dos_time,
                             uint8_t attributes) {
  // Puts a new node with data of its own under the key, so a handle already open on an earlier
  // file of that name keeps the earlier bytes.
  Impl::Resolved r = impl_->ResolveForSetUp(path);
  if (r.parts.empty()) throw std::invalid_argument("no file name: " + std::string(path));
  impl_->MakeDirs(r, r.parts.size() - 1, ClockTime());
  std::string key = r.Key();
  if (impl_->IsDir(key)) throw std::invalid_argument("a directory is in the way: " + key);
  // The contents go in twice, as the current and as the synced bytes, so that a file from set-up
  // survives a power cut.
  auto data = std::make_shared<Impl::Data>(Impl::Data{std::string(contents), attributes,
                                                      dos_time != 0 ? dos_time : ClockTime(),
                                                      std::string(contents)});
  impl_->nodes[key] = Impl::Node{r.parts.back(), false, std::move(data)};
}

void MemoryPlatform::PutDir(std::string_view path) {
  Impl::Resolved r = impl_->ResolveForSetUp(path);
  impl_->MakeDirs(r, r.parts.size(), ClockTime());
}

void MemoryPlatform::MakeDirReadOnly(std::string_view path) {
  // Creating the directory first guarantees that the lookup below finds a node; one that exists
  // already is only marked.
  PutDir(path);
  Impl::Resolved r = impl_->ResolveForSetUp(path);
  impl_->nodes.at(r.Key()).data->attributes |= kAttrReadOnly;
}

bool MemoryPlatform::Exists(std::string_view path) const {
  Impl::Resolved r;
  // Resolve is enough here: a path through a missing directory simply leads to a key that no node
  // has.
  return impl_->Resolve(path, &r) == kNoError && impl_->Find(r.Key()) != nullptr;
}

std::string MemoryPlatform::Contents(std::string_view path) const {
  Impl::Resolved r;
  if (impl_->Resolve(path, &r) != kNoError) return "";
  const Impl::Node* node = impl_->Find(r.Key());
  return node == nullptr || node->is_dir ? "" : node->data->bytes;
}

std::vector<std::string> MemoryPlatform::Files() const {
  std::vector<std::string> files;
  for (const auto& [key, node] : impl_->nodes) {
    if (!node.is_dir) files.push_back(key);
  }
  return files;
}

size_t MemoryPlatform::OpenHandles() const { return impl_->handles.size(); }

void MemoryPlatform::AddDrive(char letter) {
  // Keys are upper-case but RootKey takes the letter as given, so it is converted here.
  impl_->AddDrive(UpperAscii(std::string(1, letter))[0]);
}

// --- files through handles ---

int16_t MemoryPlatform::Open(std::string_view path, OpenMode mode, HostHandle* handle) {
  *handle = -1;
  // Folding the two modes into one here lets the later checks, and CloseAs, test for kReplace
  // alone.
  if (mode == OpenMode::kReplaceAsNamed) mode = OpenMode::kReplace;  // names keep their case here
  Impl::Resolved r;
  if (int16_t error = impl_->ResolveEntry(path, &r)) return error;
  std::string key = r.Key();
  const Impl::Node* node = impl_->Find(key);
  // Also turns away a root, which has no last part to use as a file name below.
  if (node != nullptr && node->is_dir) return kAccessDenied;
  if (node == nullptr && mode != OpenMode::kReplace && mode != OpenMode::kScratch) {
    return kFileNotFound;
  }
  // A read-only file can be opened for reading only; a replacement is refused too, although it
  // would not touch the old bytes.
  if (node != nullptr && mode != OpenMode::kRead && (node->data->attributes & kAttrReadOnly)) {
    return kAccessDenied;
  }
  // A replacement changes what the directory holds, so the directory's lock counts. Writing to an
  // existing file in place does not look at it.
  if (mode == OpenMode::kReplace && impl_->Locked(r.ParentKey())) return kAccessDenied;
  if (mode == OpenMode::kScratch) {
    // Made or emptied at once, in place, as the host does.
    if (node == nullptr) {
      if (!impl_->IsDir(ParentKeyOf(key))) return kPathNotFound;
      impl_->NoteName(key);
      impl_->nodes[key] = Impl::Node{r.parts.back(), false, std::make_shared<Impl::Data>()};
      node = impl_->Find(key);
    }
    // Only the current bytes are emptied. The synced copy stays, so a power cut before the next
    // sync brings the old contents back.
    node->data->bytes.clear();
    node->data->attributes = kAttrArchive;
    node->data->dos_time = ClockTime();
  }
  // The last value can be true for kReplace alone, because kScratch has made its node by now and
  // the other modes needed one from the start.
  Impl::OpenFile file{key, r.parts.back(), mode, nullptr, node == nullptr};
  // A replacement starts empty in data that no node refers to, so reading the file by name shows
  // the old contents until the handle is closed.
  file.data = mode == OpenMode::kReplace ? std::make_shared<Impl::Data>() : node->data;
  *handle = impl_->next_handle++;
  impl_->handles[*handle] = std::move(file);
  Log("open", key);
  return kNoError;
}

int16_t MemoryPlatform::ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                               size_t* got) {
  *got = 0;
  Impl::OpenFile* file = impl_->Handle(handle);
  if (file == nullptr) return kInvalidHandle;
  const std::string& bytes = file->data->bytes;
  // Reading at or past the end is no error and leaves *got at 0. With 10 bytes in the file, offset
  // 8 and a buffer of 4, *got becomes 2.
  if (offset < bytes.size()) {
    *got = std::min<size_t>(buffer.size(), bytes.size() - offset);
    std::memcpy(buffer.data(), bytes.data() + offset, *got);
  }
  Log("read", file->key);
  return kNoError;
}

int16_t MemoryPlatform::WriteAt(HostHandle handle, uint64_t offset, std::span<const uint8_t> data) {
  Impl::OpenFile* file = impl_->Handle(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->mode == OpenMode::kRead) return kAccessDenied;
  std::string& bytes = file->data->bytes;
  uint64_t at = file->mode == OpenMode::kAppend ? bytes.size() : offset;
  // A gap before the offset is filled with zeros: 5 bytes written at offset 15 of a 10-byte file
  // make it 20 long, with zeros at 10 to 14. In append mode the same write lands at 10 and makes
  // it 15.
  if (at + data.size() > bytes.size()) bytes.resize(at + data.size(), '\0');
  // An empty span may hold a null pointer, which memcpy must not be given even for a length of 0.
  if (!data.empty()) std::memcpy(bytes.data() + at, data.data(), data.size());
  // A replacement gets its time and attributes in CloseAs, when it takes its name.
  if (file->mode != OpenMode::kReplace) {
    file->data->dos_time = ClockTime();
    file->data->attributes |= kAttrArchive;
  }
  Log("write", file->key);
  return kNoError;
}

int16_t MemoryPlatform::FileSize(HostHandle handle, uint64_t* size) {
  Impl::OpenFile* file = impl_->Handle(handle);
  if (file == nullptr) return kInvalidHandle;
  *size = file->data->bytes.size();
  Log("size", file->key);
  return kNoError;
}

int16_t MemoryPlatform::Truncate(HostHandle handle, uint64_t size) {
  Impl::OpenFile* file = impl_->Handle(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->mode == OpenMode::kRead) return kAccessDenied;
  // Works both ways: a larger size extends the file with zeros.
  file->data->bytes.resize(size, '\0');
  if (file->mode != OpenMode::kReplace) {
    file->data->dos_time = ClockTime();
    file->data->attributes |= kAttrArchive;
  }
  Log("truncate", file->key);
  return kNoError;
}

int16_t MemoryPlatform::Sync(HostHandle handle) {
  Impl::OpenFile* file = impl_->Handle(handle);
  if (file == nullptr) return kInvalidHandle;
  Log("sync", file->key);
  // Covers the bytes only. The name of a newly made file still needs SyncDir or SyncFileSystem to
  // outlast a power cut.
  file->data->synced = file->data->bytes;
  return kNoError;
}

int16_t MemoryPlatform::SyncDir(std::string_view dir) { return SyncThrough(dir, false); }

int16_t MemoryPlatform::SyncFileSystem(std::string_view dir) { return SyncThrough(dir, true); }

int16_t MemoryPlatform::SyncThrough(std::string_view dir, bool whole_drive) {
  Impl::Resolved r;
  if (int16_t error = impl_->Resolve(dir, &r)) return error;
  if (!impl_->IsDir(r.Key())) return kPathNotFound;
  Log(whole_drive ? "syncfs" : "syncdir", r.Key());
  // Dropping a record makes its change permanent, since PowerCut can no longer undo it. A
  // directory sync drops only changes directly inside that directory: syncing C:\A settles C:\A\X
  // but not C:\A\B\Y.
  std::erase_if(impl_->unsynced_names, [&](const Impl::NameChange& change) {
    return whole_drive ? change.key[0] == r.drive : ParentKeyOf(change.key) == r.Key();
  });
  // A directory sync leaves file bytes alone, so a file whose name is settled can still lose its
  // unsynced contents.
  if (whole_drive) impl_->SyncBytes(r.drive);
  return kNoError;
}

void MemoryPlatform::DropHandles() { impl_->handles.clear(); }

void MemoryPlatform::PowerCut() {
  DropHandles();
  // Undone newest first, so that each name ends at its oldest recorded state. For a file made and
  // then erased, the erase is undone first and the making second, which leaves no file; the other
  // order would leave one behind.
  for (auto it = impl_->unsynced_names.rbegin(); it != impl_->unsynced_names.rend(); ++it) {
    if (it->before)
      impl_->nodes[it->key] = *it->before;
    else
      impl_->nodes.erase(it->key);
  }
  impl_->unsynced_names.clear();
  // Runs after the names are back, so that files restored by the undo also return to their synced
  // bytes. A file that was never synced becomes empty. Attributes and times are not rolled back.
  for (auto& [key, node] : impl_->nodes) {
    if (!node.is_dir && node.data) node.data->bytes = node.data->synced;
  }
}

void MemoryPlatform::SettleSetUp() {
  impl_->unsynced_names.clear();
  impl_->SyncBytes(0);
}

int16_t MemoryPlatform::Close(HostHandle handle) { return CloseAs(handle, true); }

int16_t MemoryPlatform::CloseUnsynced(HostHandle handle) { return CloseAs(handle, false); }

int16_t MemoryPlatform::CloseAs(HostHandle handle, bool synced) {
  auto it = impl_->handles.find(handle);
  if (it == impl_->handles.end()) return kInvalidHandle;
  // The entry is moved out and erased before anything can fail, so the handle is gone even when an
  // error is returned, and a replacement that fails is lost with it.
  Impl::OpenFile file = std::move(it->second);
  impl_->handles.erase(it);
  Log("close", file.key);
  // The other modes wrote straight into the file's own data, so nothing is left to do and synced
  // makes no difference to them.
  if (file.mode != OpenMode::kReplace) return kNoError;
  // The pending copy takes the old file's place, as the host's rename would.
  if (!impl_->IsDir(ParentKeyOf(file.key))) return kPathNotFound;
  auto existing = impl_->nodes.find(file.key);
  std::string name = file.name;
  if (existing != impl_->nodes.end()) {
    // A file made meanwhile by another program is kept, as on the host.
    if (existing->second.is_dir || file.new_file) return kAccessDenied;
    // Replacing a file keeps the spelling of the name it already had; the spelling given to Open
    // counts only if the name is free.
    name = existing->second.name;
  }
  file.data->attributes = kAttrArchive;
  file.data->dos_time = ClockTime();
  // Without this the synced copy stays empty unless Sync was called on the handle, so a power cut
  // after SyncDir would keep the name with no contents.
  if (synced) file.data->synced = file.data->bytes;  // the host syncs before its rename
  // Keeps the old file's node, and with it the old data, so that PowerCut can put it back.
  impl_->NoteName(file.key);
  impl_->nodes[file.key] = Impl::Node{name, false, std::move(file.data)};
  return kNoError;
}

void MemoryPlatform::Abandon(HostHandle handle) {
  auto it = impl_->handles.find(handle);
  // An unknown handle is ignored. For a replacement, dropping the entry discards the pending copy
  // and leaves the old file as it was.
  if (it == impl_->handles.end()) return;
  Log("abandon", it->second.key);
  impl_->handles.erase(it);
}

// --- whole files and directories ---

int16_t MemoryPlatform::Erase(std::string_view path) {
  std::string key;
  if (int16_t error = impl_->ResolveFile(path, &key)) return error;
  if (impl_->nodes.at(key).data->attributes & kAttrReadOnly) return kAccessDenied;
  if (impl_->Locked(ParentKeyOf(key))) return kAccessDenied;
  // The record holds on to the file's data after the node is gone, and so does a handle still open
  // on it.
  impl_->NoteName(key);
  impl_->nodes.erase(key);
  Log("erase", key);
  return kNoError;
}

int16_t MemoryPlatform::Rename(std::string_view from, std::string_view to) {
  Impl::Resolved source, target;
  if (int16_t error = impl_->ResolveEntry(from, &source)) return error;
  std::string from_key = source.Key();
  const Impl::Node* node = impl_->Find(from_key);
  if (node == nullptr) return kFileNotFound;
  if (int16_t error = impl_->ResolveEntry(to, &target)) return error;
  if (target.drive != source.drive) return kNotSameDevice;
  std::string to_key = target.Key();
  if (source.parts.empty() || target.parts.empty()) return kAccessDenied;
  if (impl_->Locked(source.ParentKey()) || impl_->Locked(target.ParentKey())) return kAccessDenied;
  // Has to come before the check for a taken target, which would find the file itself: "a.txt" and
  // "A.TXT" share one key.
  if (to_key == from_key) {  // a change of case only
    impl_->NoteName(from_key);
    impl_->nodes[from_key].name = target.parts.back();
    Log("rename", from_key + " " + to_key);
    return kNoError;
  }
  if (impl_->Find(to_key) != nullptr) return kAccessDenied;

  if (node->is_dir) {
    // DOS renames a directory only in place, and never the current one.
    if (source.ParentKey() != target.ParentKey()) return kAccessDenied;
    // The closing backslash keeps C:\AB from counting as something inside C:\A.
    std::string prefix = from_key + "\\";
    // Looks at the current directory of each drive, not just the current drive's. Renaming one, or
    // a directory above it, would leave current_dirs pointing at a key that no longer exists.
    for (const auto& [drive, parts] : impl_->current_dirs) {
      std::string current = KeyOf(drive, parts, parts.size());
      if (current == from_key || current.starts_with(prefix)) return kAccessDenied;
    }
    // The keys are gathered first because the loop below takes nodes out of the map, which would
    // upset an iterator walking it.
    std::vector<std::string> moved;
    for (auto it = impl_->nodes.lower_bound(prefix);
         it != impl_->nodes.end() && it->first.starts_with(prefix); ++it) {
      moved.push_back(it->first);
    }
    for (const std::string& key : moved) {
      impl_->NoteName(key);
      // Swaps only the front of the key: renaming C:\A to C:\B turns C:\A\X.TXT into "C:\B" plus
      // "\X.TXT". Both the old and the new key are noted, so undoing restores the one and erases
      // the other.
      impl_->NoteName(to_key + key.substr(from_key.size()));
      auto entry = impl_->nodes.extract(key);
      entry.key() = to_key + key.substr(from_key.size());
      impl_->nodes.insert(std::move(entry));
    }
  }
  impl_->NoteName(from_key);
  impl_->NoteName(to_key);
  // A key cannot be changed while its node is in the map, so the node is taken out, given its new
  // key and put back. Its data is not copied, and open handles stay attached to it.
  auto entry = impl_->nodes.extract(from_key);
  entry.key() = to_key;
  entry.mapped().name = target.parts.back();
  impl_->nodes.insert(std::move(entry));
  Log("rename", from_key + " " + to_key);
  return kNoError;
}

int16_t MemoryPlatform::MakeDir(std::string_view path) {
  Impl::Resolved r;
  if (int16_t error = impl_->ResolveEntry(path, &r)) return error;
  std::string key = r.Key();
  // A name already in use is refused whether it is a file or a directory. Only the last component
  // is created; ResolveEntry has made sure of its parent.
  if (r.parts.empty() || impl_->Find(key) != nullptr) return kAccessDenied;
  if (impl_->Locked(r.ParentKey())) return kAccessDenied;
  impl_->NoteName(key);
  impl_->nodes[key] = Impl::Node{r.parts.back(), true,
                                 std::make_shared<Impl::Data>(Impl::Data{"", 0, ClockTime(), ""})};
  Log("mkdir", key);
  return kNoError;
}

int16_t MemoryPlatform::CreateExclusive(std::string_view path) {
  Impl::Resolved r;
  if (int16_t error = impl_->ResolveEntry(path, &r)) return error;
  std::string key = r.Key();
  // Unlike Open with kReplace or kScratch, an existing file makes this fail and is left untouched.
  // No handle is opened.
  if (r.parts.empty() || impl_->Find(key) != nullptr) return kAccessDenied;
  if (impl_->Locked(r.ParentKey())) return kAccessDenied;
  impl_->NoteName(key);
  impl_->nodes[key] =
      Impl::Node{r.parts.back(), false,
                 std::make_shared<Impl::Data>(Impl::Data{"", kAttrArchive, ClockTime(), ""})};
  Log("create", key);
  return kNoError;
}

void MemoryPlatform::Sleep(uint32_t milliseconds) {
  // Works in milliseconds so that hundredths carry over: 50 hundredths and a sleep of 1700 make
  // 2200, which is 2 seconds and 20 hundredths.
  const uint32_t total = clock_.hundredths * 10u + milliseconds;
  const int64_t seconds = CalendarSeconds(DosDateTime{clock_.year, clock_.month, clock_.day,
                                                      clock_.hour, clock_.minute, clock_.second}) +
                          total / 1000;
  const DosDateTime t = FromCalendarSeconds(seconds);
  // Counts the midnights passed, not periods of 24 hours: 2 seconds from 23:59:59 give 1. The
  // weekday then moves on by that number, wrapping from 6 to 0.
  const int64_t days_on = seconds / 86400 - (seconds - total / 1000) / 86400;
  clock_ = ClockReading{
      static_cast<uint16_t>(t.year),   static_cast<uint16_t>(t.month),
      static_cast<uint16_t>(t.day),    static_cast<uint16_t>((clock_.day_of_week + days_on) % 7),
      static_cast<uint16_t>(t.hour),   static_cast<uint16_t>(t.minute),
      static_cast<uint16_t>(t.second), static_cast<uint16_t>(total % 1000 / 10)};
  Log("sleep", std::to_string(milliseconds));
}

int16_t MemoryPlatform::FindFiles(std::string_view pattern, uint8_t attribute_mask,
                                  std::vector<DirEntry>* entries) {
  entries->clear();
  if (pattern.empty() || pattern.find('\0') != std::string_view::npos) return kPathNotFound;
  DosPath parsed = ParseDosPath(pattern);
  if (parsed.components.empty()) return kNoMoreFiles;
  // Only the last component can hold wildcards; what is left names the directory, or the current
  // one if nothing is left.
  std::string name_pattern = parsed.components.back();
  parsed.components.pop_back();
  Impl::Resolved dir;
  if (int16_t error = impl_->Resolve(parsed, &dir)) return error;
  std::string dir_key = dir.Key();
  if (!impl_->IsDir(dir_key)) return kPathNotFound;

  // Map order is canonical order, so the entries come sorted by name.
  std::string prefix = JoinKey(dir_key, "");
  for (auto it = impl_->nodes.lower_bound(prefix);
       it != impl_->nodes.end() && it->first.starts_with(prefix); ++it) {
    // Skip the root itself (its key is the prefix) and anything deeper down.
    if (it->first.size() == prefix.size()) continue;
    // A further backslash after the prefix means the entry lies in a subdirectory.
    if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
    const Impl::Node& node = it->second;
    uint8_t attributes = node.data->attributes | (node.is_dir ? kAttrDirectory : 0);
    // Drops an entry that has a special bit the mask lacks. With mask 0 only plain files remain;
    // with kAttrDirectory directories are added to them, not listed alone. Read-only and archive
    // bits do not matter here.
    if ((attributes & kSearchOnlyBits & ~attribute_mask) != 0) continue;
    if (!WildcardMatches(name_pattern, node.name)) continue;
    entries->push_back(DirEntry{node.name, attributes, node.data->dos_time,
                                node.is_dir ? 0 : node.data->bytes.size()});
  }
  Log("find", JoinKey(dir_key, name_pattern));
  return entries->empty() ? kNoMoreFiles : kNoError;
}

int16_t MemoryPlatform::GetFileTime(std::string_view path, uint32_t* dos_time) {
  std::string key;
  if (int16_t error = impl_->ResolveFile(path, &key)) return error;
  *dos_time = impl_->nodes.at(key).data->dos_time;
  Log("gettime", key);
  return kNoError;
}

int16_t MemoryPlatform::SetFileTime(std::string_view path, uint32_t dos_time) {
  std::string key;
  if (int16_t error = impl_->ResolveFile(path, &key)) return error;
  // Holds until the next write or truncation through a handle, or a replacement, stamps the file
  // with the clock again.
  impl_->nodes.at(key).data->dos_time = dos_time;
  Log("settime", key);
  return kNoError;
}

std::string MemoryPlatform::CurrentDir() {
  const std::vector<std::string>& parts = impl_->current_dirs.at(impl_->current_drive);
  return KeyOf(impl_->current_drive, parts, parts.size());
}

int16_t MemoryPlatform::ChangeDir(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return kPathNotFound;
  DosPath parsed = ParseDosPath(path);
  // Tested separately because Resolve would report a missing drive as kPathNotFound.
  if (parsed.drive && !impl_->HasDrive(parsed.drive)) return kInvalidDrive;
  Impl::Resolved r;
  if (int16_t error = impl_->Resolve(parsed, &r)) return error;
  std::string key = r.Key();
  // Checked before any state changes, so a failed call leaves both the current drive and its
  // directory as they were.
  if (!impl_->IsDir(key)) return kPathNotFound;
  // Like Turbo Pascal's ChDir, naming a drive also makes it current.
  impl_->current_drive = r.drive;
  std::vector<std::string>& current = impl_->current_dirs[r.drive];
  current.clear();
  for (const std::string& part : r.parts) current.push_back(UpperAscii(part));
  Log("chdir", key);
  return kNoError;
}

uint16_t MemoryPlatform::TimerTicks() {
  // Advances by one every few reads, so a loop waiting for the next tick ends.
  if (++tick_reads_ % kReadsPerTick == 0) ++ticks_;
  return ticks_;
}

}  // namespace quorvane
