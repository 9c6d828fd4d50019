// File handles, erase and rename of the host platform.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos_names.h"
#include "platform/host_platform.h"

namespace quorvane {

namespace {

// A replacement's bytes are handed to the disk in steps of this size.
constexpr uint64_t kWriteBackStep = 8u << 20;

// Renames a new file into place without ever taking the place of one that
// another program made meanwhile, such as a tosser's netmail of the same number.
int RenameAsNew(const std::string& from, const std::string& to) {
  int result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    result = rename(from.c_str(), to.c_str());  // a file system without it
  }
  return result;
}

}  // namespace

HostPlatform::OpenFile* HostPlatform::FindOpen(HostHandle handle) {
  auto entry = open_files_.find(handle);
  return entry == open_files_.end() ? nullptr : &entry->second;
}

int16_t HostPlatform::Open(std::string_view path, OpenMode mode, HostHandle* handle) {
  *handle = -1;
  Resolved target;
  int16_t code = Resolve(path, kPathNotFound, &target);
  if (code != kNoError) return code;
  if (mode == OpenMode::kReplaceAsNamed && !target.exists && !target.name.empty()) {
    target.name = target.given;
    target.path = JoinPath(target.dir, target.name);
  }
  if (mode == OpenMode::kReplace || mode == OpenMode::kReplaceAsNamed) {
    return OpenReplace(target, handle);
  }
  if (mode == OpenMode::kScratch) return OpenScratch(target, handle);

  // Append is read-write too: the text layer looks for a Ctrl-Z at the end
  // and cuts it off. Its writes go to the end wherever it stands, so that a
  // line another program (binkd) adds meanwhile is not written over.
  int flags = mode == OpenMode::kRead ? O_RDONLY : O_RDWR;
  if (mode == OpenMode::kAppend) flags |= O_APPEND;
  int fd = open(target.path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno, kFileNotFound);
  struct stat status;
  if (fstat(fd, &status) != 0) {
    code = FromErrno(errno, kFileNotFound);
  } else if (S_ISDIR(status.st_mode)) {
    code = kAccessDenied;
  } else if (mode != OpenMode::kRead && (status.st_mode & S_IWUSR) == 0) {
    code = kAccessDenied;  // read-only, even for root
  }
  if (code != kNoError) {
    close(fd);
    return code;
  }
  open_files_[fd] = OpenFile{mode, {}, {}};
  *handle = fd;
  return kNoError;
}

int16_t HostPlatform::CanReplace(std::string_view path, OpenMode /*mode*/, bool* exists) {
  *exists = false;
  Resolved target;
  if (int16_t code = ResolveOnDisk(path, &target)) return code;
  if (target.name.empty()) return kAccessDenied;
  if (access(target.dir.c_str(), W_OK | X_OK) != 0) return FromErrno(errno, kPathNotFound);
  struct stat status;
  *exists = target.exists && stat(target.path.c_str(), &status) == 0;
  if (*exists && (S_ISDIR(status.st_mode) || (status.st_mode & S_IWUSR) == 0)) {
    return kAccessDenied;
  }
  return kNoError;
}

int16_t HostPlatform::OpenNew(std::string_view path, OpenMode mode, HostHandle* handle) {
  *handle = -1;
  if (mode != OpenMode::kReplace && mode != OpenMode::kReplaceAsNamed) return kAccessDenied;
  Resolved target;
  if (int16_t code = ResolveOnDisk(path, &target)) return code;
  if (target.name.empty() || target.exists) return kAccessDenied;
  if (mode == OpenMode::kReplaceAsNamed) {
    target.name = target.given;
    target.path = JoinPath(target.dir, target.name);
  }
  // The lookup tried the name as given; the case setting may spell it
  // otherwise (2.msg, as a tosser names its netmail too).
  struct stat status;
  if (target.name != target.given && lstat(target.path.c_str(), &status) == 0) {
    return kAccessDenied;
  }
  return OpenReplace(target, handle);
}

int16_t HostPlatform::OpenScratch(const Resolved& target, HostHandle* handle) {
  if (target.name.empty()) return kAccessDenied;
  struct stat status;
  if (target.exists && stat(target.path.c_str(), &status) == 0 &&
      (S_ISDIR(status.st_mode) || (status.st_mode & S_IWUSR) == 0)) {
    return kAccessDenied;
  }
  int fd = open(target.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, new_file_mode_);
  if (fd < 0) return FromErrno(errno, kPathNotFound);
  if (!target.exists) indexes_.AddName(target.dir, target.name);
  open_files_[fd] = OpenFile{OpenMode::kScratch, {}, target};
  *handle = fd;
  return kNoError;
}

