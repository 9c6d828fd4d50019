// Interoperability of the rescan packets with crashmail, a FidoNet tosser for
// Linux: what we pack, it tosses into an echomail area of *.msg files, where
// our netmail reader reads it back. Skipped when crashmail is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/rescan.h"
#include "msgbase/testing/base_fixture.h"
#include "netmail/netmail.h"
#include "netmail/testing/crashmail_sandbox.h"
#include "platform/dos.h"
#include "platform/host_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

using testing_msgbase::BaseBuilder;
using testing_msgbase::TestMessage;

constexpr uint16_t kFtsPrivateBit = 1;
constexpr uint16_t kFtsSentBit = 8;  // crashmail marks what it tosses into an area

class RescanCrashmailTest : public testing_netmail::CrashmailSandbox {
 protected:
  void SetUp() override {
    MakeSandbox("rescan packet interoperability checks", {"bbs/out", "echo"});
    if (IsSkipped()) return;
    WritePrefs("AREA \"FILES_ECHO\" 2:2/9 MSG \"" + root_.string() +
               "/echo\"\n"
               "EXPORT %2:2/5\n");
  }

  // Runs one rescan request of 2/9 on the base in bbs/, as the area manager would.
  void Rescan(RescanTable& table) {
    const int console =
        ::open((root_ / "console-rescan").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(console, 0);
    HostPlatform platform("C=" + (root_ / "bbs").string(), NewFileCase::kAsGiven, console);
    Dos dos(platform);
    dos.ChangeDir("C:\\");  // the message base is opened by its bare names
    RunContext run(dos);
    run.settings.OUTBOUND = "C:\\OUT";
    run.bbs_config.OwnNet = 2;
    run.bbs_config.OwnNode = 5;
    run.settings.PacketPasswords = packet_passwords_;
    auto request = std::make_unique<NetmailMessage>();
    request->OriginNet = 2;
    request->OriginNode = 9;
    try {
      RescanExport(run, *request, table);
    } catch (const FatalStop& stop) {
      FAIL() << stop.message;
    }
    EXPECT_EQ(TakeIoError(run), kNoError);
    platform.ConsoleFlush();
    ::close(console);
  }

  std::vector<PacketPasswordEntry> packet_passwords_;
};

TEST_F(RescanCrashmailTest, TwoRequestsInOnePacketAreTossedWhole) {
  const std::string subject72(72, 'S');
  BaseBuilder base;
  TestMessage first;
  first.board = 1;
  first.posted_date = "04-07-89";
  first.posted_time = "09:05";
  first.to_name = "All";
  first.subject = "New files";
  first.attributes = kPrivateBit | kReceivedBit;  // received here, not a file attach there
  // As stored by the BBS: a line across the block boundary, lone CR, SoftCr.
  first.blocks = {"Hello all\r\n" + std::string(240, 'x'), "yz\r\nsecond\x8d\rline\r\n"};
  base.Add(first);
  base.Add({.board = 2, .blocks = {"other board\r\n"}});
  TestMessage long_subject;
  long_subject.board = 1;
  long_subject.posted_date = "12-31-95";
  long_subject.posted_time = "23:59";
  long_subject.subject = subject72;
  long_subject.blocks = {"text\r\n"};
  base.Add(long_subject);
  for (const auto& [name, bytes] : base.Bytes()) {
    std::ofstream(root_ / "bbs" / name, std::ios::binary) << bytes;
  }

  RescanTable table;
  table[0] = {"FILES_ECHO", true, 0};
  Rescan(table);
  table[0] = {"FILES_ECHO", true, 1};  // the second request asks for the last one again
  Rescan(table);
  ASSERT_EQ(Names("bbs/out"), std::vector<std::string>{"00020009.OUT"});
  EXPECT_EQ(HostFile("console-rescan"),
            "ReScanning message 1\rReScanning message 3\rReScanning message 3\r");

  // crashmail tosses only *.pkt names.
  fs::rename(root_ / "bbs/out/00020009.OUT", root_ / "in/00000001.pkt");
  RunCrashmail("TOSS");
  EXPECT_TRUE(Names("in").empty()) << "a bad packet stays behind\n" << HostFile("console");
  EXPECT_TRUE(Names("bad").empty()) << HostFile("console");
  ASSERT_EQ(Names("echo"), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}))
      << HostFile("console") << HostFile("log");

  HostPlatform platform("C=" + root_.string(), NewFileCase::kAsGiven);
  Dos dos(platform);
  RunContext run(dos);
  const std::string first_text = first.blocks[0] + first.blocks[1];
  struct Want {
    const char* name;
    const char* to;
    std::string subject;
    const char* date;
    uint16_t attributes;
    std::string text;  // as stored in our base; crashmail adds its PATH line
  } wants[] = {
      {"2.msg", "All", "New files", "07 Apr 89 09:05:00 ", kFtsPrivateBit, first_text},
      {"3.msg", "John Doe", subject72.substr(0, 71), "31 Dec 95 23:59:00 ", 0, "text\r\n"},
      {"4.msg", "John Doe", subject72.substr(0, 71), "31 Dec 95 23:59:00 ", 0, "text\r\n"},
  };
  for (const Want& want : wants) {
    auto msg = std::make_unique<NetmailMessage>();
    ReadNetmail(run, "C:\\ECHO\\" + std::string(want.name), msg.get());
    ASSERT_EQ(TakeIoError(run), kNoError) << want.name;
    EXPECT_EQ(msg->FromName, "Sysop") << want.name;
    EXPECT_EQ(msg->ToName, want.to) << want.name;
    EXPECT_EQ(msg->Subject, want.subject) << want.name;
    EXPECT_EQ(msg->DateTimeText, want.date) << want.name;
    EXPECT_EQ(msg->Attributes, want.attributes | kFtsSentBit) << want.name;
    const std::string file = HostFile("echo/" + std::string(want.name));
    ASSERT_GT(file.size(), kNetmailHeaderSize) << want.name;
    const size_t end = file.find('\0', kNetmailHeaderSize);
    const std::string text = file.substr(kNetmailHeaderSize, end - kNetmailHeaderSize);
    EXPECT_EQ(text, want.text + "\x01PATH: 2/9\r") << want.name;
  }
}

