/*
 * Wraps another Platform and decides, call by call, whether to pass it on, fail it or end the run.
 * An override that is counted asks Count first, and a code other than kNoError stops it there.
 * Operations that count as changing then ask CrashHere, and WriteAt and Truncate finally ask
 * TakeSpace before the inner call. That order matters: an injected failure uses up no crash point,
 * and a crash takes no disk space. The plans are set beforehand through FailFrom, FailCall and
 * CrashAt, and are compared with counters that are not reset.
 */
#include "platform/fault_platform.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace quorvane {

namespace {

// The names FailCall accepts, which must match the strings the overrides give to Count.
// RenameAsNamed counts as "Rename" and CloseUnsynced as "Close", so neither has an entry of its
// own.
constexpr std::array<std::string_view, 17> kCountedCalls = {
    "Open",        "ReadAt",      "WriteAt",   "FileSize",        "Truncate",      "Sync",
    "SyncDir",     "Close",       "Erase",     "Rename",          "MakeDir",       "FindFiles",
    "GetFileTime", "SetFileTime", "ChangeDir", "CreateExclusive", "SyncFileSystem"};

}  // namespace

void FaultPlatform::FailFrom(int k, int16_t code, FaultMode mode) {
  if (k < 1) throw std::invalid_argument("operations are counted from 1");
  // An empty call name makes Count compare k with operation_count_. After three operations the
  // next is number 4, so a kOnce fault with k=3 would not fire.
  faults_.push_back(Fault{"", k, code, mode});
}

void FaultPlatform::FailCall(std::string_view call_name, int nth, int16_t code, FaultMode mode) {
  // A mistyped name would otherwise become a plan that matches no call, and the test would pass
  // without any failure.
  if (std::find(kCountedCalls.begin(), kCountedCalls.end(), call_name) == kCountedCalls.end()) {
    throw std::invalid_argument("not a counted call: " + std::string(call_name));
  }
  if (nth < 1) throw std::invalid_argument("calls are counted from 1");
  faults_.push_back(Fault{std::string(call_name), nth, code, mode});
}

void FaultPlatform::CrashAt(int k, bool torn) {
  if (k < 1) throw std::invalid_argument("operations are counted from 1");
  // Zero stands for no crash planned, hence the check for k below 1. A second CrashAt replaces the
  // first.
  crash_at_ = k;
  torn_ = torn;
}

// Counts even when no crash is planned, so an undisturbed run shows how many values of k there are
// to try. The flag is set before the caller throws, so counted calls made while the exception
// unwinds are already refused.
bool FaultPlatform::CrashHere() {
  ++changing_operations_;
  if (crash_at_ == 0 || changing_operations_ != crash_at_) return false;
  crashed_ = true;
  return true;
}

int FaultPlatform::call_count(std::string_view call_name) const {
  auto it = call_counts_.find(call_name);
  return it == call_counts_.end() ? 0 : it->second;
}

int16_t FaultPlatform::Count(std::string_view call_name) {
  // Tested before the counters move, so they keep the values they had at the crash.
  if (crashed_) return kDiskWriteError;  // the process is gone
  ++operation_count_;
  auto it = call_counts_.find(call_name);
  if (it == call_counts_.end()) it = call_counts_.emplace(std::string(call_name), 0).first;
  int call_index = ++it->second;
  // Both counters have advanced by now, so a failed call uses up its number too. With Open,
  // WriteAt, WriteAt, the last is operation 3 but WriteAt 2. The first matching fault in planning
  // order gives the code, and only one failure is counted.
  for (const Fault& fault : faults_) {
    if (!fault.call.empty() && fault.call != call_name) continue;
    int index = fault.call.empty() ? operation_count_ : call_index;
    if (index == fault.nth || (fault.mode == FaultMode::kFromThenOn && index > fault.nth)) {
      ++injected_failures_;
      return fault.code;
    }
  }
  return kNoError;
}

int16_t FaultPlatform::Open(std::string_view path, OpenMode mode, HostHandle* handle) {
  if (int16_t code = Count("Open")) {
    *handle = -1;
    return code;
  }
  int16_t result = inner_.Open(path, mode, handle);
  // CloseAs needs the mode later to tell a replacement from a file written in place.
  if (result == kNoError) open_modes_[*handle] = mode;
  return result;
}

int16_t FaultPlatform::ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                              size_t* got) {
  if (int16_t code = Count("ReadAt")) {
    *got = 0;
    return code;
  }
  return inner_.ReadAt(handle, offset, buffer, got);
}

int16_t FaultPlatform::WriteAt(HostHandle handle, uint64_t offset, std::span<const uint8_t> data) {
  if (int16_t code = Count("WriteAt")) return code;
  if (CrashHere()) {
    // Half is rounded down: of 5 bytes 2 land, and of a single byte nothing. The result is ignored
    // because the crash is thrown either way.
    if (torn_ && data.size() > 1) inner_.WriteAt(handle, offset, data.first(data.size() / 2));
    throw SimulatedCrash{changing_operations_};
  }
  // Space is taken before the write and stays taken if the inner write then fails.
  if (int16_t code = TakeSpace(handle, offset + data.size())) return code;
  return inner_.WriteAt(handle, offset, data);
}

int16_t FaultPlatform::FileSize(HostHandle handle, uint64_t* size) {
  if (int16_t code = Count("FileSize")) return code;
  return inner_.FileSize(handle, size);
}