int16_t HostPlatform::OpenReplace(const Resolved& target, HostHandle* handle) {
  if (target.name.empty()) return kAccessDenied;
  mode_t mode = new_file_mode_;
  struct stat old_file;
  const bool replacing = target.exists && stat(target.path.c_str(), &old_file) == 0;
  if (replacing) {
    if (S_ISDIR(old_file.st_mode) || (old_file.st_mode & S_IWUSR) == 0) return kAccessDenied;
    mode = old_file.st_mode & 07777;
  }
  // A new file is written without a name (O_TMPFILE) and linked to its own
  // at Close: its folder then sees one entry made, where a temporary name
  // costs two made and one removed (the robot's notices spent most of their
  // time in ext4's folder searches), and a crash leaves nothing behind.
  // Without /proc to link through, or O_TMPFILE, it takes a temporary name.
  if (!replacing && !linked_through_.empty()) {
    // Its mode exactly, as a temporary's fchmod gives it, whatever the umask.
    int fd = open(target.dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0 && fchmod(fd, mode) == 0) {
      open_files_[fd] = OpenFile{OpenMode::kReplace, {}, target};
      *handle = fd;
      return kNoError;
    }
    if (fd >= 0) close(fd);
  }
  // Same directory, so the rename on Close stays on one file system.
  std::string temp;
  int fd = -1;
  if (int16_t code = OpenTemporary(target.dir, mode, &temp, &fd)) return code;
  if (replacing && (old_file.st_uid != geteuid() || old_file.st_gid != getegid())) {
    if (fchown(fd, old_file.st_uid, old_file.st_gid) != 0) {
      // Only root may give a file away; the contents matter more.
    }
  }
  open_files_[fd] = OpenFile{OpenMode::kReplace, std::move(temp), target};
  *handle = fd;
  return kNoError;
}

