// Construction, DOS path mapping, directories, times, clock, memory and
// console of the host platform; file handles are in host_platform_files.cpp.
#include "platform/host_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/dos_names.h"

namespace quorvane {

namespace {

constexpr size_t kConsoleBufferSize = 1 << 16;

// Lexical: "." and ".." are resolved without asking the host.
std::vector<std::string> SplitHostPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

std::string JoinHostPath(const std::vector<std::string>& parts, size_t count) {
  if (count == 0) return "/";
  std::string path;
  for (size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path;
}

bool IsUnder(const std::vector<std::string>& path, const std::vector<std::string>& root) {
  return root.size() <= path.size() && std::equal(root.begin(), root.end(), path.begin());
}

uint32_t PackLocalTime(time_t when) {
  struct tm local {};
  if (localtime_r(&when, &local) == nullptr) return PackDosTime(DosDateTime{});
  return PackDosTime(DosDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec});
}

}  // namespace

HostPlatform::HostPlatform(std::string_view drive_table, NewFileCase new_file_case, int console_fd)
    : new_file_case_(new_file_case), console_fd_(console_fd) {
  // umask can only be read by setting it; put the same value straight back.
  const mode_t mask = umask(0);
  umask(mask);
  new_file_mode_ = 0666 & ~mask;
  // New files are linked to their names through their descriptors here.
  if (access("/proc/self/fd", X_OK) == 0) linked_through_ = "/proc/self/fd";

  char here[4096];
  if (getcwd(here, sizeof here) != nullptr) cwd_ = SplitHostPath(here);

  while (!drive_table.empty()) {
    size_t end = drive_table.find(';');
    std::string_view entry = drive_table.substr(0, end);
    drive_table.remove_prefix(end == std::string_view::npos ? drive_table.size() : end + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.size() < 3 || entry[1] != '=') continue;
    const char letter = UpperAscii(entry.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') continue;
    std::string root(entry.substr(2));
    if (root[0] != '/') root = JoinHostPath(cwd_, cwd_.size()) + "/" + root;
    // Resolved as getcwd reports the current directory, so the two compare.
    if (char* real = realpath(root.c_str(), nullptr)) {
      root = real;
      free(real);
    }
    drives_[letter - 'A'] = SplitHostPath(root);
  }
  console_buffer_.reserve(kConsoleBufferSize);
}

HostPlatform::~HostPlatform() {
  ConsoleFlush();
  while (!open_files_.empty()) Abandon(open_files_.begin()->first);
  if (run_lock_ >= 0) close(run_lock_);
}

int16_t HostPlatform::LockRunDir(bool wait) {
  if (run_lock_ >= 0) return kNoError;
  Resolved dir;
  if (int16_t code = Resolve(CurrentDir(), kPathNotFound, &dir)) return code;
  int fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno, kPathNotFound);
  // flock, not a lock file: the kernel drops it with the process, so a
  // killed run leaves nothing that holds the next one back.
  while (flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return kAccessDenied;
    if (error == ENOLCK || error == EOPNOTSUPP) return kNoError;  // a drive that does not lock
    return FromErrno(error, kAccessDenied);
  }
  run_lock_ = fd;
  return kNoError;
}

int16_t HostPlatform::FromErrno(int error, int16_t not_found) {
  switch (error) {
    case ENOENT:
      return not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case EXDEV:
      return kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
      return kDiskWriteError;
    default:
      return kAccessDenied;  // EACCES, EPERM, EISDIR, EROFS, EEXIST, ...
  }
}

std::string HostPlatform::JoinPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string HostPlatform::NewName(std::string_view given) const {
  std::string name(given);
  if (new_file_case_ == NewFileCase::kLower) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
  }
  return name;
}

