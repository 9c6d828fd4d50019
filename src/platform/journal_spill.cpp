// Large files of a unit on the drive instead of in memory: a replacement
// past the spill threshold is written into the host's own replacement file,
// and a large file rewritten over half its length is built whole in one,
// which the commit then fills in and puts in place. Either is named to the
// journal first (as a directory to sweep), so that a run stopped before the
// commit leaves no replacement file behind.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/journal.h"

namespace quorvane {

namespace {

std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Adds [start, end) to a set of ranges that never overlap or touch.
void Cover(std::map<uint64_t, uint64_t>& covered, uint64_t start, uint64_t end) {
  if (start >= end) return;
  auto it = covered.upper_bound(start);
  if (it != covered.begin() && std::prev(it)->second >= start) --it;
  while (it != covered.end() && it->first <= end) {
    start = std::min(start, it->first);
    end = std::max(end, it->second);
    it = covered.erase(it);
  }
  covered.emplace(start, end);
}

// Writes at least this large (or the spill threshold, when smaller) go to a
// spilled file; smaller ones, a field here and there, stay in memory over
// it, as they would cost a write each.
constexpr uint64_t kSpillWriteAt = 4096;

// Takes [start, end) out of the ranges held in memory.
void DropExtents(std::map<uint64_t, std::string>& extents, uint64_t* held, uint64_t start,
                 uint64_t end) {
  auto it = extents.upper_bound(start);
  if (it != extents.begin() && std::prev(it)->first + std::prev(it)->second.size() > start) --it;
  while (it != extents.end() && it->first < end) {
    uint64_t first = it->first, last = first + it->second.size();
    std::string bytes = std::move(it->second);
    it = extents.erase(it);
    *held -= bytes.size();
    if (first < start) {
      extents.emplace(first, bytes.substr(0, static_cast<size_t>(start - first)));
      *held += start - first;
    }
    if (last > end) {
      extents.emplace(end, bytes.substr(static_cast<size_t>(end - first)));
      *held += last - end;
    }
    it = extents.upper_bound(first);  // the next one after it, past a head kept
  }
}

}  // namespace

int16_t JournalPlatform::NoteSpill(const std::string& path) {
  std::string dir = JournalDirOf(path);
  if (std::find(sweep_dirs_.begin(), sweep_dirs_.end(), dir) != sweep_dirs_.end()) {
    return kNoError;
  }
  sweep_dirs_.push_back(dir);
  return WriteJournal(JournalRecord{false, unit_name_, SweepSteps()});
}

std::vector<UndoStep> JournalPlatform::SweepSteps() const {
  std::vector<UndoStep> steps;
  for (const std::string& dir : sweep_dirs_) {
    steps.push_back(UndoStep{UndoStep::kSweep, dir, {}, 0, 0, {}});
  }
  return steps;
}

// ---- replacements ----

int16_t JournalPlatform::ReadBody(const Body& body, uint64_t offset, std::span<uint8_t> buffer,
                                  size_t* got) {
  *got = 0;
  if (body.spill >= 0) {
    if (offset >= body.spill_size) return kNoError;
    size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), body.spill_size - offset));
    return inner_.ReadAt(body.spill, offset, buffer.first(n), got);
  }
  if (offset < body.bytes.size()) {
    *got = static_cast<size_t>(std::min<uint64_t>(buffer.size(), body.bytes.size() - offset));
    std::memcpy(buffer.data(), body.bytes.data() + offset, *got);
  }
  return kNoError;
}

int16_t JournalPlatform::WriteBody(Body& body, uint64_t offset, std::span<const uint8_t> data) {
  if (body.spill >= 0) {
    if (int16_t code = inner_.WriteAt(body.spill, offset, data)) return code;
    body.spill_size = std::max<uint64_t>(body.spill_size, offset + data.size());
    return kNoError;
  }
  std::string& bytes = body.bytes;
  if (offset + data.size() > bytes.size()) bytes.resize(static_cast<size_t>(offset + data.size()));
  if (!data.empty()) std::memcpy(bytes.data() + offset, data.data(), data.size());
  if (depth_ > 0 && bytes.size() > spill_at_) return SpillBody(body);
  return kNoError;
}

int16_t JournalPlatform::TruncateBody(Body& body, uint64_t size) {
  if (body.spill < 0) {
    body.bytes.resize(static_cast<size_t>(size), '\0');
    return kNoError;
  }
  if (int16_t code = inner_.Truncate(body.spill, size)) return code;
  body.spill_size = size;
  return kNoError;
}

int16_t JournalPlatform::SpillBody(Body& body) {
  if (int16_t code = NoteSpill(body.path)) return code;
  HostHandle spill = -1;
  if (int16_t code = inner_.Open(body.path, body.mode, &spill)) return code;
  if (int16_t code = inner_.WriteAt(spill, 0, BytesOf(body.bytes))) {
    inner_.Abandon(spill);
    return code;
  }
  body.spill = spill;
  body.spill_size = body.bytes.size();
  std::string().swap(body.bytes);
  return kNoError;
}

int16_t JournalPlatform::UnspillBody(Body& body) {
  if (body.spill < 0) return kNoError;
  std::string bytes(static_cast<size_t>(body.spill_size), '\0');
  size_t got = 0;
  if (int16_t code = inner_.ReadAt(
          body.spill, 0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}, &got)) {
    return code;
  }
  inner_.Abandon(body.spill);
  body.spill = -1;
  body.bytes = std::move(bytes);
  return kNoError;
}