int16_t HostPlatform::ReadAt(HostHandle handle, uint64_t offset, std::span<uint8_t> buffer,
                             size_t* got) {
  *got = 0;
  if (FindOpen(handle) == nullptr) return kInvalidHandle;
  size_t total = 0;
  while (total < buffer.size()) {
    ssize_t n = pread(handle, buffer.data() + total, buffer.size() - total,
                      static_cast<off_t>(offset + total));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *got = total;
      return errno == EIO ? int16_t{kReadPastEnd} : FromErrno(errno, kFileNotFound);
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  *got = total;
  return kNoError;
}

int16_t HostPlatform::WriteAt(HostHandle handle, uint64_t offset, std::span<const uint8_t> data) {
  OpenFile* file = FindOpen(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->mode == OpenMode::kRead) return kAccessDenied;
  // A replacement is synced when it is closed: its writing back starts as it
  // grows, so that the sync of a large file does not wait for all of it.
  if (file->mode == OpenMode::kReplace && offset >= file->written_back + kWriteBackStep) {
    sync_file_range(handle, static_cast<off_t>(file->written_back),
                    static_cast<off_t>(offset - file->written_back), SYNC_FILE_RANGE_WRITE);
    file->written_back = offset;
  }
  const bool append = file->mode == OpenMode::kAppend;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = append ? write(handle, data.data() + done, data.size() - done)
                       : pwrite(handle, data.data() + done, data.size() - done,
                                static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FromErrno(errno, kDiskWriteError);
    if (n == 0) return kDiskWriteError;
    done += static_cast<size_t>(n);
  }
  return kNoError;
}

int16_t HostPlatform::FileSize(HostHandle handle, uint64_t* size) {
  if (FindOpen(handle) == nullptr) return kInvalidHandle;
  struct stat status;
  if (fstat(handle, &status) != 0) return FromErrno(errno, kFileNotFound);
  *size = static_cast<uint64_t>(status.st_size);
  return kNoError;
}

int16_t HostPlatform::Truncate(HostHandle handle, uint64_t size) {
  const OpenFile* file = FindOpen(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->mode == OpenMode::kRead) return kAccessDenied;
  if (ftruncate(handle, static_cast<off_t>(size)) != 0) return FromErrno(errno, kDiskWriteError);
  return kNoError;
}

int16_t HostPlatform::Sync(HostHandle handle) {
  if (FindOpen(handle) == nullptr) return kInvalidHandle;
  if (fdatasync(handle) != 0) return FromErrno(errno, kDiskWriteError);
  return kNoError;
}

int16_t HostPlatform::SyncDir(std::string_view dir) { return SyncThroughDir(dir, fsync); }

int16_t HostPlatform::SyncFileSystem(std::string_view dir) { return SyncThroughDir(dir, syncfs); }

int16_t HostPlatform::SyncThroughDir(std::string_view dir, int (*sync)(int fd)) {
  Resolved target;
  int16_t code = Resolve(dir, kPathNotFound, &target);
  if (code != kNoError) return code;
  int fd = open(target.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno, kPathNotFound);
  code = sync(fd) == 0 ? int16_t{kNoError} : FromErrno(errno, kDiskWriteError);
  close(fd);
  return code;
}

int16_t HostPlatform::Close(HostHandle handle) { return CloseReplacing(handle, true); }

int16_t HostPlatform::CloseUnsynced(HostHandle handle) { return CloseReplacing(handle, false); }

int16_t HostPlatform::CloseReplacing(HostHandle handle, bool sync) {
  auto entry = open_files_.find(handle);
  if (entry == open_files_.end()) return kInvalidHandle;
  const OpenFile file = std::move(entry->second);
  open_files_.erase(entry);
  const bool replace = file.mode == OpenMode::kReplace;
  int16_t code = kNoError;
  // On disk before the rename, so that a crash leaves the old file or the
  // new one, never a part of either.
  if (replace && sync && fdatasync(handle) != 0) code = FromErrno(errno, kDiskWriteError);
  if (file.unnamed()) {
    if (code == kNoError) code = NameUnnamed(handle, file.target, sync);
    if (close(handle) != 0 && errno != EINTR && code == kNoError) {
      code = FromErrno(errno, kDiskWriteError);
    }
    if (code == kNoError) indexes_.AddName(file.target.dir, file.target.name);
    return code;
  }
  if (close(handle) != 0 && errno != EINTR && code == kNoError) {
    code = FromErrno(errno, kDiskWriteError);
  }
  if (!replace) return code;
  if (code == kNoError && !file.target.exists) {
    if (RenameAsNew(file.temp_path, file.target.path) != 0) code = FromErrno(errno, kPathNotFound);
  } else if (code == kNoError && rename(file.temp_path.c_str(), file.target.path.c_str()) != 0) {
    code = FromErrno(errno, kPathNotFound);
  }
  if (code != kNoError) {
    unlink(file.temp_path.c_str());
    return code;
  }
  indexes_.AddName(file.target.dir, file.target.name);
  return kNoError;
}

int16_t HostPlatform::NameUnnamed(HostHandle handle, const Resolved& target, bool sync) {
  const std::string descriptor = linked_through_ + "/" + std::to_string(handle);
  // Like a rename as new, a link never takes the place of a file.
  if (linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, target.path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return kNoError;
  }
  // A name taken meanwhile, a full or read-only folder: that is the failure.
  const int error = errno;
  if (error != ENOENT && error != EXDEV && error != EPERM && error != EOPNOTSUPP &&
      error != ENOSYS && error != EINVAL) {
    return FromErrno(error, kPathNotFound);
  }
  // A host whose /proc links nothing: the bytes go to a temporary name, as
  // a replacement's do, and every later new file takes one from the start.
  linked_through_.clear();
  struct stat status;
  if (fstat(handle, &status) != 0) return FromErrno(errno, kAccessDenied);
  std::string temp;
  int out = -1;
  if (int16_t code = OpenTemporary(target.dir, status.st_mode & 07777, &temp, &out)) return code;
  int16_t code = CopyBytes(handle, out);
  if (code == kNoError && sync && fdatasync(out) != 0) code = FromErrno(errno, kDiskWriteError);
  if (close(out) != 0 && errno != EINTR && code == kNoError) code = FromErrno(errno, kDiskWriteError);
  if (code == kNoError && RenameAsNew(temp, target.path) != 0) code = FromErrno(errno, kPathNotFound);
  if (code != kNoError) unlink(temp.c_str());
  return code;
}

void HostPlatform::Abandon(HostHandle handle) {
  auto entry = open_files_.find(handle);
  if (entry == open_files_.end()) return;
  const OpenFile file = std::move(entry->second);
  open_files_.erase(entry);
  close(handle);
  if (file.mode == OpenMode::kReplace && !file.unnamed()) unlink(file.temp_path.c_str());
}

int16_t HostPlatform::Erase(std::string_view path) {
  Resolved target;
  int16_t code = Resolve(path, kPathNotFound, &target);
  if (code != kNoError) return code;
  if (!target.exists) return kFileNotFound;
  if (target.name.empty()) return kAccessDenied;
  struct stat status;
  if (lstat(target.path.c_str(), &status) != 0) return FromErrno(errno, kFileNotFound);
  if (S_ISDIR(status.st_mode)) return kAccessDenied;
  if (!S_ISLNK(status.st_mode) && (status.st_mode & S_IWUSR) == 0) return kAccessDenied;
  if (unlink(target.path.c_str()) != 0) return FromErrno(errno, kFileNotFound);
  indexes_.RemoveName(target.dir, target.name);
  return kNoError;
}

int16_t HostPlatform::Rename(std::string_view from_path, std::string_view to_path) {
  return RenameFile(from_path, to_path, false);
}

int16_t HostPlatform::RenameAsNamed(std::string_view from_path, std::string_view to_path) {
  return RenameFile(from_path, to_path, true);
}

int16_t HostPlatform::RenameFile(std::string_view from_path, std::string_view to_path,
                                 bool as_named) {
  Resolved from, to;
  int16_t code = Resolve(from_path, kPathNotFound, &from);
  if (code != kNoError) return code;
  if (!from.exists) return kFileNotFound;
  if (from.name.empty()) return kAccessDenied;
  code = Resolve(to_path, kPathNotFound, &to);
  if (code != kNoError) return code;
  if (to.name.empty()) return kAccessDenied;

  std::string new_name = to.name, new_path = to.path;
  if (!to.exists && as_named) {
    new_name = to.given;
    new_path = JoinPath(to.dir, new_name);
  } else if (!to.exists && UpperAscii(to.given) == UpperAscii(from.name)) {
    // Moved under its own name: it keeps its spelling, whatever the case setting.
    new_name = from.name;
    new_path = JoinPath(to.dir, new_name);
  } else if (to.exists) {
    // DOS never renames onto an existing file; a change of case is no clash.
    if (to.path != from.path) return kAccessDenied;
    new_name = NewName(to.given);
    new_path = JoinPath(to.dir, new_name);
    if (new_path == from.path) return kNoError;
  }
  struct stat status;
  if (lstat(from.path.c_str(), &status) != 0) return FromErrno(errno, kFileNotFound);
  // NOREPLACE closes the gap between the check above and the rename.
  int result = renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, new_path.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    result = rename(from.path.c_str(), new_path.c_str());  // a file system without it
  }
  if (result != 0) {
    if (errno != EXDEV) return FromErrno(errno, kFileNotFound);
    if (S_ISDIR(status.st_mode)) return kNotSameDevice;
    code = CopyAcross(from.path, new_path);
    if (code != kNoError) return code;
  }
  indexes_.RemoveName(from.dir, from.name);
  indexes_.AddName(to.dir, new_name);
  if (S_ISDIR(status.st_mode)) {
    indexes_.ForgetTree(from.path);
    indexes_.ForgetTree(new_path);
  }
  return kNoError;
}