// The control file stores the password in capitals; crashmail compares it
// without regard to case, so a link whose password was set in lower case
// takes the packet, and one without it is refused.
TEST_F(RescanCrashmailTest, PacketPasswordInCapitalsPassesALowerCaseLinkPassword) {
  node_password_ = "secret";
  WritePrefs("AREA \"FILES_ECHO\" 2:2/9 MSG \"" + root_.string() +
             "/echo\"\n"
             "EXPORT %2:2/5\n");
  BaseBuilder base;
  base.Add({.board = 1, .blocks = {"rescanned\r\n"}});
  for (const auto& [name, bytes] : base.Bytes()) {
    std::ofstream(root_ / "bbs" / name, std::ios::binary) << bytes;
  }
  RescanTable table;
  table[0] = {"FILES_ECHO", true, 0};
  Rescan(table);  // no password
  fs::rename(root_ / "bbs/out/00020009.OUT", root_ / "in/00000001.pkt");
  packet_passwords_ = {{2, 9, "SECRET"}};
  Rescan(table);
  fs::rename(root_ / "bbs/out/00020009.OUT", root_ / "in/00000002.pkt");
  RunCrashmail("TOSS");
  EXPECT_EQ(Names("in"), std::vector<std::string>{"00000001.pkt.bad"}) << HostFile("log");
  EXPECT_EQ(Names("echo"), std::vector<std::string>{"2.msg"}) << HostFile("log");
  EXPECT_TRUE(Names("bad").empty()) << HostFile("log");
}

}  // namespace
}  // namespace quorvane
