// A scratch tree under /tmp for the host platform's tests: bbs/ (drive C:),
// bbs/sub/, files/ (drive D:) and other/, removed again after each test.
#ifndef QUORVANE_PLATFORM_TESTING_HOST_PLATFORM_FIXTURE_H_
#define QUORVANE_PLATFORM_TESTING_HOST_PLATFORM_FIXTURE_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_platform.h"

namespace quorvane::testing_platform {

// Tests act through the HostPlatform that Make returns and check the outcome with Put, Exists,
// Contents, Mode and Listing, which use the host file system directly and so do not depend on the
// code under test.
class HostPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    // The working directory belongs to the whole process, so it is kept here and TearDown goes
    // back to it if a test has moved.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    saved_cwd_ = here;
    char dir[] = "/tmp/quorvane-host-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // Where /tmp is a symbolic link this gives the real path, the form getcwd reports, so the two
    // can be compared.
    root_ = std::filesystem::canonical(dir).string();
    // A parent has to stand before its child, since mkdir makes one level at a time.
    for (const char* sub : {"bbs", "bbs/sub", "files", "other"}) {
      ASSERT_EQ(mkdir(Host(sub).c_str(), 0755), 0) << sub;
    }
  }
  void TearDown() override {
    // Leaving comes before removing, so that the process does not stay in a deleted directory.
    ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
    std::filesystem::remove_all(root_);
  }

  std::string Host(std::string_view relative) const { return root_ + "/" + std::string(relative); }
  // The scratch root as a drive-less DOS path: "\TMP\QUORVANE-HOST-..." in upper case.
  std::string DosRoot() const {
    std::string dos = root_;
    for (char& c : dos) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
    return dos;
  }
  // Both drives are host directories under root_; other/ gets no letter and lies outside them.
  std::unique_ptr<HostPlatform> Make(NewFileCase new_case = NewFileCase::kAsGiven) const {
    return std::make_unique<HostPlatform>("C=" + Host("bbs") + ";D=" + Host("files"), new_case);
  }

  void Put(std::string_view relative, std::string_view contents, mode_t mode = 0644) const {
    const std::string path = Host(relative);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    // The mode is set apart from open because the umask does not trim fchmod, and because open
    // ignores its mode argument for a file that already exists.
    ASSERT_EQ(fchmod(fd, mode), 0);
    close(fd);
  }
  bool Exists(std::string_view relative) const {
    struct stat status;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(Host(relative).c_str(), &status) == 0;
  }
  std::string Contents(std::string_view relative) const {
    std::string text;
    int fd = open(Host(relative).c_str(), O_RDONLY);
    if (fd < 0) return "<missing>";
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    close(fd);
    return text;
  }
  mode_t Mode(std::string_view relative) const {
    struct stat status;
    // The mask drops the file type and keeps the permission and special bits. A result of 0 means
    // either a failed stat or a file with no permissions.
    return stat(Host(relative).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }
  // Every name in a host directory, hidden ones too, sorted.
  std::vector<std::string> Listing(std::string_view relative) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host(relative))) {
      names.push_back(entry.path().filename().string());
    }
    // The iterator gives names in no fixed order; sorting lets a test compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whole-file helpers through the platform.
  static int16_t WriteFile(Platform& platform, std::string_view path, std::string_view text) {
    HostHandle handle = -1;
    int16_t code = platform.Open(path, OpenMode::kReplace, &handle);
    if (code != kNoError) return code;
    code =
        platform.WriteAt(handle, 0, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (code != kNoError) {
      platform.Abandon(handle);
      return code;
    }
    // The replacement takes effect on Close, so its code decides whether the write succeeded.
    return platform.Close(handle);
  }
  static std::string ReadFile(Platform& platform, std::string_view path) {
    HostHandle handle = -1;
    int16_t code = platform.Open(path, OpenMode::kRead, &handle);
    if (code != kNoError) return "<error " + std::to_string(code) + ">";
    // One read of at most 4096 bytes: a longer file comes back cut to that length.
    std::string text(4096, '\0');
    size_t got = 0;
    code = platform.ReadAt(handle, 0, {reinterpret_cast<uint8_t*>(text.data()), text.size()}, &got);
    platform.Close(handle);
    if (code != kNoError) return "<error " + std::to_string(code) + ">";
    text.resize(got);
    return text;
  }

  std::string root_;
  std::string saved_cwd_;
};

// Sets TZ for one test, so that a mix-up of local time and UTC shows.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The value is copied at once, because a later setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    // An unset TZ means the system's zone and an empty one means UTC, so the destructor must tell
    // them apart.
    had_ = std::getenv("TZ") != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

}  // namespace quorvane::testing_platform

#endif  // QUORVANE_PLATFORM_TESTING_HOST_PLATFORM_FIXTURE_H_
