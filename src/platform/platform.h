// The host services that job code may use, behind one interface so that tests
// can substitute an in-memory drive or a fault injector. Only the classes that
// implement it touch the host. Job code talks to it through Dos (dos.h), which
// adds the sticky file-error code and text and record files.
#ifndef QUORVANE_PLATFORM_PLATFORM_H_
#define QUORVANE_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// DOS error numbers, and the runtime codes of Turbo Pascal for what DOS has no
// number for. Every failing operation reports one of these; 0 is success.
enum FileErrorCode : int16_t {
  kNoError = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,  // a directory search found nothing
  kNotSameDevice = 17,
  kReadPastEnd = 100,     // a record or block read found fewer bytes than asked
  kDiskWriteError = 101,  // the disk is full or the write failed
  kFileNotOpen = 103,
};

// DOS file attributes, as in a directory search's mask.
enum FileAttribute : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolumeId = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAnyFile = 0x3F,
};

struct DirEntry {
  std::string name;  // as the host stores it, never holding \ / : or controls
  uint8_t attributes = 0;
  uint32_t dos_time = 0;  // packed DOS date and time (dos_names.h), local time
  uint64_t size = 0;
};

struct ClockReading {
  uint16_t year = 0, month = 0, day = 0, day_of_week = 0;  // 0 = Sunday
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

enum class OpenMode {
  kRead,       // existing file, read only
  kReadWrite,  // existing file, read and write in place
  kAppend,     // existing file, writes go to its end
  kReplace,    // new contents; become the file only when closed (temp + rename)
  // As kReplace, but a new file takes its name exactly as given, whatever the
  // case setting: a copy keeps the name of what it copies.
  kReplaceAsNamed,
  kScratch,  // created or emptied in place and never synced: for a file erased after use
};

using HostHandle = int;

// How the host names the file a replacement is written to until it takes the
// old one's name: hidden, beside it.
inline constexpr std::string_view kReplacementPrefix = ".quorvane-";

class Platform {
 public:
  virtual ~Platform() = default;

  // Files. Paths are DOS paths (drive letter, \ or / separators, any case).
  virtual int16_t Open(std::string_view path, OpenMode mode, HostHandle* handle) = 0;
  // Whether Open(path, mode) of a kReplace kind would succeed now, without
  // making anything, and whether a file of that name stands there; by
  // default it opens the replacement and drops it.
  virtual int16_t CanReplace(std::string_view path, OpenMode mode, bool* exists) {
    uint32_t time = 0;
    *exists = GetFileTime(path, &time) == kNoError;
    HostHandle probe = -1;
    if (int16_t code = Open(path, mode, &probe)) return code;
    Abandon(probe);
    return kNoError;
  }
  // Open of a kReplace kind for a file that must be new: kAccessDenied when
  // a file of that name stands there (another program's, made meanwhile).
  virtual int16_t OpenNew(std::string_view path, OpenMode mode, HostHandle* handle) {
    *handle = -1;
    uint32_t time = 0;
    if (GetFileTime(path, &time) == kNoError) return kAccessDenied;
    return Open(path, mode, handle);
  }
  virtual int16_t ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                         size_t* got) = 0;
  virtual int16_t WriteAt(HostHandle handle, uint64_t offset, std::span<const uint8_t> data) = 0;
  virtual int16_t FileSize(HostHandle handle, uint64_t* size) = 0;
  virtual int16_t Truncate(HostHandle handle, uint64_t size) = 0;
  // What was written through the handle is on the disk when this returns.
  virtual int16_t Sync(HostHandle handle) = 0;
  // The names made, renamed and erased in the directory are on the disk.
  virtual int16_t SyncDir(std::string_view dir) = 0;
  // Everything written, made, renamed and erased on the file system that
  // holds the directory is on the disk: one wait for many files.
  virtual int16_t SyncFileSystem(std::string_view dir) = 0;
  // Closing a kReplace file puts it in place of the old one; Abandon drops it.
  // One that was new when opened fails (access denied) if another program
  // made a file of its name meanwhile, and leaves that file as it is.
  virtual int16_t Close(HostHandle handle) = 0;
  // As Close, but a kReplace file takes its name without being synced first,
  // for a caller that syncs the whole file system before it relies on it.
  virtual int16_t CloseUnsynced(HostHandle handle) { return Close(handle); }
  virtual void Abandon(HostHandle handle) = 0;

  virtual int16_t Erase(std::string_view path) = 0;
  virtual int16_t Rename(std::string_view from, std::string_view to) = 0;
  // As Rename, but a new name takes the spelling given, whatever the case
  // setting: a backup put back gets the name its file had.
  virtual int16_t RenameAsNamed(std::string_view from, std::string_view to) {
    return Rename(from, to);
  }
  virtual int16_t MakeDir(std::string_view path) = 0;
  // Creates an empty file only when nothing of that name (in any case)
  // exists, kAccessDenied when something does: one test-and-set that other
  // programs cannot slip between, for the busy flags shared with the mailer.
  virtual int16_t CreateExclusive(std::string_view path) = 0;

  // Entries of the pattern's directory whose names match its last component
  // (DOS wildcards, any case) and whose attributes fit the mask as in DOS:
  // normal files always, hidden, system and directories only when asked for.
  virtual int16_t FindFiles(std::string_view pattern, uint8_t attribute_mask,
                            std::vector<DirEntry>* entries) = 0;
  virtual int16_t GetFileTime(std::string_view path, uint32_t* dos_time) = 0;
  virtual int16_t SetFileTime(std::string_view path, uint32_t dos_time) = 0;

  // The current directory as a DOS path ("C:\BBS").
  virtual std::string CurrentDir() = 0;
  virtual int16_t ChangeDir(std::string_view path) = 0;
  // One run at a time in a BBS: locks the current directory until the
  // platform goes or the process ends, however it ends. Unless wait is set,
  // a lock another run holds gives kAccessDenied at once. A drive that does
  // not lock, and one platform of a single process, give kNoError.
  virtual int16_t LockRunDir(bool /*wait*/) { return kNoError; }

  virtual ClockReading ReadClock() = 0;
  // A free-running 16-bit tick counter, as the BIOS timer word; how fast it
  // runs is the platform's choice (the host's runs fast, see netmail/delay).
  virtual uint16_t TimerTicks() = 0;
  virtual uint64_t FreeMemory() = 0;
  // Waits about this long; the in-memory platform moves its clock instead.
  virtual void Sleep(uint32_t milliseconds) = 0;

  virtual void ConsoleWrite(std::string_view text) = 0;
  virtual void ConsoleFlush() = 0;
};

// Erases the replacement files (kReplacementPrefix) that a stopped run left
// in dir ("" for the current directory); one that cannot go loses nothing.
void EraseReplacementFiles(Platform& platform, std::string_view dir);

}  // namespace quorvane

#endif  // QUORVANE_PLATFORM_PLATFORM_H_
