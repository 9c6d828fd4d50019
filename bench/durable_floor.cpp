// The floor of a job that must keep what it writes through a power cut: read
// its inputs, write the bytes it changes in place or the new file it makes,
// and sync them. Nothing of the program's own is used, so that the floor
// holds whatever the program does.
//   durable_floor diff OLD NEW > PATCH   the pages NEW changed in OLD
//   durable_floor STEP...                each in turn, one of:
//     apply FILE PATCH   read FILE whole, write PATCH into it, fdatasync it
//     read FILE          read FILE whole
//     new FILE SIZE      write SIZE bytes as the new file FILE (what bytes
//                        costs the same), fdatasync it, fsync its directory
// A patch is a list of runs: a 64-bit offset, a 32-bit length (both in host
// order: the patch never leaves the machine) and the bytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const char* path) {
  std::string bytes;
  if (FILE* in = std::fopen(path, "rb")) {
    char buffer[1 << 16];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      bytes.append(buffer, got);
    std::fclose(in);
  }
  return bytes;
}

int Diff(const char* old_path, const char* new_path) {
  const std::string before = ReadAll(old_path), after = ReadAll(new_path);
  if (before.size() != after.size()) {
    std::fprintf(stderr, "%s and %s differ in length\n", old_path, new_path);
    return 1;
  }
  // Whole pages, the unit the disk writes: each run of pages that holds a
  // changed byte goes in one write, so the floor dirties no page the job
  // does not and makes the fewest calls.
  constexpr size_t kPage = 4096;
  std::string patch;
  for (size_t page = 0; page < after.size(); page += kPage) {
    auto changed = [&](size_t at) {
      size_t n = std::min(kPage, after.size() - at);
      return std::memcmp(before.data() + at, after.data() + at, n) != 0;
    };
    if (!changed(page)) continue;
    size_t end = page + kPage;
    while (end < after.size() && changed(end)) end += kPage;
    end = std::min(end, after.size());
    uint64_t offset = page;
    uint32_t length = static_cast<uint32_t>(end - page);
    patch.append(reinterpret_cast<const char*>(&offset), sizeof offset);
    patch.append(reinterpret_cast<const char*>(&length), sizeof length);
    patch.append(after, page, length);
    page = end - kPage;
  }
  std::fwrite(patch.data(), 1, patch.size(), stdout);
  return 0;
}

void ReadThrough(int fd) {
  static std::vector<char> buffer(128 * 1024);
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
}

int Read(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  ReadThrough(fd);
  close(fd);
  return 0;
}

int New(const char* to, const char* size) {
  const std::string bytes(std::strtoull(size, nullptr, 10), 'x');
  int fd = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      fdatasync(fd) != 0 || close(fd) != 0) {
    std::perror(to);
    return 1;
  }
  std::string dir(to);
  dir = dir.find('/') == std::string::npos ? "." : dir.substr(0, dir.rfind('/'));
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir_fd < 0 || fsync(dir_fd) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  close(dir_fd);
  return 0;
}

int Apply(const char* path, const char* patch_path) {
  int fd = open(path, O_RDWR);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  ReadThrough(fd);
  const std::string patch = ReadAll(patch_path);
  for (size_t at = 0; at + 12 <= patch.size();) {
    uint64_t offset = 0;
    uint32_t length = 0;
    std::memcpy(&offset, patch.data() + at, sizeof offset);
    std::memcpy(&length, patch.data() + at + 8, sizeof length);
    at += 12;
    if (pwrite(fd, patch.data() + at, length, static_cast<off_t>(offset)) != length) {
      std::perror(path);
      return 1;
    }
    at += length;
  }
  if (fdatasync(fd) != 0 || close(fd) != 0) {
    std::perror(path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "diff") == 0) return Diff(argv[2], argv[3]);
  for (int i = 1; i < argc || argc == 1;) {
    const std::string step = argc == 1 ? "" : argv[i];
    const int operands = step == "read" ? 1 : step == "apply" || step == "new" ? 2 : 0;
    if (operands == 0 || i + operands >= argc) {
      std::fprintf(stderr,
                   "usage: durable_floor diff OLD NEW | durable_floor STEP...\n"
                   "  STEP: apply FILE PATCH | read FILE | new FILE SIZE\n");
      return 2;
    }
    int failed = step == "read"    ? Read(argv[i + 1])
                 : step == "apply" ? Apply(argv[i + 1], argv[i + 2])
                                   : New(argv[i + 1], argv[i + 2]);
    if (failed) return failed;
    i += 1 + operands;
  }
  return 0;
}
