// The floor of a job that changes files in place and must keep the change
// through a power cut: read each file whole, write the bytes the job changed
// at their offsets, and fdatasync it. Nothing of the program's own is used,
// so that the floor holds whatever the program does.
//   durable_floor diff OLD NEW > PATCH   the runs of bytes NEW changed in OLD
//   durable_floor apply FILE PATCH...    read FILE, write PATCH into it, sync
// A patch is a list of runs: a 64-bit offset, a 32-bit length (both in host
// order: the patch never leaves the machine) and the bytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const char* path) {
  std::string bytes;
  if (FILE* in = std::fopen(path, "rb")) {
    char buffer[1 << 16];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, got);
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

int Apply(const char* path, const char* patch_path) {
  int fd = open(path, O_RDWR);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  std::vector<char> buffer(128 * 1024);
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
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
  if (argc >= 4 && argc % 2 == 0 && std::strcmp(argv[1], "apply") == 0) {
    for (int i = 2; i < argc; i += 2) {
      if (int failed = Apply(argv[i], argv[i + 1])) return failed;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: durable_floor diff OLD NEW | apply FILE PATCH...\n");
  return 2;
}
