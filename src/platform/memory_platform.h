// An in-memory DOS drive for tests: files keyed by their canonical upper-case
// path, each with bytes, attributes and DOS time, a settable clock, a console
// buffer and a log of what was read, written and erased.
//
// Paths resolve as on DOS: optional drive (else the current one), \ or /,
// relative to that drive's current directory, "." and ".." applied. Names keep
// the case they were created with. kAppend writes go to the end whatever the
// offset; a kRead handle refuses writes (kAccessDenied). A failed Open leaves
// *handle at -1. Handles stay usable after their file is erased or renamed.
#ifndef QUORVANE_PLATFORM_MEMORY_PLATFORM_H_
#define QUORVANE_PLATFORM_MEMORY_PLATFORM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace quorvane {

class MemoryPlatform : public Platform {
 public:
  // Starts with the drive C: holding the empty directory C:\ as current.
  MemoryPlatform();
  // A drive of its own holding what the other holds (files, directories,
  // clock, current directories, console and log), so that many runs can
  // start from one set-up. The other may have no handle open.
  MemoryPlatform(const MemoryPlatform& other);
  MemoryPlatform& operator=(const MemoryPlatform&) = delete;
  ~MemoryPlatform() override;

  // --- set-up and inspection for tests ---
  // Creates the file (and its directories, and its drive) under the name as
  // given; dos_time 0 stamps it with the clock. Throws on a path that cannot
  // hold a file (through a file, onto a directory).
  void PutFile(std::string_view path, std::string_view contents, uint32_t dos_time = 0,
               uint8_t attributes = kAttrArchive);
  void PutDir(std::string_view path);
  // A directory in which nothing may be made, erased, renamed or replaced,
  // as a host directory without write permission; its files may still be
  // written in place.
  void MakeDirReadOnly(std::string_view path);
  // A file or a directory.
  bool Exists(std::string_view path) const;
  // Contents of a file; empty when there is none (check Exists).
  std::string Contents(std::string_view path) const;
  // Canonical upper-case paths ("C:\DIR\FILE") of every file.
  std::vector<std::string> Files() const;
  // Handles opened and not yet closed or abandoned, to catch leaks.
  size_t OpenHandles() const;
  void AddDrive(char letter);
  // The process that held the handles is gone: every handle is dropped as
  // it stands, a kReplace file without taking the old one's place. What was
  // written stays, as a killed process leaves it on the host.
  void DropHandles();
  // The power went: as DropHandles, and every file holds what it held when
  // last synced (a replacement is synced as it takes its name), under the
  // names its directory held when last synced (SyncDir, or SyncFileSystem of
  // its drive): names made, replaced, renamed and erased since come undone.
  void PowerCut();
  // Everything on the drive is on the disk, names and bytes: for a fixture
  // made through the platform's own calls, which stands for files that were
  // there long before the run.
  void SettleSetUp();
  void SetClock(const ClockReading& now) { clock_ = now; }
  void SetFreeMemory(uint64_t bytes) { free_memory_ = bytes; }
  const std::string& console() const { return console_; }
  void ClearConsole() { console_.clear(); }
  // One line per call that succeeded, with canonical paths (handle calls name
  // the path the handle was opened with): "open C:\X" (any mode), "read C:\X",
  // "write C:\X", "size C:\X", "truncate C:\X", "sync C:\X", "close C:\X" (every close of
  // a valid handle), "abandon C:\X", "erase C:\X", "rename C:\X C:\Y",
  // "mkdir C:\D", "create C:\X" (CreateExclusive), "sleep N" (milliseconds), "find C:\D\*.MSG"
  // (pattern upper-cased; also when nothing matched), "gettime C:\X", "settime C:\X", "chdir C:\D".
  const std::vector<std::string>& log() const { return log_; }
  void ClearLog() { log_.clear(); }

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
  // A replacement takes its name unsynced: a power cut leaves it empty.
  int16_t CloseUnsynced(HostHandle handle) override;
  void Abandon(HostHandle handle) override;
  int16_t Erase(std::string_view path) override;
  int16_t Rename(std::string_view from, std::string_view to) override;
  int16_t MakeDir(std::string_view path) override;
  int16_t CreateExclusive(std::string_view path) override;
  int16_t FindFiles(std::string_view pattern, uint8_t attribute_mask,
                    std::vector<DirEntry>* entries) override;
  int16_t GetFileTime(std::string_view path, uint32_t* dos_time) override;
  int16_t SetFileTime(std::string_view path, uint32_t dos_time) override;
  std::string CurrentDir() override;
  int16_t ChangeDir(std::string_view path) override;
  ClockReading ReadClock() override { return clock_; }
  uint16_t TimerTicks() override;
  uint64_t FreeMemory() override { return free_memory_; }
  // Moves the clock on (day of week included) and logs "sleep N".
  void Sleep(uint32_t milliseconds) override;
  void ConsoleWrite(std::string_view text) override { console_.append(text); }
  void ConsoleFlush() override {}

 private:
  int16_t CloseAs(HostHandle handle, bool synced);
  // SyncDir, or with whole_drive SyncFileSystem.
  int16_t SyncThrough(std::string_view dir, bool whole_drive);
  struct Impl;
  uint32_t ClockTime() const;
  void Log(std::string_view verb, std::string_view path);

  std::unique_ptr<Impl> impl_;
  ClockReading clock_{1989, 12, 4, 1, 12, 0, 0, 0};
  uint64_t free_memory_ = 400000;
  std::string console_;
  std::vector<std::string> log_;
  uint16_t ticks_ = 0;
  uint32_t tick_reads_ = 0;
};

}  // namespace quorvane

#endif  // QUORVANE_PLATFORM_MEMORY_PLATFORM_H_
