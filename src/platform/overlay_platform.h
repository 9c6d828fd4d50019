// The host seen through a layer in memory, for a run that only shows what it
// would do: reads go to the host until a file is written, every write, erase,
// rename and new directory stays in memory, and Changes() lists what the host
// would have seen. Nothing on the host changes, not even a file's time.
//
// A file is read whole into memory when it is first written, erased or
// renamed, so the changes can be compared with what the host holds. Files in
// a directory made in memory cannot be opened (no job needs that), and
// directories are not renamed.
#ifndef QUORVANE_PLATFORM_OVERLAY_PLATFORM_H_
#define QUORVANE_PLATFORM_OVERLAY_PLATFORM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_platform.h"
#include "platform/platform.h"

namespace quorvane {

struct FileChange {
  enum class Kind { kCreated, kReplaced, kAppended, kErased, kRenamed, kMadeDir };
  Kind kind = Kind::kCreated;
  std::string path;       // host path
  std::string from_path;  // kRenamed: the host path it had
  std::string before;     // bytes on the host (of from_path for kRenamed)
  std::string after;      // bytes at the end of the run
};

class OverlayPlatform : public Platform {
 public:
  explicit OverlayPlatform(HostPlatform& host);
  ~OverlayPlatform() override;
  OverlayPlatform(const OverlayPlatform&) = delete;
  OverlayPlatform& operator=(const OverlayPlatform&) = delete;

  // In the order the files were first touched; files that end as they began
  // are left out.
  std::vector<FileChange> Changes() const;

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
  void Abandon(HostHandle handle) override;

  int16_t Erase(std::string_view path) override;
  int16_t Rename(std::string_view from, std::string_view to) override;
  int16_t MakeDir(std::string_view path) override;
  int16_t CreateExclusive(std::string_view path) override;
  int16_t FindFiles(std::string_view pattern, uint8_t attribute_mask,
                    std::vector<DirEntry>* entries) override;
  int16_t GetFileTime(std::string_view path, uint32_t* dos_time) override;
  int16_t SetFileTime(std::string_view path, uint32_t dos_time) override;

  std::string CurrentDir() override { return host_.CurrentDir(); }
  int16_t ChangeDir(std::string_view path) override { return host_.ChangeDir(path); }
  int16_t LockRunDir(bool wait) override { return host_.LockRunDir(wait); }
  ClockReading ReadClock() override { return host_.ReadClock(); }
  uint16_t TimerTicks() override { return host_.TimerTicks(); }
  uint64_t FreeMemory() override { return host_.FreeMemory(); }
  void Sleep(uint32_t milliseconds) override { host_.Sleep(milliseconds); }
  void ConsoleWrite(std::string_view text) override { host_.ConsoleWrite(text); }
  void ConsoleFlush() override { host_.ConsoleFlush(); }

 private:
  using Bytes = std::shared_ptr<std::string>;
  // One host path that the run has touched with anything but a read.
  struct Node {
    std::string host_path;
    std::optional<std::string> original;  // the host's bytes; none: no such file
    bool host_dir = false;                // a directory on the host
    bool present = false;                 // exists at this point of the run
    bool dir = false;                     // present as a directory
    bool read_only = false;
    Bytes data;          // contents while present
    std::string source;  // key of the host file the contents came from; "" new
    uint32_t time = 0;
  };
  struct OpenFile {
    OpenMode mode = OpenMode::kRead;
    std::string key;
    Bytes data;         // the node's contents, or the replacement being written
    bool host = false;  // a read handed through to the host
  };

  // The node of a path, made on first touch with the host's bytes.
  int16_t Touch(std::string_view dos_path, Node** node, std::string* key = nullptr);
  // The node of a path when one exists, without reading the host.
  Node* Touched(std::string_view dos_path);
  OpenFile* FindOpen(HostHandle handle);
  uint32_t Now();

  HostPlatform& host_;
  std::map<std::string, Node> nodes_;  // key: the host path in upper case
  std::vector<std::string> order_;     // keys in the order first touched
  std::map<HostHandle, OpenFile> open_files_;
  HostHandle next_handle_ = 1 << 20;  // above any descriptor the host hands out
};

}  // namespace quorvane

#endif  // QUORVANE_PLATFORM_OVERLAY_PLATFORM_H_
