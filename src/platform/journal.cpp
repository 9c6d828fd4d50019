// The unit's view of its files: what it wrote, replaced, erased and renamed,
// held in memory over the host's files until the commit.
#include "platform/journal.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/dos_names.h"

namespace quorvane {

namespace {

// A file directly in a drive's root gives the bare drive, so C:\A.TXT has the parent C: with no
// backslash. FindFiles compares only results of this function with each other, which keeps root
// files matching.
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

JournalPlatform::~JournalPlatform() {
  // A journal handle still held here is abandoned, not closed in the ordinary way.
  if (journal_file_ >= 0) inner_.Abandon(journal_file_);
}

void JournalPlatform::FixJournalPath() {
  // The full path is worked out once and then kept, so a later change of the current directory
  // does not move the journal to another place.
  if (journal_path_.empty()) journal_path_ = Absolute(kJournalName);
}

std::string JournalPlatform::Absolute(std::string_view path) {
  DosPath parsed = ParseDosPath(path);
  std::string current = inner_.CurrentDir();
  DosPath here = ParseDosPath(current);
  // A path without a drive letter takes the drive of the host's current directory.
  char drive = parsed.drive != 0 ? parsed.drive : here.drive;
  std::vector<std::string> parts;
  // The current directory is known for one drive only, so a relative path on another drive is
  // resolved from that drive's root. With C:\WORK current, SUB\A.TXT becomes C:\WORK\SUB\A.TXT,
  // but D:A.TXT becomes D:\A.TXT.
  if (!parsed.rooted && drive == here.drive) parts = here.components;
  for (const std::string& part : parsed.components) {
    if (part == ".") continue;
    if (part == "..") {
      // Going up from the root stays at the root, so C:\..\A.TXT is C:\A.TXT.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // The braces matter: they list two characters, while parentheses would ask for a count of
  // repeated colons.
  std::string out{drive, ':'};
  for (const std::string& part : parts) out += "\\" + part;
  // A root keeps its backslash, since the bare drive would not be a rooted path.
  if (parts.empty()) out += "\\";
  return out;
}

// Names that differ only in case must lead to one entry, so maps are searched by this key, while
// the path as spelled is kept apart for the host and for listings.
std::string JournalPlatform::KeyOf(const std::string& absolute) { return UpperAscii(absolute); }

JournalPlatform::Pending* JournalPlatform::Find(const std::string& key) {
  auto it = pending_.find(key);
  return it == pending_.end() ? nullptr : &it->second;
}

bool JournalPlatform::InnerExists(const std::string& path) {
  uint32_t time = 0;
  // Any failure to read the time counts as the file not being there.
  return inner_.GetFileTime(path, &time) == kNoError;
}

bool JournalPlatform::Exists(const std::string& key, const std::string& absolute) {
  // The unit's own entry decides before the host is asked: a file erased in the unit is gone here
  // although the host still has it, and one made in the unit exists although the host has never
  // seen it.
  if (const Pending* p = Find(key)) return p->kind != Pending::kErased;
  return InnerExists(absolute);
}

JournalPlatform::Pending& JournalPlatform::Add(const std::string& key, Pending pending) {
  // pending_ and order_ hold the same keys: a key new to one is new to the
  // other, and a search of order_ would make a unit of n files cost n squared.
  auto [it, added] = pending_.insert_or_assign(key, std::move(pending));
  // An entry for a known key is replaced whole, with its held ranges and time, but keeps its first
  // place in order_. Callers must take what they need from the old entry before they call this.
  if (added) order_.push_back(key);
  return it->second;
}

void JournalPlatform::Forget(const std::string& key) {
  pending_.erase(key);
  // Both containers must lose the key together, because FindFiles looks up each key of order_ with
  // at(), which throws if the entry is gone.
  order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
}

JournalPlatform::Handle* JournalPlatform::FindHandle(HostHandle handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

HostHandle JournalPlatform::NewVirtual(Handle handle) {
  // Virtual handles share handles_ with host handles, which are stored under the host's own
  // number, so the two ranges of numbers must not meet.
  HostHandle id = next_virtual_++;
  handles_[id] = std::move(handle);
  return id;
}

// ---- units ----

void JournalPlatform::BeginUnit(std::string_view name) {
  FixJournalPath();
  // Only the outermost call names the unit; nested calls just raise the depth.
  if (depth_++ == 0) unit_name_ = name;
}

int16_t JournalPlatform::CreateExclusive(std::string_view path) {
  // This goes to the host at once, even inside a unit, since only the host can tell whether
  // another program got there first. The key is remembered so that Erase can treat the file apart
  // from those held in pending_.
  int16_t code = inner_.CreateExclusive(path);
  if (code == kNoError) exclusive_.push_back(KeyOf(Absolute(path)));
  return code;
}

void JournalPlatform::EndUnit() {
  // The depth drops straight to zero, however many calls to BeginUnit were nested, so from here on
  // the methods pass paths straight to the host.
  depth_ = 0;
  for (const std::string& path : erase_at_end_) inner_.Erase(path);
  erase_at_end_.clear();
  pending_.clear();  // spilled files not put in place are dropped with them
  order_.clear();
  // A journal that only named spilled files has nothing left to say.
  if (journal_file_ >= 0) ClearJournal();
  sweep_dirs_.clear();
  // Host handles still open go on outside any unit; replacements being
  // written are kept, and write through when they are closed.
  for (auto it = handles_.begin(); it != handles_.end();) {
    // Forgetting such a handle does not close it. Its number is the host's own, so later calls
    // find no entry and go straight to the host with it.
    if (it->second.inner >= 0)
      it = handles_.erase(it);
    else
      ++it;
  }
}

void JournalPlatform::AbandonUnit() {
  if (depth_ == 0) return;
  // Nothing in pending_ has been put in place by this class's file calls, so dropping it is what
  // discards the unit's changes.
  EndUnit();
}

// ---- handles ----

int16_t JournalPlatform::Open(std::string_view path, OpenMode mode, HostHandle* handle) {
  *handle = -1;
  // Scratch files bypass the unit: they get no entry in pending_ and their handles are not
  // tracked.
  if (depth_ == 0 || mode == OpenMode::kScratch) return inner_.Open(path, mode, handle);
  std::string absolute = Absolute(path);
  std::string key = KeyOf(absolute);
  Pending* p = Find(key);
  if (mode == OpenMode::kReplace || mode == OpenMode::kReplaceAsNamed) {
    // The host tells now whether the file could be made; it is made at the commit.
    bool exists = false;
    // An erased entry does not stop a replacement, which is why this branch comes before the test
    // for kErased. The new contents gather in a Body of their own and become visible to other
    // opens only when Close makes the entry; until then they see the previous file.
    if (int16_t code = inner_.CanReplace(absolute, mode, &exists)) return code;
    *handle = NewVirtual(Handle{key, mode, -1, std::make_shared<Body>(&inner_, absolute, mode),
                                true, absolute, exists});
    return kNoError;
  }
  // The host still has the file, so without this test the open would succeed on contents the unit
  // has erased.
  if (p != nullptr && p->kind == Pending::kErased) return kFileNotFound;
  if (p != nullptr && p->kind == Pending::kReplaced) {
    *handle = NewVirtual(Handle{key, mode, -1, p->content, false, absolute});
    return kNoError;
  }
  if (p != nullptr && p->kind == Pending::kMoved) {
    if (mode != OpenMode::kRead) return kAccessDenied;  // a moved file is only read in its unit
    HostHandle inner = -1;
    if (int16_t code = inner_.Open(p->moved_from, mode, &inner)) return code;
    // The host handle keeps its own number but is recorded with its key, so that later calls can
    // look up the entry.
    handles_[inner] = Handle{key, mode, inner, nullptr, false, absolute};
    *handle = inner;
    return kNoError;
  }
  HostHandle inner = -1;
  if (int16_t code = inner_.Open(absolute, mode, &inner)) return code;
  if (p == nullptr && mode != OpenMode::kRead) {
    uint64_t size = 0;
    // Without a size the entry cannot be set up, so the handle just opened is given back before
    // the error is returned.
    if (int16_t code = inner_.FileSize(inner, &size)) {
      inner_.Abandon(inner);
      return code;
    }
    Pending fresh;
    fresh.path = absolute;
    fresh.existed = true;
    // All three lengths start at the host's size and then part. base_length stays as the mark to
    // compare with, length is what the unit sees, and kept_base is how far the host's bytes still
    // show through.
    fresh.base_length = fresh.length = fresh.kept_base = size;
    Add(key, std::move(fresh));
  }
  handles_[inner] = Handle{key, mode, inner, nullptr, false, absolute};
  *handle = inner;
  return kNoError;
}

void JournalPlatform::CopyExtents(const Pending& p, uint64_t offset, std::span<uint8_t> buffer) {
  uint64_t stop = offset + buffer.size();
  auto it = p.extents.upper_bound(offset);
  // The range before the first one starting past the offset may still cover it. If it ends
  // earlier, the from and to test in the loop skips it.
  if (it != p.extents.begin()) --it;
  for (; it != p.extents.end() && it->first < stop; ++it) {
    uint64_t from = std::max(it->first, offset);
    uint64_t to = std::min<uint64_t>(it->first + it->second.size(), stop);
    if (from >= to) continue;
    std::memcpy(buffer.data() + (from - offset), it->second.data() + (from - it->first),
                static_cast<size_t>(to - from));
  }
}

int16_t JournalPlatform::ReadOverlay(const Pending& p, HostHandle inner, uint64_t offset,
                                     std::span<uint8_t> buffer, size_t* got) {
  // Once the entry has a spill, its bytes are no longer looked for in extents alone, so the rest
  // of this method does not apply.
  if (p.spill) return ReadSpilled(p, inner, offset, buffer, got);
  *got = 0;
  if (offset >= p.length) return kNoError;
  // A read is cut at the length the unit sees, not at the host's. With length 100, asking for 50
  // bytes at 80 gives 20.
  size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), p.length - offset));
  uint64_t stop = offset + n;
  // The unit's ranges, and between them the host's bytes (zeros past what a
  // truncation left): a part the unit rewrote is not read from the host,
  // unless it is strewn with small changes, which one read serves better.
  auto it = p.extents.upper_bound(offset);
  // Step back only to a range that really reaches past the offset. The loop below takes the range
  // at hand to end after the current position, and its unsigned subtraction would wrap on one that
  // ended earlier.
  if (it != p.extents.begin() && std::prev(it)->first + std::prev(it)->second.size() > offset) --it;
  int in_range = 0;
  // Counting stops at four, which is enough to choose the way of reading, so a long list of small
  // ranges is not walked here.
  for (auto scan = it; scan != p.extents.end() && scan->first < stop && in_range < 4; ++scan) {
    ++in_range;
  }
  if (in_range >= 4) {
    size_t host_got = 0;
    if (offset < p.kept_base) {
      size_t from_host = static_cast<size_t>(std::min<uint64_t>(n, p.kept_base - offset));
      if (int16_t code = inner_.ReadAt(inner, offset, buffer.first(from_host), &host_got)) {
        return code;
      }
    }
    // Whatever the host did not deliver, past kept_base or through a short read, is zeroed first.
    // The unit's ranges are then laid on top, so this order must stay.
    std::memset(buffer.data() + host_got, 0, n - host_got);
    CopyExtents(p, offset, buffer.first(n));
    *got = n;
    return kNoError;
  }
  uint64_t at = offset;
  while (at < stop) {
    // If the next range already covers the position, gap_end equals it and the copy below runs.
    // Otherwise the gap lasts to that range or to the end of the read. For a read of 0 to 100 with
    // one range at 40 of 20 bytes, the gaps are 0 to 40 and 60 to 100.
    uint64_t gap_end = it == p.extents.end() ? stop : std::min(stop, std::max(at, it->first));
    if (at < gap_end) {
      uint8_t* into = buffer.data() + (at - offset);
      // The host is asked only for the part of the gap below kept_base. Past that its old bytes
      // were cut off by the unit and must read as zeros.
      uint64_t host_end = std::min(gap_end, std::max(at, p.kept_base));
      if (at < host_end) {
        size_t host_got = 0;
        if (int16_t code =
                inner_.ReadAt(inner, at, {into, static_cast<size_t>(host_end - at)}, &host_got)) {
          return code;
        }
        into += host_got;
        at += host_got;
      }
      std::memset(into, 0, static_cast<size_t>(gap_end - at));
      at = gap_end;
      continue;
    }
    uint64_t extent_end = std::min<uint64_t>(it->first + it->second.size(), stop);
    std::memcpy(buffer.data() + (at - offset), it->second.data() + (at - it->first),
                static_cast<size_t>(extent_end - at));
    at = extent_end;
    ++it;
  }
  *got = n;
  return kNoError;
}

// Ranges are held in pieces that never reach over a boundary of this size
// in the file, so a long run of writes never regrows and copies one large
// buffer: pieces this small come from the heap, whose pages later units use
// again, instead of being mapped and faulted in afresh.
constexpr uint64_t kExtentPiece = 64 * 1024;

void JournalPlatform::PutExtent(Pending& p, uint64_t offset, std::span<const uint8_t> data) {
  while (!data.empty()) {
    uint64_t piece_start = offset - offset % kExtentPiece;
    // The write is split at piece boundaries: 1000 bytes at 65000 become 536 bytes up to 65536 and
    // 464 from there on.
    size_t n =
        static_cast<size_t>(std::min<uint64_t>(data.size(), piece_start + kExtentPiece - offset));
    PutInPiece(p, piece_start, offset, data.first(n));
    offset += n;
    data = data.subspan(n);
  }
}

// Within a piece, ranges neither overlap nor touch, because a write that meets its neighbours is
// merged with them. Ranges in different pieces may touch and stay apart. The data must lie wholly
// within the piece, and held must stay equal to the sum of the range sizes.
void JournalPlatform::PutInPiece(Pending& p, uint64_t piece_start, uint64_t offset,
                                 std::span<const uint8_t> data) {
  uint64_t start = offset, end = offset + data.size();
  p.length = std::max(p.length, end);
  auto it = p.extents.upper_bound(start);
  if (it != p.extents.begin()) {
    auto before = std::prev(it);
    // A range that ends exactly at the start of the write counts as touching, so sequential writes
    // extend one range. One from an earlier piece is left alone even if it touches.
    if (before->first >= piece_start && before->first + before->second.size() >= start) it = before;
  }
  uint64_t piece_end = piece_start + kExtentPiece;
  // Nothing in this piece overlaps or touches the write, so it becomes a range of its own.
  if (it == p.extents.end() || it->first > end || it->first >= piece_end) {
    std::string bytes;
    // A large write is likely followed by more right behind it: the piece
    // gets its full size at once rather than growing by copies.
    if (data.size() >= 4096) bytes.reserve(static_cast<size_t>(piece_end - start));
    bytes.assign(reinterpret_cast<const char*>(data.data()), data.size());
    p.extents.emplace(start, std::move(bytes));
    p.held += data.size();
    return;
  }
  auto next = std::next(it);
  auto in_reach = [&](auto scan) {
    return scan != p.extents.end() && scan->first <= end && scan->first < piece_end;
  };
  if (it->first <= start && !in_reach(next)) {
    // The usual case: a write within or right behind one range.
    std::string& bytes = it->second;
    size_t at = static_cast<size_t>(start - it->first);
    if (at + data.size() > bytes.size()) {
      // Only growth is counted, before the resize changes the size. A write of 20 bytes at 150
      // behind a range at 100 of 50 bytes has at = 50 and adds 20; one wholly inside the range
      // adds nothing.
      p.held += at + data.size() - bytes.size();
      bytes.resize(at + data.size());
    }
    std::memcpy(bytes.data() + at, data.data(), data.size());
    return;
  }
  uint64_t merged_end = end;
  auto last = it;
  // The old sizes are taken off held one by one and the merged size is added once below. With
  // ranges 0 to 10 and 20 to 30, a write from 5 to 25 takes held from 20 to 0 and then to 30, as
  // the tail from 25 to 30 is kept.
  for (auto scan = it; in_reach(scan); ++scan) {
    merged_end = std::max<uint64_t>(merged_end, scan->first + scan->second.size());
    p.held -= scan->second.size();
    last = scan;
  }
  p.held += merged_end - std::min(start, it->first);
  // If the first range starts at or before the write, its key stays right and its buffer can grow
  // in place. Otherwise the start moves down, and a new buffer under the new key is needed.
  if (it->first <= start) {
    std::string& bytes = it->second;
    bytes.resize(static_cast<size_t>(merged_end - it->first));
    for (auto scan = std::next(it);; ++scan) {
      if (scan == std::next(last)) break;
      std::memcpy(bytes.data() + (scan->first - it->first), scan->second.data(),
                  scan->second.size());
    }
    // The new data goes in last, over the older ranges, so that it wins wherever they overlap.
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

int16_t JournalPlatform::CutExtents(Pending& p, uint64_t size) {
  if (p.spill) {
    auto it = p.covered.lower_bound(size);
    // Covered ranges starting at or past the cut go; the last one left may still reach over it and
    // is shortened to end there.
    p.covered.erase(it, p.covered.end());
    if (!p.covered.empty() && std::prev(p.covered.end())->second > size) {
      std::prev(p.covered.end())->second = size;
    }
    // Bytes it held past the cut must read as zeros if the file grows again.
    if (int16_t code = inner_.Truncate(p.spill->spill, size)) return code;
  }
  auto it = p.extents.lower_bound(size);
  p.extents.erase(it, p.extents.end());
  if (!p.extents.empty()) {
    auto last = std::prev(p.extents.end());
    if (last->first + last->second.size() > size) {
      last->second.resize(static_cast<size_t>(size - last->first));
    }
  }
  p.held = 0;
  for (const auto& [offset, bytes] : p.extents) p.held += bytes.size();
  // kept_base only ever shrinks here. If a host file of 100 bytes is cut to 40 and then grown to
  // 80, bytes 40 to 80 read as zeros, although the host still has its old ones.
  p.kept_base = std::min(p.kept_base, size);
  p.length = size;
  return kNoError;
}

int16_t JournalPlatform::ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                                size_t* got) {
  Handle* h = FindHandle(handle);
  if (h == nullptr) return inner_.ReadAt(handle, offset, buffer, got);
  *got = 0;
  if (h->content) return ReadBody(*h->content, offset, buffer, got);
  // The entry is looked up at each read, so a handle opened for reading also sees patches made
  // later through another handle. If the entry has since become another kind, the handle goes on
  // reading the host file it was opened on.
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
    Body& body = *h->content;
    // In append mode the caller's offset is ignored and the end is taken at each write, so several
    // appending handles do not overwrite one another.
    return WriteBody(body, h->mode == OpenMode::kAppend ? body.size() : offset, data);
  }
  Pending* p = Find(h->key);
  // The file was erased, replaced or renamed since the handle was opened, so there is no patched
  // entry left to take the write.
  if (p == nullptr || p->kind != Pending::kPatched) return kAccessDenied;
  return WritePatched(*p, h->mode == OpenMode::kAppend ? p->length : offset, data);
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
  if (h->content) return TruncateBody(*h->content, size);
  Pending* p = Find(h->key);
  if (p == nullptr || p->kind != Pending::kPatched) return kAccessDenied;
  if (size < p->length) return CutExtents(*p, size);
  // Growing stores no bytes: the reads fill the new part with zeros, as it lies past kept_base and
  // in no range.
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
  // The handle is forgotten before the work is done, so it is gone even if closing returns an
  // error.
  handles_.erase(it);
  // Writes through a host handle were held in the entry, not in the handle, so they stay pending
  // after it is closed.
  if (h.inner >= 0) return inner_.Close(h.inner);
  if (!h.replacing) return kNoError;
  if (depth_ == 0) {
    // The unit ended while this was written: it goes in place on its own.
    if (h.content->spill >= 0) return inner_.Close(std::exchange(h.content->spill, -1));
    HostHandle out = -1;
    if (int16_t code = inner_.Open(h.path, h.mode, &out)) return code;
    const std::string& bytes = h.content->bytes;
    int16_t code =
        inner_.WriteAt(out, 0, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (code != kNoError) {
      inner_.Abandon(out);
      return code;
    }
    return inner_.Close(out);
  }
  Pending* p = Find(h.key);
  // An earlier entry knows better than the host's answer at the open, so its word on whether the
  // file was there before the unit is carried over, as is its path.
  bool existed = p != nullptr ? p->existed : h.existed;
  Pending replaced;
  replaced.kind = Pending::kReplaced;
  replaced.replace_mode = h.mode;
  replaced.path = p != nullptr ? p->path : h.path;
  replaced.existed = existed;
  replaced.content = std::move(h.content);
  // This is the moment the replacement becomes visible to the unit. It takes the place of the
  // earlier entry, so patches held for the old contents are dropped with it.
  Add(h.key, std::move(replaced));
  return kNoError;
}

int16_t JournalPlatform::CloseUnsynced(HostHandle handle) {
  if (handles_.count(handle) != 0) return Close(handle);
  return inner_.CloseUnsynced(handle);
}

void JournalPlatform::Abandon(HostHandle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) {
    inner_.Abandon(handle);
    return;
  }
  HostHandle inner = it->second.inner;
  // A replacement abandoned here never reached pending_, so the unit goes on seeing the file as it
  // was before.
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
    // A file made by CreateExclusive stays on the host until EndUnit, so other programs find it in
    // place for as long as the unit runs.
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
  // The target cannot exist now, but an erased entry may show that it did before the unit: after
  // erasing B and renaming A to B, this is true for B.
  bool target_existed = target != nullptr && target->existed;
  if (source != nullptr && source->kind == Pending::kReplaced) {
    // A spilled replacement is bound to its old name: it comes back first.
    if (int16_t code = UnspillBody(*source->content)) return code;
    source->content->path = to_path;
    Pending moved;
    moved.kind = Pending::kReplaced;
    moved.replace_mode = source->replace_mode;
    moved.path = to_path;
    moved.existed = target_existed;
    moved.content = source->content;
    moved.time = source->time;
    // Read before the entries change, since the second Add or the Forget below replaces or removes
    // the source entry.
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
  // Two entries describe one move: the new name reads from the old path, and the old name is
  // hidden as erased. The moved_away flag tells it from a plain erase.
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
    // The host's entry for a name the unit has touched is always removed first, then added again
    // below with the unit's size and time, so no name is listed twice. Added names therefore come
    // after the untouched ones.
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
  // The host's code no longer fits once the list has changed. Files made by the unit turn an empty
  // search into a success, and erasing the only match turns a success into kNoMoreFiles.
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
  // Opening a file for writing already makes an entry, so the entry alone proves no change.
  // Without held ranges, a spill or a new length, the host's time still holds.
  bool changed = p->kind == Pending::kReplaced || !p->extents.empty() || p->spill ||
                 p->length != p->base_length;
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
    // The old time itself is not used; the call finds out whether the file is there and gives back
    // the host's error if not.
    if (int16_t code = inner_.GetFileTime(absolute, &old)) return code;
    HostHandle probe = -1;
    // The new entry needs the file's size for its lengths, so the file is opened briefly just to
    // measure it.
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
