// Putting a unit in place behind its journal, undoing it, and the journal's
// file format (described in the README).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/journal.h"

namespace quorvane {

namespace {

constexpr std::string_view kMagic = "QVJ3";
// The format before created files carried their check: still read, so that a
// journal left by the older program is undone as it would have undone it.
constexpr std::string_view kMagicUnchecked = "QVJ2";
// The byte after the magic says U or C; the checksum leaves it out, so that
// marking a journal committed is one byte written in place.
constexpr size_t kStateOffset = 4;
constexpr std::string_view kEndMark = "END!";
// Changed ranges closer than this are read for the journal in one piece.
constexpr uint64_t kJoinGap = 16 * 1024;
// ... up to this much in one read, into a buffer used for every read.
constexpr uint64_t kJoinLimit = 1024 * 1024;
// Unchanged bytes between two changed ones that end a kept piece.
constexpr uint64_t kSameRun = 16;
// From this size on, a file changed over half its length or more is replaced whole.
constexpr uint64_t kWholeFileAt = 256 * 1024;
// From this many files on, a unit's files are synced by their file systems.
constexpr size_t kGroupedFrom = 8;
// New files up to this size take their names only once the unit can no
// longer be undone, and the journal holds their bytes until then.
constexpr uint64_t kMadeAfterMost = 64 * 1024;
// Of them, this many are written before that point, each holding a handle.
constexpr size_t kMostUnnamed = 256;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Opens a new file at path (refused where one stands) and writes bytes into
// it, still without its name; on failure nothing of it is left.
int16_t WriteNewFile(Platform& host, const std::string& path, OpenMode mode, std::string_view bytes,
                     HostHandle* file) {
  int16_t code = host.OpenNew(path, mode, file);
  if (code == kNoError) code = host.WriteAt(*file, 0, Bytes(bytes));
  if (code != kNoError && *file >= 0) {
    host.Abandon(*file);
    *file = -1;
  }
  return code;
}

// "C:\\NET\\1.MSG" -> "C:\\NET"; "C:\\X" -> "C:\\".
std::string DirOf(const std::string& path) { return JournalDirOf(path); }

// Adds the directory of path to dirs, once.
void AddDirOf(std::vector<std::string>* dirs, const std::string& path) {
  std::string dir = DirOf(path);
  if (std::find(dirs->begin(), dirs->end(), dir) == dirs->end()) dirs->push_back(std::move(dir));
}

constexpr uint64_t kFnvBasis = 14695981039346656037u;

// FNV-1a over 64-bit little-endian words, the last few bytes one by one.
uint64_t Fnv1a(std::string_view bytes, uint64_t hash = kFnvBasis) {
  auto mix = [&](uint64_t word) { hash = (hash ^ word) * 1099511628211u; };
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    mix(value);
  }
  for (; at < bytes.size(); ++at) mix(static_cast<uint8_t>(bytes[at]));
  return hash;
}

// The journal's checksum: Fnv1a with the state byte taken as 0.
uint64_t Checksum(std::string_view bytes) {
  std::string first(bytes.substr(0, 8));
  if (first.size() > kStateOffset) first[kStateOffset] = 0;
  return Fnv1a(bytes.substr(first.size()), Fnv1a(first));
}

// How many bytes from the start the two agree on; 64, then eight at a time.
uint64_t SameBytes(const char* a, const char* b, uint64_t size) {
  uint64_t at = 0;
  while (at + 64 <= size && std::memcmp(a + at, b + at, 64) == 0) at += 64;
  for (; at + 8 <= size; at += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    if (x != y) break;
  }
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

void PutU8(std::string* out, uint8_t v) { out->push_back(static_cast<char>(v)); }
void PutU32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string* out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutText(std::string* out, std::string_view text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out->append(text);
}

struct Reader {
  std::string_view bytes;
  size_t at = 0;
  bool ok = true;
  uint64_t Number(int width) {
    if (!ok || bytes.size() - at < static_cast<size_t>(width)) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= uint64_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    at += static_cast<size_t>(width);
    return v;
  }
  std::string Text() {
    uint64_t size = Number(4);
    if (!ok || bytes.size() - at < size) {
      ok = false;
      return {};
    }
    std::string text(bytes.substr(at, static_cast<size_t>(size)));
    at += static_cast<size_t>(size);
    return text;
  }
};

}  // namespace

std::string JournalDirOf(const std::string& path) {
  size_t pos = path.rfind('\\');
  if (pos == std::string::npos) return path;
  return path.substr(0, pos <= 2 ? pos + 1 : pos);
}

uint64_t PlacedCheck(uint64_t length, std::string_view head, std::string_view tail) {
  std::string size;
  PutU64(&size, length);
  return Fnv1a(tail, Fnv1a(head, Fnv1a(size)));
}

std::string EncodeJournal(const JournalRecord& record) {
  size_t size = 64 + record.unit.size();
  for (const UndoStep& step : record.steps) {
    size += 64 + step.path.size() + step.other.size();
    for (const auto& range : step.old_bytes) size += 12 + range.second.size();
  }
  std::string out;
  out.reserve(size);
  out.append(kMagic);
  PutU8(&out, record.committed ? 'C' : 'U');
  PutText(&out, record.unit);
  PutU32(&out, static_cast<uint32_t>(record.steps.size()));
  for (const UndoStep& step : record.steps) {
    PutU8(&out, step.kind);
    PutText(&out, step.path);
    PutText(&out, step.other);
    PutU64(&out, step.old_length);
    PutU32(&out, step.old_time);
    if (step.kind == UndoStep::kCreated) {
      PutU64(&out, step.placed_length);
      PutU64(&out, step.placed_check);
    }
    PutU32(&out, static_cast<uint32_t>(step.old_bytes.size()));
    for (const auto& [offset, bytes] : step.old_bytes) {
      PutU64(&out, offset);
      PutText(&out, bytes);
    }
  }
  out.append(kEndMark);
  PutU64(&out, Checksum(out));
  return out;
}

bool DecodeJournal(std::string_view bytes, JournalRecord* record) {
  size_t length = 0;
  return DecodeJournalRecord(bytes, record, &length) && length == bytes.size();
}

bool DecodeJournalRecord(std::string_view bytes, JournalRecord* record, size_t* length) {
  *record = JournalRecord{};
  *length = 0;
  if (bytes.size() < kMagic.size() + 1 + kEndMark.size() + 8) return false;
  const bool checked = bytes.starts_with(kMagic);
  if (!checked && !bytes.starts_with(kMagicUnchecked)) return false;
  Reader in{bytes, kMagic.size()};
  uint64_t state = in.Number(1);
  if (state != 'C' && state != 'U') return false;
  record->committed = state == 'C';
  record->unit = in.Text();
  uint64_t count = in.Number(4);
  for (uint64_t i = 0; in.ok && i < count; ++i) {
    UndoStep step;
    step.kind = static_cast<UndoStep::Kind>(in.Number(1));
    step.path = in.Text();
    step.other = in.Text();
    step.old_length = in.Number(8);
    step.old_time = static_cast<uint32_t>(in.Number(4));
    if (checked && step.kind == UndoStep::kCreated) {
      step.has_check = true;
      step.placed_length = in.Number(8);
      step.placed_check = in.Number(8);
    }
    uint64_t ranges = in.Number(4);
    for (uint64_t r = 0; in.ok && r < ranges; ++r) {
      uint64_t offset = in.Number(8);
      step.old_bytes.emplace_back(offset, in.Text());
    }
    record->steps.push_back(std::move(step));
  }
  if (!in.ok || bytes.substr(in.at, kEndMark.size()) != kEndMark) return false;
  const size_t body = in.at + kEndMark.size();
  Reader sum{bytes, body};
  if (sum.Number(8) != Checksum(bytes.substr(0, body)) || !sum.ok) return false;
  *length = sum.at;
  return true;
}

// The journal file is made once per run and left empty between units, so
// that its name is synced once; FinishUnits erases it. It is written in
// place: a crash while it is written leaves a journal that does not decode,
// and as no file changes before it is synced, such a journal undoes nothing.
int16_t JournalPlatform::WriteJournal(const JournalRecord& record) {
  if (journal_stuck_) return kAccessDenied;  // it still holds an undo that failed
  std::string bytes = EncodeJournal(record);
  OpenMode mode = journal_made_ ? OpenMode::kReadWrite : OpenMode::kScratch;
  if (journal_file_ < 0) {
    if (int16_t code = inner_.Open(journal_path_, mode, &journal_file_)) {
      journal_file_ = -1;
      return code;
    }
  }
  if (!journal_made_) {
    journal_made_ = true;
    if (int16_t code = inner_.SyncDir(DirOf(journal_path_))) return code;
  }
  if (int16_t code = inner_.WriteAt(journal_file_, 0, Bytes(bytes))) return code;
  return inner_.Sync(journal_file_);
}

int16_t JournalPlatform::MarkJournalCommitted() {
  if (int16_t code = inner_.WriteAt(journal_file_, kStateOffset, Bytes("C"))) return code;
  return inner_.Sync(journal_file_);
}

// After the record WriteJournal wrote: a crash while this one is written
// leaves the first whole, and the unit is undone by it.
int16_t JournalPlatform::AppendJournal(const JournalRecord& record) {
  uint64_t at = 0;
  if (int16_t code = inner_.FileSize(journal_file_, &at)) return code;
  if (int16_t code = inner_.WriteAt(journal_file_, at, Bytes(EncodeJournal(record)))) return code;
  return inner_.Sync(journal_file_);
}

bool JournalPlatform::MadeAfter(const Pending& p) {
  return p.kind == Pending::kReplaced && !p.existed && p.content->spill < 0 &&
         p.content->size() <= kMadeAfterMost && !p.time && p.replace_mode == OpenMode::kReplace;
}

// Empty again before the next unit changes files that this one would undo.
void JournalPlatform::ClearJournal() {
  if (journal_file_ < 0) return;
  if (inner_.Truncate(journal_file_, 0) != kNoError || inner_.Sync(journal_file_) != kNoError) {
    journal_stuck_ = true;
  }
  inner_.Close(journal_file_);
  journal_file_ = -1;
}

// After a failed commit: the journal is cleared when the undoing worked, and
// otherwise kept for the next run, refusing further units.
void JournalPlatform::UndoFailedCommit(const JournalRecord& record) {
  std::string ignored;
  if (Undo(record.steps, &ignored) == kNoError) {
    ClearJournal();
    return;
  }
  journal_stuck_ = true;
  if (journal_file_ >= 0) inner_.Close(journal_file_);
  journal_file_ = -1;
}

void JournalPlatform::FinishUnits() {
  if (journal_made_ && !journal_stuck_ && journal_file_ < 0) inner_.Erase(journal_path_);
  journal_made_ = false;
}

int16_t JournalPlatform::SyncFileSystems(std::string* failed_path) {
  std::vector<std::string> dirs;
  for (const std::string& key : order_) {
    const Pending& p = pending_.at(key);
    AddDirOf(&dirs, p.path);
    if (p.kind == Pending::kMoved) AddDirOf(&dirs, p.moved_from);
  }
  for (const std::string& dir : dirs) {
    if (int16_t code = inner_.SyncFileSystem(dir)) {
      *failed_path = dir;
      return code;
    }
  }
  return kNoError;
}

int16_t JournalPlatform::SyncDirs(const JournalRecord& record) {
  std::vector<std::string> dirs;
  for (const UndoStep& step : record.steps) {
    if (step.kind == UndoStep::kPatch || step.kind == UndoStep::kTime ||
        step.kind == UndoStep::kSweep) {
      continue;
    }
    for (const std::string* path : {&step.path, &step.other}) {
      if (!path->empty()) AddDirOf(&dirs, *path);
    }
  }
  for (const std::string& dir : dirs) {
    if (int16_t code = inner_.SyncDir(dir)) return code;
  }
  return kNoError;
}

// The path with the file's name as the host spells it (AREAS.BBS, where the
// case setting would make a new one areas.bbs), for putting it back.
std::string JournalPlatform::HostSpelling(const std::string& path) {
  std::vector<DirEntry> found;
  if (inner_.FindFiles(path, kAttrAnyFile, &found) != kNoError || found.empty()) return path;
  return path.substr(0, path.rfind('\\') + 1) + found[0].name;
}

std::string JournalPlatform::BackupName(const std::string& absolute) {
  std::string dir = absolute.substr(0, absolute.rfind('\\'));
  for (;;) {
    char name[16];
    std::snprintf(name, sizeof name, "QV%06d.BAK", ++backups_made_ % 1000000);
    std::string candidate = dir + "\\" + name;
    if (pending_.count(KeyOf(candidate)) == 0 && !InnerExists(candidate)) return candidate;
  }
}

int16_t JournalPlatform::Apply(Pending& p, const JournalRecord& record, bool grouped,
                               std::string* failed_path) {
  *failed_path = p.path;
  if (p.kind == Pending::kErased && p.moved_away) return kNoError;  // its move does it
  std::string backup;
  if (p.existed && (p.kind != Pending::kPatched || p.whole)) {
    for (const UndoStep& step : record.steps) {
      if (step.kind == UndoStep::kBackup && KeyOf(step.path) == KeyOf(p.path)) backup = step.other;
    }
  }
  // A replacement is opened while the old file still stands, so that it
  // takes the old one's mode and owner; the old one goes aside just before
  // the new one takes its name.
  // A spilled one was opened so when it was spilled, and is written already.
  HostHandle replacement = -1;
  // A name that was free when the unit took it and is not now is another
  // program's file (a tosser's netmail of the same number): it stays, and
  // the unit fails. From the replacement's opening on, the host sees to it.
  if (p.kind == Pending::kReplaced && p.content->spill >= 0) {
    if (!p.existed && InnerExists(p.path)) return kAccessDenied;
    replacement = std::exchange(p.content->spill, -1);
  } else if (p.kind == Pending::kReplaced) {
    if (int16_t code = p.existed ? inner_.Open(p.path, p.replace_mode, &replacement)
                                 : inner_.OpenNew(p.path, p.replace_mode, &replacement)) {
      return code;
    }
    if (int16_t code = inner_.WriteAt(replacement, 0, Bytes(p.content->bytes))) {
      inner_.Abandon(replacement);
      return code;
    }
  }
  if (p.spill) {
    int16_t code = FillSpilled(p);
    replacement = std::exchange(p.spill->spill, -1);
    if (code != kNoError) {
      inner_.Abandon(replacement);
      return code;
    }
  } else if (p.whole) {
    // The old bytes and the unit's, read through in pieces into the new file.
    HostHandle old_file = -1;
    if (int16_t code = inner_.Open(p.path, OpenMode::kRead, &old_file)) return code;
    int16_t code = inner_.Open(p.path, OpenMode::kReplace, &replacement);
    std::vector<uint8_t> piece(1 << 20);
    for (uint64_t at = 0; code == kNoError && at < p.length; at += piece.size()) {
      size_t got = 0;
      code = ReadOverlay(p, old_file, at, piece, &got);
      if (code == kNoError) code = inner_.WriteAt(replacement, at, std::span(piece.data(), got));
    }
    inner_.Close(old_file);
    if (code != kNoError) {
      if (replacement >= 0) inner_.Abandon(replacement);
      return code;
    }
  }
  if (!backup.empty()) {
    if (int16_t code = inner_.Rename(p.path, backup)) {
      if (replacement >= 0) inner_.Abandon(replacement);
      return code;
    }
  }
  if (replacement >= 0) {
    int16_t closed = grouped ? inner_.CloseUnsynced(replacement) : inner_.Close(replacement);
    if (closed != kNoError) return closed;
  }
  if (p.kind == Pending::kPatched && !p.whole &&
      (!p.extents.empty() || p.length != p.base_length || p.kept_base != p.base_length)) {
    HostHandle file = -1;
    if (int16_t code = inner_.Open(p.path, OpenMode::kReadWrite, &file)) return code;
    int16_t code = kNoError;
    if (p.kept_base < p.base_length) code = inner_.Truncate(file, p.kept_base);
    for (const auto& [offset, bytes] : p.extents) {
      if (code == kNoError) code = inner_.WriteAt(file, offset, Bytes(bytes));
    }
    if (code == kNoError && p.length != p.kept_base) code = inner_.Truncate(file, p.length);
    if (code == kNoError && !grouped) code = inner_.Sync(file);
    if (code != kNoError) {
      inner_.Abandon(file);
      return code;
    }
    if (int16_t closed = inner_.Close(file)) return closed;
  }
  if (p.kind == Pending::kMoved) {
    if (int16_t code = inner_.Rename(p.moved_from, p.path)) return code;
  }
  if (p.time && p.kind != Pending::kErased) {
    if (int16_t code = inner_.SetFileTime(p.path, *p.time)) return code;
  }
  return kNoError;
}

// The old files kept until the commit go. One that cannot be erased goes
// back to its name when nothing new took it, as a failed erase leaves a file.
// Their directories are synced, or a power cut before the next sync of them
// would bring the backups back once the journal no longer names them.
void JournalPlatform::DropBackups(const JournalRecord& record) {
  std::vector<std::string> dirs;
  for (const UndoStep& step : record.steps) {
    if (step.kind != UndoStep::kBackup || !InnerExists(step.other)) continue;
    if (inner_.Erase(step.other) != kNoError && !InnerExists(step.path)) {
      inner_.RenameAsNamed(step.other, step.path);
    }
    AddDirOf(&dirs, step.other);
  }
  for (const std::string& dir : dirs) inner_.SyncDir(dir);
}

bool JournalPlatform::CommitUnit(std::string* failed_path, int16_t* code) {
  *code = kNoError;
  failed_path->clear();
  if (depth_ == 0) return true;
  if (--depth_ > 0) return true;
  if (pending_.empty()) {
    EndUnit();
    return true;
  }
  // A file changed over most of its length goes in whole, beside the old
  // one: that writes it once, where keeping its old bytes would write twice.
  for (const std::string& key : order_) {
    Pending& p = pending_.at(key);
    p.made_after = MadeAfter(p);
    if (p.kind == Pending::kPatched && p.spill) p.whole = true;
    if (p.kind != Pending::kPatched || p.base_length < kWholeFileAt) continue;
    uint64_t changed = p.base_length - std::min(p.kept_base, p.base_length);
    for (const auto& [offset, bytes] : p.extents) changed += bytes.size();
    if (changed * 2 < p.base_length) continue;
    p.whole = true;
  }
  // What undoing needs, gathered before anything changes. The directories
  // where the host writes replacements are swept last, so that a commit cut
  // short leaves none of its replacement files behind.
  for (const std::string& key : order_) {
    const Pending& p = pending_.at(key);
    if (p.kind == Pending::kReplaced || p.whole) AddDirOf(&sweep_dirs_, p.path);
  }
  JournalRecord record{false, unit_name_, SweepSteps()};
  bool backups = false;
  std::vector<uint8_t> read_buffer;
  for (const std::string& key : order_) {
    const Pending& p = pending_.at(key);
    if (p.kind == Pending::kErased && p.moved_away) continue;
    if (p.existed && (p.kind != Pending::kPatched || p.whole)) {
      record.steps.push_back(
          UndoStep{UndoStep::kBackup, HostSpelling(p.path), BackupName(p.path), 0, 0, {}});
      backups = true;
    }
    if (p.kind == Pending::kPatched && !p.whole) {
      UndoStep patch{UndoStep::kPatch, p.path, {}, p.base_length, 0, {}};
      // The old bytes of each changed range, read in spans that take in
      // small gaps, so a scattered change costs a few large reads.
      std::vector<std::pair<uint64_t, uint64_t>> ranges;
      for (const auto& [offset, bytes] : p.extents)
        ranges.emplace_back(offset, offset + bytes.size());
      ranges.emplace_back(std::min(p.kept_base, p.length), p.base_length);
      std::sort(ranges.begin(), ranges.end());
      HostHandle file = -1;
      int16_t failed = inner_.Open(p.path, OpenMode::kRead, &file);
      for (size_t i = 0; failed == kNoError && i < ranges.size();) {
        uint64_t start = ranges[i].first, end = std::min(ranges[i].second, p.base_length);
        size_t j = i + 1;
        while (j < ranges.size() && ranges[j].first <= end + kJoinGap &&
               std::min(ranges[j].second, p.base_length) <= start + kJoinLimit) {
          end = std::max(end, std::min(ranges[j].second, p.base_length));
          ++j;
        }
        if (start < end) {
          size_t need = static_cast<size_t>(end - start);
          if (read_buffer.size() < need) read_buffer.resize(need);
          size_t got = 0;
          failed = inner_.ReadAt(file, start, std::span(read_buffer.data(), need), &got);
          std::string_view span(reinterpret_cast<const char*>(read_buffer.data()), got);
          for (size_t r = i; r < j; ++r) {
            uint64_t from = ranges[r].first, to = std::min(ranges[r].second, p.base_length);
            if (from >= to || from - start >= span.size()) continue;
            to = std::min<uint64_t>(to, start + span.size());
            auto extent = p.extents.find(from);
            if (extent == p.extents.end() ||
                extent->first + extent->second.size() != ranges[r].second) {
              patch.old_bytes.emplace_back(from, span.substr(static_cast<size_t>(from - start),
                                                             static_cast<size_t>(to - from)));
              continue;
            }
            // Of a rewritten range only the bytes that change need keeping:
            // a cleanup rewrites whole headers to flip one bit in each.
            const std::string& now = extent->second;
            uint64_t at = from;
            while (at < to) {
              at += SameBytes(span.data() + (at - start), now.data() + (at - from), to - at);
              if (at == to) break;
              uint64_t run_end = at, same = 0;
              while (run_end < to && same < kSameRun) {
                same = span[run_end - start] == now[run_end - from] ? same + 1 : 0;
                ++run_end;
              }
              uint64_t keep_end = run_end - same;
              patch.old_bytes.emplace_back(at, span.substr(static_cast<size_t>(at - start),
                                                           static_cast<size_t>(keep_end - at)));
              at = run_end;
            }
          }
        }
        i = j;
      }
      if (file >= 0) inner_.Close(file);
      if (failed != kNoError) {
        *failed_path = p.path;
        *code = failed;
        EndUnit();
        return false;
      }
      record.steps.push_back(std::move(patch));
    }
    if (p.made_after) continue;  // nothing to undo: it is made only past the commit point
    if (p.kind == Pending::kReplaced && !p.existed) {
      UndoStep created{UndoStep::kCreated, p.path, {}, 0, 0, {}};
      created.has_check = true;
      created.placed_length = p.content->size();
      if (int16_t failed = CheckBody(*p.content, &created.placed_check)) {
        *failed_path = p.path;
        *code = failed;
        EndUnit();
        return false;
      }
      record.steps.push_back(std::move(created));
    }
    if (p.kind == Pending::kMoved) {
      record.steps.push_back(UndoStep{UndoStep::kMoved, p.moved_from, p.path, 0, 0, {}});
    }
    if (p.time && (p.kind == Pending::kPatched || p.kind == Pending::kMoved)) {
      uint32_t old = 0;
      inner_.GetFileTime(p.kind == Pending::kMoved ? p.moved_from : p.path, &old);
      record.steps.push_back(UndoStep{UndoStep::kTime, p.path, {}, 0, old, {}});
    }
  }
  if (int16_t failed = WriteJournal(record)) {
    // Nothing changed yet; a journal half written undoes nothing.
    *failed_path = journal_path_;
    *code = failed;
    ClearJournal();
    EndUnit();
    return false;
  }
  // Small new files (netmail), with their handles while they are written
  // without names: those that Apply leaves for past the commit point.
  std::vector<std::pair<const Pending*, HostHandle>> made_after;
  auto give_up = [&](const std::string& path, int16_t failed) {
    for (const auto& [made, handle] : made_after) {
      if (handle >= 0) inner_.Abandon(handle);
    }
    *failed_path = path;
    *code = failed;
    UndoFailedCommit(record);
    EndUnit();
    return false;
  };
  // A unit of many files puts them all in place and then syncs their file
  // systems once, instead of waiting for each file: the journal, synced
  // before, takes them back should the power go before that sync.
  const bool grouped = order_.size() >= kGroupedFrom;
  for (size_t i = 0; i < order_.size(); ++i) {
    Pending& p = pending_.at(order_[i]);
    if (p.made_after) continue;
    std::string path;
    // A new file that never took its name leaves whatever stands there:
    // undoing erases only files that hold the unit's bytes.
    if (int16_t failed = Apply(p, record, grouped, &path)) return give_up(path, failed);
  }
  // The small new files are written now, still without their names, which
  // they take past the commit point: a tosser that scans the folder
  // meanwhile must never send one that undoing would then take back. Past
  // kMostUnnamed of them (a robot's thousands of notices; each holds a
  // handle) the rest are only looked for, and written past that point.
  JournalRecord forward{true, unit_name_, {}};
  for (const std::string& key : order_) {
    const Pending& p = pending_.at(key);
    if (!p.made_after) continue;
    HostHandle file = -1;
    int16_t failed = kNoError;
    if (made_after.size() < kMostUnnamed) {
      failed = WriteNewFile(inner_, p.path, p.replace_mode, p.content->bytes, &file);
    } else {
      bool exists = false;
      failed = inner_.CanReplace(p.path, p.replace_mode, &exists);
      if (failed == kNoError && exists) failed = kAccessDenied;
    }
    if (failed != kNoError) return give_up(p.path, failed);
    made_after.emplace_back(&p, file);
    UndoStep make{UndoStep::kMadeAfter, p.path, {}, 0, 0, {}};
    make.old_bytes.emplace_back(0, p.content->bytes);
    forward.steps.push_back(std::move(make));
  }
  // The new bytes and names are on the disk before the journal may go.
  std::string unsynced;
  if (int16_t failed = grouped ? SyncFileSystems(&unsynced) : SyncDirs(record)) {
    return give_up(journal_path_, failed);
  }
  if (!made_after.empty()) {
    // The commit point: a second record, after the first, says the unit is
    // done but for these files, which a run stopped from here on makes.
    for (const UndoStep& step : record.steps) {
      if (step.kind == UndoStep::kBackup || step.kind == UndoStep::kSweep) {
        forward.steps.push_back(step);
      }
    }
    if (int16_t failed = AppendJournal(forward)) return give_up(journal_path_, failed);
    bool all_named = true;
    for (auto [p, file] : made_after) {
      int16_t failed = kNoError;
      if (file < 0)
        failed = WriteNewFile(inner_, p->path, p->replace_mode, p->content->bytes, &file);
      if (failed == kNoError) failed = grouped ? inner_.CloseUnsynced(file) : inner_.Close(file);
      if (failed != kNoError) all_named = false;  // the next run makes it where nothing stands
    }
    if (grouped) SyncFileSystems(&unsynced);
    SyncDirs(forward);
    if (!all_named) {
      // Kept for the next run, which finishes the unit; no unit may start
      // before, or its journal would take the place of this one.
      journal_stuck_ = true;
      inner_.Close(journal_file_);
      journal_file_ = -1;
      EndUnit();
      return true;
    }
    DropBackups(record);
    ClearJournal();
    EndUnit();
    return true;
  }
  // The commit point: the journal says it is done, or is empty.
  if (backups) {
    if (int16_t failed = MarkJournalCommitted()) {
      // The journal still says undo: the unit is taken back whole.
      *failed_path = journal_path_;
      *code = failed;
      UndoFailedCommit(record);
      EndUnit();
      return false;
    }
    DropBackups(record);
  }
  ClearJournal();
  EndUnit();
  return true;
}

namespace {

// PlacedCheck of a file of size bytes that read(offset, span, got) reads.
template <typename ReadFn>
int16_t CheckOf(uint64_t size, ReadFn read, uint64_t* check) {
  auto piece = [&](uint64_t from, uint64_t to, std::string* bytes) {
    bytes->resize(static_cast<size_t>(to - from));
    size_t got = 0;
    int16_t code =
        read(from, std::span(reinterpret_cast<uint8_t*>(bytes->data()), bytes->size()), &got);
    bytes->resize(got);
    return code;
  };
  std::string head, tail;
  int16_t code = piece(0, std::min(size, kPlacedCheckSpan), &head);
  if (code == kNoError && size > kPlacedCheckSpan)
    code = piece(std::max(kPlacedCheckSpan, size - kPlacedCheckSpan), size, &tail);
  *check = PlacedCheck(size, head, tail);
  return code;
}

}  // namespace

int16_t JournalPlatform::CheckBody(const Body& body, uint64_t* check) {
  return CheckOf(
      body.size(),
      [&](uint64_t at, std::span<uint8_t> into, size_t* got) {
        return ReadBody(body, at, into, got);
      },
      check);
}

int16_t JournalPlatform::IsPlacedFile(const UndoStep& step, bool* placed) {
  *placed = !step.has_check;
  if (!step.has_check) return kNoError;
  HostHandle file = -1;
  int16_t code = inner_.Open(step.path, OpenMode::kRead, &file);
  uint64_t size = 0;
  if (code == kNoError) code = inner_.FileSize(file, &size);
  if (code == kNoError && size == step.placed_length) {
    uint64_t check = 0;
    code = CheckOf(
        size,
        [&](uint64_t at, std::span<uint8_t> into, size_t* got) {
          return inner_.ReadAt(file, at, into, got);
        },
        &check);
    *placed = code == kNoError && check == step.placed_check;
  }
  if (file >= 0) inner_.Close(file);
  return code;
}

int16_t JournalPlatform::Undo(const std::vector<UndoStep>& steps, std::string* failed_path) {
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const UndoStep& step = *it;
    *failed_path = step.path;
    int16_t code = kNoError;
    switch (step.kind) {
      case UndoStep::kPatch: {
        HostHandle file = -1;
        code = inner_.Open(step.path, OpenMode::kReadWrite, &file);
        for (const auto& [offset, bytes] : step.old_bytes) {
          if (code == kNoError) code = inner_.WriteAt(file, offset, Bytes(bytes));
        }
        if (code == kNoError) code = inner_.Truncate(file, step.old_length);
        if (code == kNoError) code = inner_.Sync(file);
        if (file >= 0) {
          if (code == kNoError)
            code = inner_.Close(file);
          else
            inner_.Abandon(file);
        }
        break;
      }
      case UndoStep::kBackup:
        if (InnerExists(step.other)) {
          if (InnerExists(step.path)) code = inner_.Erase(step.path);
          if (code == kNoError) code = inner_.RenameAsNamed(step.other, step.path);
        }
        break;
      case UndoStep::kCreated: {
        // Another program may have made a file at the name after a crash
        // that came before this one took it (a tosser's netmail): it stays.
        bool placed = false;
        if (InnerExists(step.path)) code = IsPlacedFile(step, &placed);
        if (code == kNoError && placed) code = inner_.Erase(step.path);
        break;
      }
      case UndoStep::kMoved:
        if (InnerExists(step.other) && !InnerExists(step.path)) {
          code = inner_.Rename(step.other, step.path);
        }
        break;
      case UndoStep::kTime:
        if (InnerExists(step.path)) code = inner_.SetFileTime(step.path, step.old_time);
        break;
      case UndoStep::kSweep:
        EraseReplacementFiles(inner_, step.path);
        break;
      case UndoStep::kMadeAfter:
        break;  // only in a committed record, which is finished, not undone
    }
    if (code != kNoError) return code;
  }
  failed_path->clear();
  return kNoError;
}