int16_t HostPlatform::OpenTemporary(const std::string& dir, mode_t mode, std::string* path,
                                    int* fd) {
  // The dot keeps a temporary that a crash leaves out of ordinary searches.
  *path = JoinPath(dir, std::string(kReplacementPrefix) + "XXXXXX");
  *fd = mkostemp(path->data(), O_CLOEXEC);
  if (*fd < 0) return FromErrno(errno, kPathNotFound);
  if (fchmod(*fd, mode) == 0) return kNoError;
  const int16_t code = FromErrno(errno, kAccessDenied);
  close(*fd);
  unlink(path->c_str());
  *fd = -1;
  return code;
}

int16_t HostPlatform::CopyBytes(int in, int out) {
  std::string buffer(1 << 16, '\0');
  for (off_t at = 0;;) {
    ssize_t got = pread(in, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == EIO ? int16_t{kReadPastEnd} : FromErrno(errno, kFileNotFound);
    if (got == 0) return kNoError;
    for (ssize_t done = 0; done < got;) {
      ssize_t wrote = write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return wrote < 0 ? FromErrno(errno, kDiskWriteError) : int16_t{kDiskWriteError};
      done += wrote;
    }
    at += got;
  }
}

int16_t HostPlatform::CopyAcross(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FromErrno(errno, kFileNotFound);
  struct stat status;
  if (fstat(in, &status) != 0) {
    const int16_t code = FromErrno(errno, kFileNotFound);
    close(in);
    return code;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int16_t code = FromErrno(errno, kPathNotFound);
    close(in);
    return code;
  }
  int16_t code = CopyBytes(in, out);
  // A rename keeps the mode and the date, so the copy does too.
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (code == kNoError && (fchmod(out, status.st_mode & 07777) != 0 || futimens(out, times) != 0 ||
                           fdatasync(out) != 0)) {
    code = FromErrno(errno, kDiskWriteError);
  }
  close(in);
  if (close(out) != 0 && errno != EINTR && code == kNoError) {
    code = FromErrno(errno, kDiskWriteError);
  }
  if (code == kNoError && unlink(from.c_str()) != 0) code = FromErrno(errno, kAccessDenied);
  if (code != kNoError) unlink(to.c_str());
  return code;
}

}  // namespace quorvane