DirIndex* HostPlatform::IndexOf(const std::string& dir, int16_t* code) {
  if (DirIndex* index = indexes_.Find(dir)) return index;
  DirIndex index;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) {
    // A directory that may be entered but not listed still gives its files
    // by their exact names (see LookUp).
    if (errno != EACCES) {
      *code = kPathNotFound;
      return nullptr;
    }
  } else {
    ++directory_reads_;
    while (const dirent* entry = readdir(listing)) {
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") index.Add(name);
    }
    closedir(listing);
  }
  return &indexes_.Put(dir, std::move(index));
}

int16_t HostPlatform::LookUp(const std::string& dir, std::string_view name,
                             std::optional<std::string>* host_name) {
  int16_t code = kNoError;
  DirIndex* index = IndexOf(dir, &code);
  if (index == nullptr) return code;
  *host_name = index->Find(name);
  if (!host_name->has_value()) {
    // Made by someone else since the directory was read: one stat, no rescan.
    struct stat status;
    if (lstat(JoinPath(dir, name).c_str(), &status) == 0) {
      index->Add(name);
      *host_name = std::string(name);
    }
  }
  return kNoError;
}

int16_t HostPlatform::Resolve(std::string_view dos_path, int16_t bad_drive, Resolved* out) {
  *out = Resolved{};
  if (dos_path.find('\0') != std::string_view::npos) return kPathNotFound;
  DosPath parsed = ParseDosPath(dos_path);
  Components stack;
  size_t floor = 0;  // ".." may not climb above the drive's root
  if (parsed.drive != 0) {
    const std::optional<Components>& root = drives_[parsed.drive - 'A'];
    if (!root) return bad_drive;
    stack = (!parsed.rooted && IsUnder(cwd_, *root)) ? cwd_ : *root;
    floor = root->size();
  } else if (!parsed.rooted) {
    stack = cwd_;
  }
  size_t known = stack.size();  // stack[0, known) is spelled as on the host
  for (std::string& part : parsed.components) {
    if (part == ".") continue;
    if (part == "..") {
      if (stack.size() > floor) {
        stack.pop_back();
        known = std::min(known, stack.size());
      } else if (parsed.drive != 0) {
        return kPathNotFound;
      }
      continue;
    }
    stack.push_back(std::move(part));
  }

  std::string dir = JoinHostPath(stack, known);
  if (known == stack.size()) {
    // A root, the current directory or one above it: a directory without a
    // name of its own, which nothing may erase, rename or replace.
    out->path = dir;
    out->exists = true;
    return kNoError;
  }
  for (size_t i = known; i < stack.size(); ++i) {
    std::optional<std::string> host_name;
    int16_t code = LookUp(dir, stack[i], &host_name);
    if (code != kNoError) return code;
    if (i + 1 < stack.size()) {
      if (!host_name) return kPathNotFound;
      dir = JoinPath(dir, *host_name);
      continue;
    }
    out->dir = dir;
    out->given = stack[i];
    out->exists = host_name.has_value();
    out->name = host_name ? *host_name : NewName(stack[i]);
    out->path = JoinPath(dir, out->name);
  }
  return kNoError;
}

int16_t HostPlatform::HostPath(std::string_view dos_path, std::string* host_path) {
  Resolved resolved;
  int16_t code = Resolve(dos_path, kPathNotFound, &resolved);
  if (code == kNoError) *host_path = resolved.path;
  return code;
}

int16_t HostPlatform::MakeDir(std::string_view path) {
  Resolved target;
  int16_t code = Resolve(path, kPathNotFound, &target);
  if (code != kNoError) return code;
  if (target.exists || target.name.empty()) return kAccessDenied;
  if (mkdir(target.path.c_str(), 0777) != 0) return FromErrno(errno, kPathNotFound);
  indexes_.AddName(target.dir, target.name);
  indexes_.Put(target.path, DirIndex{});  // known to be empty: no need to read it
  return kNoError;
}

int16_t HostPlatform::ResolveOnDisk(std::string_view dos_path, Resolved* out) {
  struct stat status;
  for (;;) {
    if (int16_t code = Resolve(dos_path, kPathNotFound, out)) return code;
    if (!out->exists || out->name.empty() || lstat(out->path.c_str(), &status) == 0 ||
        errno != ENOENT) {
      return kNoError;
    }
    indexes_.RemoveName(out->dir, out->name);
  }
}