namespace {

// A stored message's header words (FTS-0001) from TimesRead to NextReply,
// which a tosser that packs the message rewrites in place: crashmail sets
// Sent among the attributes and fills in the zones.
constexpr size_t kHeaderWordsFrom = 164, kHeaderWordsTo = 190;

// Whether the file at path holds bytes, but for a stored message's header
// words: a file the unit named before it was stopped.
bool HoldsTheBytes(Platform& platform, const std::string& path, std::string_view bytes) {
  HostHandle file = -1;
  if (platform.Open(path, OpenMode::kRead, &file) != kNoError) return false;
  uint64_t size = 0;
  std::string found(bytes.size(), '\0');
  size_t got = 0;
  bool same =
      platform.FileSize(file, &size) == kNoError && size == bytes.size() &&
      platform.ReadAt(file, 0, std::span(reinterpret_cast<uint8_t*>(found.data()), found.size()),
                      &got) == kNoError &&
      got == bytes.size();
  platform.Close(file);
  if (same && found.size() >= kHeaderWordsTo) {
    found.replace(kHeaderWordsFrom, kHeaderWordsTo - kHeaderWordsFrom,
                  bytes.substr(kHeaderWordsFrom, kHeaderWordsTo - kHeaderWordsFrom));
  }
  return same && found == bytes;
}

// "C:\\NET\\12.MSG" -> "C:\\NET\\13.MSG"; "" for a name that is no
// numbered netmail.
std::string NextNumbered(const std::string& path) {
  const size_t name = path.rfind('\\') + 1;
  const size_t dot = path.find('.', name);
  if (dot == std::string::npos || dot == name || dot - name > 8) return {};
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (extension != ".MSG") return {};
  uint64_t number = 0;
  for (size_t i = name; i < dot; ++i) {
    if (path[i] < '0' || path[i] > '9') return {};
    number = number * 10 + static_cast<uint64_t>(path[i] - '0');
  }
  return path.substr(0, name) + std::to_string(number + 1) + path.substr(dot);
}

}  // namespace

