// The platform of a Linux host: DOS drive letters mapped onto host
// directories, names looked up without regard to case, and the host's clock,
// memory figures and standard output.
#ifndef QUORVANE_PLATFORM_HOST_PLATFORM_H_
#define QUORVANE_PLATFORM_HOST_PLATFORM_H_

#include <sys/types.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dir_index.h"
#include "platform/platform.h"

namespace quorvane {

// How a file or directory that does not exist yet is named on the host.
enum class NewFileCase { kAsGiven, kLower };

// Files whose owner may not write them are read-only as in DOS: they cannot
// be opened for writing, replaced or erased (renaming them is allowed).
class HostPlatform : public Platform {
 public:
  // drive_table maps letters to host directories: "C=/srv/bbs;D=/mnt/files".
  // Console output goes to console_fd through a buffer.
  HostPlatform(std::string_view drive_table, NewFileCase new_file_case, int console_fd = 1);
  ~HostPlatform() override;  // flushes the console, abandons files still open
  HostPlatform(const HostPlatform&) = delete;
  HostPlatform& operator=(const HostPlatform&) = delete;

  // The host path that a DOS path names: existing components as the host
  // spells them, a missing last one as it would be created.
  int16_t HostPath(std::string_view dos_path, std::string* host_path);
  // How many times a host directory was read to index it.
  size_t directory_reads() const { return directory_reads_; }
  // Where the descriptors of new files are linked to their names from
  // (/proc/self/fd); "" writes every new file under a temporary name.
  // Tests only: a folder that links nothing stands for a host whose /proc won't.
  void LinkNewFilesThrough(std::string dir) { linked_through_ = std::move(dir); }

  int16_t Open(std::string_view path, OpenMode mode, HostHandle* handle) override;
  int16_t ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                 size_t* got) override;
  int16_t WriteAt(HostHandle handle, uint64_t offset, std::span<const uint8_t> data) override;
  int16_t FileSize(HostHandle handle, uint64_t* size) override;
  int16_t Truncate(HostHandle handle, uint64_t size) override;
  int16_t Sync(HostHandle handle) override;
  int16_t SyncDir(std::string_view dir) override;
  int16_t SyncFileSystem(std::string_view dir) override;
  int16_t CloseUnsynced(HostHandle handle) override;
  // Look, rather than making and erasing a temporary file, and the look
  // that finds the name free is the one that opens it.
  int16_t CanReplace(std::string_view path, OpenMode mode, bool* exists) override;
  int16_t OpenNew(std::string_view path, OpenMode mode, HostHandle* handle) override;
  int16_t Close(HostHandle handle) override;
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
  std::string CurrentDir() override;
  int16_t ChangeDir(std::string_view path) override;
  int16_t LockRunDir(bool wait) override;
  ClockReading ReadClock() override;
  uint16_t TimerTicks() override;
  uint64_t FreeMemory() override;
  void Sleep(uint32_t milliseconds) override;
  void ConsoleWrite(std::string_view text) override;
  void ConsoleFlush() override;

 private:
  int16_t CloseReplacing(HostHandle handle, bool sync);
  // Opens the directory and runs sync (fsync: its names; syncfs: its file system) on it.
  int16_t SyncThroughDir(std::string_view dir, int (*sync)(int fd));
  using Components = std::vector<std::string>;

  // Where a DOS path leads on the host.
  struct Resolved {
    std::string path;     // absolute host path
    std::string dir;      // the directory holding it
    std::string name;     // host spelling, or the name to create it under;
                          // "" for a root, the current directory or ".."
    std::string given;    // the last component as the DOS path spells it
    bool exists = false;  // the last component was found
  };

  struct OpenFile {
    OpenMode mode = OpenMode::kRead;
    std::string temp_path;      // kReplace: the file being written; "" when it has no name
    Resolved target;            // kReplace: what it replaces on Close
    uint64_t written_back = 0;  // kReplace: bytes before this are on their way to the disk

    // A new file written without a name, which Close links to its own.
    bool unnamed() const { return mode == OpenMode::kReplace && temp_path.empty(); }
  };

  // Writes all of text to the console's descriptor, as far as it takes it.
  void WriteConsole(std::string_view text);
  int16_t Resolve(std::string_view dos_path, int16_t bad_drive, Resolved* out);
  // As Resolve, for a file about to be made: a name the folder's index holds
  // is looked for on disk, and forgotten when another program has erased it
  // since (the mailer's busy flag, a sent packet), so the name reads free.
  int16_t ResolveOnDisk(std::string_view dos_path, Resolved* out);
  DirIndex* IndexOf(const std::string& dir, int16_t* code);
  int16_t LookUp(const std::string& dir, std::string_view name,
                 std::optional<std::string>* host_name);
  std::string NewName(std::string_view given) const;
  int16_t OpenScratch(const Resolved& target, HostHandle* handle);
  int16_t OpenReplace(const Resolved& target, HostHandle* handle);
  // Gives a new file written without a name its own (at Close).
  int16_t NameUnnamed(HostHandle handle, const Resolved& target, bool sync);
  int16_t CopyAcross(const std::string& from, const std::string& to);
  int16_t RenameFile(std::string_view from, std::string_view to, bool as_named);
  // Opens a new temporary file of the given mode in dir; *path is its name.
  static int16_t OpenTemporary(const std::string& dir, mode_t mode, std::string* path, int* fd);
  // Copies every byte of in, from its start, to the end of out.
  static int16_t CopyBytes(int in, int out);
  OpenFile* FindOpen(HostHandle handle);
  // The DOS code for a failed call's errno; not_found for ENOENT.
  static int16_t FromErrno(int error, int16_t not_found);
  static std::string JoinPath(const std::string& dir, std::string_view name);

  std::array<std::optional<Components>, 26> drives_;
  NewFileCase new_file_case_;
  mode_t new_file_mode_ = 0644;
  Components cwd_;
  DirIndexCache indexes_;
  size_t directory_reads_ = 0;
  std::unordered_map<HostHandle, OpenFile> open_files_;
  int console_fd_;
  std::string console_buffer_;
  int run_lock_ = -1;  // the locked directory's descriptor
  std::string linked_through_;  // see LinkNewFilesThrough
};

// Drives from QUORVANE_DRIVES, new-file case from QUORVANE_CASE ("lower", or
// as given by default).
std::unique_ptr<HostPlatform> HostPlatformFromEnvironment();

}  // namespace quorvane

#endif  // QUORVANE_PLATFORM_HOST_PLATFORM_H_
