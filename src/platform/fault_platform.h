// A platform wrapper for tests that makes chosen file operations fail, so a
// test can break a job's I/O half-way and check that nothing is lost.
//
// Counted operations: Open, ReadAt, WriteAt, FileSize, Truncate, Sync, SyncDir, SyncFileSystem,
// Close, Erase, Rename, MakeDir, FindFiles, GetFileTime, SetFileTime, ChangeDir
// and CreateExclusive; the rest (Abandon, CurrentDir, clock, timer, memory,
// sleep, console) pass through uncounted.
// A failed call is not passed on, so it changes nothing (a failed WriteAt
// writes nothing), except Close: a failed Close still closes the inner handle,
// and a kReplace file is abandoned instead, so the old file stays.
#ifndef QUORVANE_PLATFORM_FAULT_PLATFORM_H_
#define QUORVANE_PLATFORM_FAULT_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace quorvane {

// Thrown by the operation at which a planned crash happens. Nothing catches
// it but the test, so the run ends there as a killed process would.
struct SimulatedCrash {
  int changing_operation = 0;
};

enum class FaultMode {
  kOnce,        // only the chosen call fails
  kFromThenOn,  // the chosen call and every later one fail, as after a crash
};

class FaultPlatform : public Platform {
 public:
  explicit FaultPlatform(Platform& inner) : inner_(inner) {}

  // Fails the k-th counted operation (1-based, counted from construction).
  void FailFrom(int k, int16_t code = kDiskWriteError, FaultMode mode = FaultMode::kOnce);
  // Fails the nth call of one kind, named as the method ("WriteAt"); counts
  // only calls of that kind. Throws std::invalid_argument on an unknown name.
  void FailCall(std::string_view call_name, int nth, int16_t code = kDiskWriteError,
                FaultMode mode = FaultMode::kOnce);
  // Drops every planned failure; the counts go on.
  void ClearFaults() { faults_.clear(); }

  // Stops the run at the k-th changing operation (1-based): WriteAt,
  // Truncate, Erase, Rename, MakeDir, SetFileTime, and Close of a kReplace
  // file (its rename). That operation is not carried out, or with torn only
  // the first half of a write lands; then SimulatedCrash is thrown, and every
  // later call fails without reaching the drive.
  void CrashAt(int k, bool torn = false);
  int changing_operations() const { return changing_operations_; }
  bool crashed() const { return crashed_; }

  // A disk with this many bytes free: a write or truncate that would grow
  // the files by more fails with kDiskWriteError, and changes nothing. Space
  // is taken as files grow and never given back, as on a disk that another
  // program fills meanwhile.
  void LimitFreeSpace(uint64_t bytes) { free_space_ = bytes; }
  // How far the files grew by each growing write or truncate so far, as a
  // running total: the limits at which a run meets a full disk somewhere else.
  const std::vector<uint64_t>& growth_totals() const { return growth_totals_; }

  int operation_count() const { return operation_count_; }
  int call_count(std::string_view call_name) const;
  int injected_failures() const { return injected_failures_; }

  // --- Platform ---
  int16_t Open(std::string_view path, OpenMode mode, HostHandle* handle) override;
  int16_t ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                 size_t* got) override;
  int16_t WriteAt(HostHandle handle, uint64_t offset, std::span<const uint8_t> data) override;
  int16_t FileSize(HostHandle handle, uint64_t* size) override;
  int16_t Truncate(HostHandle handle, uint64_t size) override;
  int16_t Sync(HostHandle handle) override;
  int16_t SyncDir(std::string_view dir) override;
  int16_t SyncFileSystem(std::string_view dir) override;
  int16_t Close(HostHandle handle) override;
  int16_t CloseUnsynced(HostHandle handle) override;
  void Abandon(HostHandle handle) override;
  int16_t Erase(std::string_view path) override;
  int16_t Rename(std::string_view from, std::string_view to) override;
  int16_t RenameAsNamed(std::string_view from, std::string_view to) override;
  int16_t MakeDir(std::string_view path) override;
  int16_t CreateExclusive(std::string_view path) override;
  int16_t FindFiles(std::string_view pattern, uint8_t attribute_mask,
                    std::vector<DirEntry>* entries) override;
  int16_t GetFileTime(std::string_view path, uint32_t* dos_time) override;
  int16_t SetFileTime(std::string_view path, uint32_t dos_time) override;
  std::string CurrentDir() override { return inner_.CurrentDir(); }
  int16_t ChangeDir(std::string_view path) override;
  int16_t LockRunDir(bool wait) override { return inner_.LockRunDir(wait); }  // not counted
  ClockReading ReadClock() override { return inner_.ReadClock(); }
  uint16_t TimerTicks() override { return inner_.TimerTicks(); }
  uint64_t FreeMemory() override { return inner_.FreeMemory(); }
  void Sleep(uint32_t milliseconds) override { inner_.Sleep(milliseconds); }
  void ConsoleWrite(std::string_view text) override { inner_.ConsoleWrite(text); }
  void ConsoleFlush() override { inner_.ConsoleFlush(); }

 private:
  int16_t CloseAs(HostHandle handle, bool synced);
  struct Fault {
    std::string call;  // empty: any counted operation
    int nth = 0;
    int16_t code = kNoError;
    FaultMode mode = FaultMode::kOnce;
  };

  // Counts one call; the code to fail it with, or kNoError to pass it on.
  int16_t Count(std::string_view call_name);
  // Counts a changing operation; true when the crash happens at it.
  bool CrashHere();
  // Takes the space a file's growth to new_end needs; kDiskWriteError when
  // the disk has not that much left.
  int16_t TakeSpace(HostHandle handle, uint64_t new_end);

  Platform& inner_;
  std::vector<Fault> faults_;
  std::map<std::string, int, std::less<>> call_counts_;
  std::map<HostHandle, OpenMode> open_modes_;  // to abandon a kReplace file on a failed Close
  int operation_count_ = 0;
  int injected_failures_ = 0;
  int crash_at_ = 0;
  bool torn_ = false;
  bool crashed_ = false;
  int changing_operations_ = 0;
  std::optional<uint64_t> free_space_;
  std::vector<uint64_t> growth_totals_;
};

}  // namespace quorvane

#endif  // QUORVANE_PLATFORM_FAULT_PLATFORM_H_