int16_t HostPlatform::CreateExclusive(std::string_view path) {
  Resolved target;
  int16_t code = ResolveOnDisk(path, &target);
  if (code != kNoError) return code;
  if (target.exists || target.name.empty()) return kAccessDenied;
  // O_EXCL: whoever creates the name first holds it, whatever we saw above.
  int fd = open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode_);
  if (fd < 0) return errno == EEXIST ? int16_t{kAccessDenied} : FromErrno(errno, kPathNotFound);
  close(fd);
  indexes_.AddName(target.dir, target.name);
  return kNoError;
}

void HostPlatform::Sleep(uint32_t milliseconds) {
  struct timespec wait = {static_cast<time_t>(milliseconds / 1000),
                          static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

int16_t HostPlatform::FindFiles(std::string_view pattern, uint8_t attribute_mask,
                                std::vector<DirEntry>* entries) {
  entries->clear();
  size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  const size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  Resolved dir;
  int16_t code = Resolve(pattern.substr(0, name_start), kPathNotFound, &dir);
  if (code != kNoError) return code;
  if (!dir.exists) return kPathNotFound;
  DirIndex* index = IndexOf(dir.path, &code);
  if (index == nullptr) return code;

  // Match gives the names sorted bytewise, so a search always lists the same
  // directory in the same order whatever order the host keeps it in. A search
  // by an exact name gives that spelling first, as path lookup prefers it.
  const std::string_view name_pattern = pattern.substr(name_start);
  std::vector<std::string> names = index->Match(name_pattern);
  if (!HasWildcard(name_pattern)) {
    auto exact = std::find(names.begin(), names.end(), name_pattern);
    if (exact != names.end()) std::rotate(names.begin(), exact, exact + 1);
  }
  for (const std::string& name : names) {
    // Names from remote systems could carry line ends into flow files.
    if (!IsDosSafeName(name)) continue;
    struct stat status;
    if (stat(JoinPath(dir.path, name).c_str(), &status) != 0) continue;
    uint8_t attributes = 0;
    if (S_ISDIR(status.st_mode)) {
      if ((attribute_mask & kAttrDirectory) == 0) continue;
      attributes |= kAttrDirectory;
    } else if (S_ISREG(status.st_mode)) {
      attributes |= kAttrArchive;
    } else {
      continue;  // devices, pipes and sockets are nothing DOS could open
    }
    if (name[0] == '.') {
      if ((attribute_mask & kAttrHidden) == 0) continue;
      attributes |= kAttrHidden;
    }
    if ((status.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    // DOS gives a directory no size; the host's block size would count in lists.
    const uint64_t size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
    entries->push_back(DirEntry{name, attributes, PackLocalTime(status.st_mtim.tv_sec), size});
  }
  return entries->empty() ? kNoMoreFiles : kNoError;
}

int16_t HostPlatform::GetFileTime(std::string_view path, uint32_t* dos_time) {
  Resolved target;
  int16_t code = Resolve(path, kPathNotFound, &target);
  if (code != kNoError) return code;
  // The lookup has already stat'ed a name the folder's index lacks.
  if (!target.exists) return kFileNotFound;
  struct stat status;
  if (stat(target.path.c_str(), &status) != 0) return FromErrno(errno, kFileNotFound);
  *dos_time = PackLocalTime(status.st_mtim.tv_sec);
  return kNoError;
}

int16_t HostPlatform::SetFileTime(std::string_view path, uint32_t dos_time) {
  Resolved target;
  int16_t code = Resolve(path, kPathNotFound, &target);
  if (code != kNoError) return code;
  const DosDateTime t = UnpackDosTime(dos_time);
  struct tm local {};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;  // whichever applies on that date
  const struct timespec times[2] = {{0, UTIME_OMIT}, {mktime(&local), 0}};
  if (utimensat(AT_FDCWD, target.path.c_str(), times, 0) != 0) {
    return FromErrno(errno, kFileNotFound);
  }
  return kNoError;
}

std::string HostPlatform::CurrentDir() {
  int drive = -1;  // the drive with the deepest root holding the directory
  for (int i = 0; i < 26; ++i) {
    if (drives_[i] && IsUnder(cwd_, *drives_[i]) &&
        (drive < 0 || drives_[i]->size() > drives_[drive]->size())) {
      drive = i;
    }
  }
  std::string text;
  size_t first = 0;
  if (drive >= 0) {
    text = {static_cast<char>('A' + drive), ':'};
    first = drives_[drive]->size();
  }
  text += '\\';
  for (size_t i = first; i < cwd_.size(); ++i) {
    if (i > first) text += '\\';
    text += cwd_[i];
  }
  return text;
}

int16_t HostPlatform::ChangeDir(std::string_view path) {
  Resolved target;
  int16_t code = Resolve(path, kInvalidDrive, &target);
  if (code != kNoError) return code;
  if (!target.exists) return kPathNotFound;
  if (chdir(target.path.c_str()) != 0) return FromErrno(errno, kPathNotFound);
  // Kept as the DOS path named it, so a drive reached through a symbolic
  // link inside it still shows as that drive.
  cwd_ = SplitHostPath(target.path);
  return kNoError;
}

ClockReading HostPlatform::ReadClock() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  ClockReading reading;
  reading.year = static_cast<uint16_t>(local.tm_year + 1900);
  reading.month = static_cast<uint16_t>(local.tm_mon + 1);
  reading.day = static_cast<uint16_t>(local.tm_mday);
  reading.day_of_week = static_cast<uint16_t>(local.tm_wday);
  reading.hour = static_cast<uint16_t>(local.tm_hour);
  reading.minute = static_cast<uint16_t>(local.tm_min);
  reading.second = static_cast<uint16_t>(std::min(local.tm_sec, 59));  // no leap second
  reading.hundredths = static_cast<uint16_t>(now.tv_nsec / 10'000'000);
  return reading;
}

uint16_t HostPlatform::TimerTicks() {
  // A thousand times the BIOS rate of 18.2 Hz, so that the millisecond-wait
  // calibration at start-up takes a tenth of a millisecond.
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
  return static_cast<uint16_t>(micros / 55);
}

uint64_t HostPlatform::FreeMemory() {
  int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::string text(8192, '\0');
    size_t size = 0;
    ssize_t got = 0;
    while (size < text.size() && (got = read(fd, text.data() + size, text.size() - size)) > 0) {
      size += static_cast<size_t>(got);
    }
    close(fd);
    text.resize(size);
    size_t at = text.find("MemAvailable:");
    if (at != std::string::npos) {
      return std::strtoull(text.c_str() + at + 13, nullptr, 10) * 1024;  // given in kB
    }
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * page_size : 0;
}

void HostPlatform::ConsoleWrite(std::string_view text) {
  if (console_buffer_.size() + text.size() > kConsoleBufferSize) {
    ConsoleFlush();
    // A piece the buffer cannot hold goes out as it is, not copied first.
    if (text.size() > kConsoleBufferSize) {
      WriteConsole(text);
      return;
    }
  }
  console_buffer_.append(text);
}

void HostPlatform::ConsoleFlush() {
  WriteConsole(console_buffer_);
  console_buffer_.clear();
}

void HostPlatform::WriteConsole(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(console_fd_, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;  // a closed console loses the text, as DOS would
    done += static_cast<size_t>(wrote);
  }
}

std::unique_ptr<HostPlatform> HostPlatformFromEnvironment() {
  const char* drives = std::getenv("QUORVANE_DRIVES");
  const char* new_case = std::getenv("QUORVANE_CASE");
  const bool lower = new_case != nullptr && UpperAscii(new_case) == "LOWER";
  return std::make_unique<HostPlatform>(drives != nullptr ? drives : "",
                                        lower ? NewFileCase::kLower : NewFileCase::kAsGiven);
}

}  // namespace quorvane