void JournalPlatform::MakeAfter(const JournalRecord& record) {
  for (const UndoStep& step : record.steps) {
    if (step.kind == UndoStep::kSweep) EraseReplacementFiles(inner_, step.path);
    if (step.kind != UndoStep::kMadeAfter || step.old_bytes.empty()) continue;
    const std::string& bytes = step.old_bytes.front().second;
    // One the unit named before it was stopped stays as it is, a tosser
    // may have sent it. A netmail whose number another program took since
    // (a tosser's) takes the next free one; any other file stays unmade.
    std::string path = step.path;
    HostHandle file = -1;
    for (int tries = 0; tries < 1000 && !path.empty(); ++tries) {
      if (WriteNewFile(inner_, path, OpenMode::kReplace, bytes, &file) == kNoError) break;
      if (!InnerExists(path) || HoldsTheBytes(inner_, path, bytes)) break;
      path = NextNumbered(path);
    }
    if (file >= 0) inner_.Close(file);
  }
}

Recovery JournalPlatform::Recover() {
  FixJournalPath();
  // The run holds its directory alone (LockRunDir): a replacement file left
  // there is a stopped run's, one made outside any unit (the run state, the
  // report) or one that undoing sweeps anyway.
  EraseReplacementFiles(inner_, DirOf(journal_path_));
  Recovery recovery;
  HostHandle file = -1;
  if (inner_.Open(journal_path_, OpenMode::kRead, &file) != kNoError) return recovery;
  uint64_t size = 0;
  std::string bytes;
  int16_t code = inner_.FileSize(file, &size);
  if (code == kNoError) {
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    code = inner_.ReadAt(file, 0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}, &got);
    bytes.resize(got);
  }
  inner_.Close(file);
  JournalRecord record, forward;
  if (code != kNoError) {
    recovery.result = RecoveryResult::kFailed;
    recovery.failed_path = journal_path_;
    recovery.code = code;
    return recovery;
  }
  size_t first = 0, second = 0;
  if (bytes.empty()) {
    // Left between two units by a run that was stopped: nothing to undo.
  } else if (!DecodeJournalRecord(bytes, &record, &first)) {
    // Stopped while the journal was written: no file had changed yet.
    recovery.unit = "an unfinished commit";
    recovery.result = RecoveryResult::kRolledBack;
  } else if (DecodeJournalRecord(std::string_view(bytes).substr(first), &forward, &second) &&
             forward.committed) {
    // Stopped past the commit point: the unit is finished, its new files made.
    recovery.unit = record.unit;
    MakeAfter(forward);
    DropBackups(forward);
    record = std::move(forward);
    recovery.result = RecoveryResult::kFinished;
  } else if (record.committed) {
    recovery.unit = record.unit;
    DropBackups(record);
    recovery.result = RecoveryResult::kFinished;
  } else {
    recovery.unit = record.unit;
    recovery.code = Undo(record.steps, &recovery.failed_path);
    if (recovery.code != kNoError) {
      recovery.result = RecoveryResult::kFailed;
      return recovery;
    }
    recovery.result = RecoveryResult::kRolledBack;
  }
  SyncDirs(record);
  recovery.code = inner_.Erase(journal_path_);
  if (recovery.code == kNoError) inner_.SyncDir(DirOf(journal_path_));
  if (recovery.code != kNoError) {
    recovery.result = RecoveryResult::kFailed;
    recovery.failed_path = journal_path_;
  }
  return recovery;
}

}  // namespace quorvane