int16_t FaultPlatform::Truncate(HostHandle handle, uint64_t size) {
  if (int16_t code = Count("Truncate")) return code;
  if (CrashHere()) throw SimulatedCrash{changing_operations_};
  if (int16_t code = TakeSpace(handle, size)) return code;
  return inner_.Truncate(handle, size);
}

int16_t FaultPlatform::TakeSpace(HostHandle handle, uint64_t new_end) {
  uint64_t size = 0;
  // Asks the inner platform directly, so this adds nothing to the FileSize count. If the size
  // cannot be read, the call goes on and the inner platform gives its own result.
  if (inner_.FileSize(handle, &size) != kNoError || new_end <= size) return kNoError;
  const uint64_t growth = new_end - size;
  if (free_space_) {
    // Growth equal to the room left still fits. A 3-byte file written to end at 5 grows by 2,
    // leaving 4 of 6 free.
    if (growth > *free_space_) {
      ++injected_failures_;
      return kDiskWriteError;
    }
    *free_space_ -= growth;
  }
  // Recorded without a limit as well, so an unlimited run yields the limits to try: growths of 2
  // and 4 give 2, 6.
  growth_totals_.push_back((growth_totals_.empty() ? 0 : growth_totals_.back()) + growth);
  return kNoError;
}

int16_t FaultPlatform::SyncDir(std::string_view dir) {
  if (int16_t code = Count("SyncDir")) return code;
  return inner_.SyncDir(dir);
}

int16_t FaultPlatform::SyncFileSystem(std::string_view dir) {
  if (int16_t code = Count("SyncFileSystem")) return code;
  return inner_.SyncFileSystem(dir);
}

int16_t FaultPlatform::Sync(HostHandle handle) {
  if (int16_t code = Count("Sync")) return code;
  return inner_.Sync(handle);
}

int16_t FaultPlatform::Close(HostHandle handle) { return CloseAs(handle, true); }

// Counted as a Close either way.
int16_t FaultPlatform::CloseUnsynced(HostHandle handle) { return CloseAs(handle, false); }

int16_t FaultPlatform::CloseAs(HostHandle handle, bool synced) {
  // No early return here, unlike in the other overrides: the handle has to be released even when
  // the close is to fail.
  int16_t code = Count("Close");
  auto it = open_modes_.find(handle);
  bool replacing = it != open_modes_.end() &&
                   (it->second == OpenMode::kReplace || it->second == OpenMode::kReplaceAsNamed);
  // Forgotten on every path, before a crash can throw, so a handle number used again does not
  // inherit an old mode.
  if (it != open_modes_.end()) open_modes_.erase(it);
  // Only closing a replacement is a changing operation, as that is when the new file takes the old
  // one's place.
  if (code == kNoError && replacing && CrashHere()) throw SimulatedCrash{changing_operations_};
  if (code == kNoError) return synced ? inner_.Close(handle) : inner_.CloseUnsynced(handle);
  // The inner handle must not leak; a replacement that failed to close never
  // takes the old file's place.
  if (replacing) {
    inner_.Abandon(handle);
  } else {
    // The inner result is dropped, so the caller sees the injected code.
    inner_.Close(handle);
  }
  return code;
}

// Works after a crash too, so cleanup during unwinding can still release inner handles.
void FaultPlatform::Abandon(HostHandle handle) {
  open_modes_.erase(handle);
  inner_.Abandon(handle);
}

int16_t FaultPlatform::Erase(std::string_view path) {
  if (int16_t code = Count("Erase")) return code;
  if (CrashHere()) throw SimulatedCrash{changing_operations_};
  return inner_.Erase(path);
}

int16_t FaultPlatform::Rename(std::string_view from, std::string_view to) {
  if (int16_t code = Count("Rename")) return code;
  if (CrashHere()) throw SimulatedCrash{changing_operations_};
  return inner_.Rename(from, to);
}

int16_t FaultPlatform::RenameAsNamed(std::string_view from, std::string_view to) {
  // Shares the counter of Rename: one call of each makes call_count("Rename") 2.
  if (int16_t code = Count("Rename")) return code;
  if (CrashHere()) throw SimulatedCrash{changing_operations_};
  return inner_.RenameAsNamed(from, to);
}

int16_t FaultPlatform::CreateExclusive(std::string_view path) {
  if (int16_t code = Count("CreateExclusive")) return code;
  return inner_.CreateExclusive(path);
}

int16_t FaultPlatform::MakeDir(std::string_view path) {
  if (int16_t code = Count("MakeDir")) return code;
  if (CrashHere()) throw SimulatedCrash{changing_operations_};
  return inner_.MakeDir(path);
}

int16_t FaultPlatform::FindFiles(std::string_view pattern, uint8_t attribute_mask,
                                 std::vector<DirEntry>* entries) {
  if (int16_t code = Count("FindFiles")) {
    // Entries left from an earlier search must not pass for results of this one.
    entries->clear();
    return code;
  }
  return inner_.FindFiles(pattern, attribute_mask, entries);
}

int16_t FaultPlatform::GetFileTime(std::string_view path, uint32_t* dos_time) {
  if (int16_t code = Count("GetFileTime")) return code;
  return inner_.GetFileTime(path, dos_time);
}

int16_t FaultPlatform::SetFileTime(std::string_view path, uint32_t dos_time) {
  if (int16_t code = Count("SetFileTime")) return code;
  if (CrashHere()) throw SimulatedCrash{changing_operations_};
  return inner_.SetFileTime(path, dos_time);
}

int16_t FaultPlatform::ChangeDir(std::string_view path) {
  if (int16_t code = Count("ChangeDir")) return code;
  return inner_.ChangeDir(path);
}

}  // namespace quorvane