// ---- files rewritten over most of their length ----

int16_t JournalPlatform::WritePatched(Pending& p, uint64_t offset, std::span<const uint8_t> data) {
  if (p.spill && data.size() >= std::min(kSpillWriteAt, spill_at_)) {
    if (int16_t code = inner_.WriteAt(p.spill->spill, offset, data)) return code;
    DropExtents(p.extents, &p.held, offset, offset + data.size());
    Cover(p.covered, offset, offset + data.size());
    p.length = std::max<uint64_t>(p.length, offset + data.size());
    return kNoError;
  }
  PutExtent(p, offset, data);
  if (p.spill) return kNoError;
  if (depth_ > 0 && PastSpillPoint(p, p.held)) return SpillPatched(p);
  return kNoError;
}

int16_t JournalPlatform::ExpectRewrite(HostHandle handle, uint64_t offset) {
  const Handle* h = FindHandle(handle);
  if (depth_ == 0 || h == nullptr || h->content || h->mode == OpenMode::kRead) return kNoError;
  Pending* p = Find(h->key);
  if (p == nullptr || p->kind != Pending::kPatched || p->spill) return kNoError;
  if (!PastSpillPoint(*p, p->base_length - std::min(offset, p->base_length))) return kNoError;
  return SpillPatched(*p);
}

int16_t JournalPlatform::SpillPatched(Pending& p) {
  if (int16_t code = NoteSpill(p.path)) return code;
  auto body = std::make_shared<Body>(&inner_, p.path, OpenMode::kReplace);
  if (int16_t code = inner_.Open(p.path, OpenMode::kReplace, &body->spill)) {
    body->spill = -1;
    return code;
  }
  for (auto it = p.extents.begin(); it != p.extents.end();) {
    if (it->second.size() < std::min(kSpillWriteAt, spill_at_)) {
      ++it;
      continue;
    }
    if (int16_t code = inner_.WriteAt(body->spill, it->first, BytesOf(it->second))) return code;
    Cover(p.covered, it->first, it->first + it->second.size());
    p.held -= it->second.size();
    it = p.extents.erase(it);
  }
  p.spill = std::move(body);
  return kNoError;
}

int16_t JournalPlatform::ReadSpilled(const Pending& p, HostHandle inner, uint64_t offset,
                                     std::span<uint8_t> buffer, size_t* got) {
  *got = 0;
  if (offset >= p.length) return kNoError;
  size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), p.length - offset));
  uint64_t stop = offset + n, at = offset;
  auto it = p.covered.upper_bound(offset);
  if (it != p.covered.begin() && std::prev(it)->second > offset) --it;
  while (at < stop) {
    bool in_spill = it != p.covered.end() && it->first <= at;
    uint64_t end = in_spill ? std::min(stop, it->second)
                            : (it == p.covered.end() ? stop : std::min(stop, it->first));
    uint8_t* into = buffer.data() + (at - offset);
    size_t want = static_cast<size_t>(end - at), host_got = 0;
    if (in_spill) {
      if (int16_t code = inner_.ReadAt(p.spill->spill, at, {into, want}, &host_got)) return code;
      ++it;
    } else if (at < p.kept_base) {
      size_t from_host = static_cast<size_t>(std::min<uint64_t>(want, p.kept_base - at));
      if (int16_t code = inner_.ReadAt(inner, at, {into, from_host}, &host_got)) return code;
    }
    std::memset(into + host_got, 0, want - host_got);
    at = end;
  }
  // The small changes held in memory lie over both.
  CopyExtents(p, offset, buffer.first(n));
  *got = n;
  return kNoError;
}

// The old bytes the unit left as they were, and its small changes held in
// memory, go into the new file too: each piece not wholly written into it
// already is put together and written whole.
int16_t JournalPlatform::FillSpilled(Pending& p) {
  HostHandle old_file = -1;
  if (int16_t code = inner_.Open(p.path, OpenMode::kRead, &old_file)) return code;
  std::vector<uint8_t> piece(1 << 20);
  int16_t code = kNoError;
  for (uint64_t at = 0; code == kNoError && at < p.length; at += piece.size()) {
    uint64_t end = std::min<uint64_t>(at + piece.size(), p.length);
    auto covering = p.covered.upper_bound(at);
    bool written = covering != p.covered.begin() && std::prev(covering)->second >= end;
    auto extent = p.extents.upper_bound(at);
    if (extent != p.extents.begin() &&
        std::prev(extent)->first + std::prev(extent)->second.size() > at) {
      --extent;
    }
    bool held = extent != p.extents.end() && extent->first < end;
    if (written && !held) continue;
    size_t got = 0;
    std::span<uint8_t> bytes(piece.data(), static_cast<size_t>(end - at));
    code = ReadSpilled(p, old_file, at, bytes, &got);
    if (code == kNoError) code = inner_.WriteAt(p.spill->spill, at, bytes.first(got));
  }
  inner_.Close(old_file);
  if (code == kNoError) code = inner_.Truncate(p.spill->spill, p.length);
  return code;
}

}  // namespace quorvane
