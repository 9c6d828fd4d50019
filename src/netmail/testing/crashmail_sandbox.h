// A scratch tree for running the installed crashmail, the FidoNet tosser for
// Linux, against the files we write. crashmail plays the node 2:2/9, fed by
// our system 2:2/5 without password. Tests are skipped when it is missing.
#ifndef QUORVANE_NETMAIL_TESTING_CRASHMAIL_SANDBOX_H_
#define QUORVANE_NETMAIL_TESTING_CRASHMAIL_SANDBOX_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::testing_netmail {

class CrashmailSandbox : public ::testing::Test {
 protected:
  // Skips the test when crashmail is not on PATH, naming the checks that did
  // not run; otherwise makes in/ out/ tmp/ net/ bad/ and dirs under root_.
  // Callers test IsSkipped() afterwards.
  void MakeSandbox(std::string_view checks, std::initializer_list<const char*> dirs = {}) {
    if (std::system("command -v crashmail >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "crashmail is not on PATH (Debian package crashmail): the " << checks
                   << " did not run";
    }
    // A test's platform may change into the tree; the process leaves it again.
    saved_cwd_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvane-crashmail-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* dir : {"in", "out", "tmp", "net", "bad"}) {
      std::filesystem::create_directory(root_ / dir);
    }
    for (const char* dir : dirs) std::filesystem::create_directories(root_ / dir);
  }

  // The prefs file: the paths of the tree, the two nodes, the netmail folder
  // net/ and the bad area bad/, then extra lines (ROUTE, AREA, EXPORT ...).
  void WritePrefs(const std::string& extra = "") {
    std::ofstream prefs(root_ / "prefs");
    const std::string r = root_.string();
    prefs << "SYSOP \"Test Sysop\"\n"
          << "LOGFILE \"" << r << "/log\"\n"
          << "LOGLEVEL 6\n"
          << "STATSFILE \"" << r << "/stats\"\n"
          << "DUPEFILE \"" << r << "/dupes\" 200\n"
          << "INBOUND \"" << r << "/in\"\n"
          << "OUTBOUND \"" << r << "/out\"\n"
          << "TEMPDIR \"" << r << "/tmp\"\n"
          << "CREATEPKTDIR \"" << r << "/tmp\"\n"
          << "PACKETDIR \"" << r << "/out\"\n"
          << "DEFAULTZONE 2\n"
          << "AKA 2:2/9\n"
          << "NODE 2:2/5 \"\" \"" << node_password_ << "\"\n"
          << "NETMAIL \"NETMAIL\" 2:2/9 MSG \"" << r << "/net\"\n"
          << "AREA \"BAD\" 2:2/9 MSG \"" << r << "/bad\"\n"
          << extra;
  }

  // The packet password crashmail checks on every packet from 2:2/5; empty:
  // none is checked.
  std::string node_password_;

  void TearDown() override {
    if (!saved_cwd_.empty()) std::filesystem::current_path(saved_cwd_);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Runs crashmail with the scratch prefs; what it said goes to the failure message.
  void RunCrashmail(const std::string& command) {
    const std::string r = root_.string();
    const std::string line =
        "crashmail SETTINGS '" + r + "/prefs' " + command + " >'" + r + "/console' 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << line << "\n"
                                            << HostFile("console") << HostFile("log");
  }

  std::string HostFile(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The names in a directory of the tree, sorted.
  std::vector<std::string> Names(const std::string& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_ / dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path root_;
  std::filesystem::path saved_cwd_;
};

}  // namespace quorvane::testing_netmail

#endif  // QUORVANE_NETMAIL_TESTING_CRASHMAIL_SANDBOX_H_
