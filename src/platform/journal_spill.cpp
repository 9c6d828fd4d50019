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

void JournalPlatform::Sweep(const std::string& dir) {
  std::string pattern = dir.ends_with('\\') ? dir + "*.*" : dir + "\\*.*";
  std::vector<DirEntry> entries;
  if (inner_.FindFiles(pattern, kAttrHidden, &entries) != kNoError) return;
  for (const DirEntry& entry : entries) {
    if ((entry.attributes & kAttrDirectory) != 0 || !entry.name.starts_with(kReplacementPrefix)) {
      continue;
    }
    inner_.Erase(pattern.substr(0, pattern.size() - 3) + entry.name);
  }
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
  if (p.spill) {
    if (int16_t code = inner_.WriteAt(p.spill->spill, offset, data)) return code;
    Cover(p.covered, offset, offset + data.size());
    p.length = std::max<uint64_t>(p.length, offset + data.size());
    return kNoError;
  }
  PutExtent(p, offset, data);
  if (depth_ > 0 && p.held > std::max(spill_at_, p.base_length / 2)) return SpillPatched(p);
  return kNoError;
}

int16_t JournalPlatform::SpillPatched(Pending& p) {
  if (int16_t code = NoteSpill(p.path)) return code;
  auto body = std::make_shared<Body>(&inner_, p.path, OpenMode::kReplace);
  if (int16_t code = inner_.Open(p.path, OpenMode::kReplace, &body->spill)) {
    body->spill = -1;
    return code;
  }
  for (const auto& [offset, bytes] : p.extents) {
    if (int16_t code = inner_.WriteAt(body->spill, offset, BytesOf(bytes))) return code;
    Cover(p.covered, offset, offset + bytes.size());
  }
  p.extents.clear();
  p.held = 0;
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
  *got = n;
  return kNoError;
}

// The old bytes the unit left as they were go into the new file too.
int16_t JournalPlatform::FillSpilled(Pending& p) {
  HostHandle old_file = -1;
  if (int16_t code = inner_.Open(p.path, OpenMode::kRead, &old_file)) return code;
  std::vector<uint8_t> piece(1 << 20);
  uint64_t at = 0, end = std::min(p.kept_base, p.length);
  int16_t code = kNoError;
  auto it = p.covered.begin();
  while (code == kNoError && at < end) {
    while (it != p.covered.end() && it->second <= at) ++it;
    if (it != p.covered.end() && it->first <= at) {
      at = it->second;
      continue;
    }
    uint64_t gap_end = it == p.covered.end() ? end : std::min(end, it->first);
    size_t n = static_cast<size_t>(std::min<uint64_t>(gap_end - at, piece.size()));
    size_t got = 0;
    code = inner_.ReadAt(old_file, at, std::span(piece.data(), n), &got);
    if (code == kNoError) code = inner_.WriteAt(p.spill->spill, at, std::span(piece.data(), got));
    if (code == kNoError && got < n) break;  // the old file was shorter: the rest reads as zeros
    at += n;
  }
  inner_.Close(old_file);
  if (code == kNoError) code = inner_.Truncate(p.spill->spill, p.length);
  return code;
}

}  // namespace quorvane
