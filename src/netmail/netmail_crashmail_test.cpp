// Interoperability of the netmail files with crashmail, a FidoNet tosser for
// Linux: what it tosses we read, what we write it packs. Runs the installed
// crashmail in a scratch tree mapped as drive C:; skipped when it is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "netmail/netmail.h"
#include "netmail/netmail_name.h"
#include "netmail/stamps.h"
#include "netmail/testing/crashmail_sandbox.h"
#include "netmail/testing/packet_bytes.h"
#include "platform/dos.h"
#include "platform/host_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

using testing_netmail::PutWord;
using testing_netmail::TakeZeroText;
using testing_netmail::WordAt;

constexpr uint16_t kPrivateBit = 1;
constexpr uint16_t kSentBit = 8;
constexpr uint16_t kLocalBit = 256;
constexpr size_t kPacketHeaderSize = 58;

// A type 2 packet (FTS-0001) from 2:2/5 to 2:2/9 without password, holding
// one packed netmail message and the end mark.
std::string TossPacket(const std::string& text) {
  std::string p;
  for (uint16_t word : {5, 9, 1989, 11, 4, 14, 30, 0, 0, 2, 2, 2}) PutWord(&p, word);
  p.append(2, '\0');   // product code, serial number
  p.append(8, '\0');   // password
  PutWord(&p, 2);      // origin zone
  PutWord(&p, 2);      // destination zone
  p.append(20, '\0');  // filler
  // Packed message: type, origin and destination node and net, attributes, cost.
  for (uint16_t word : {2, 5, 9, 2, 2, int{kPrivateBit}, 0}) PutWord(&p, word);
  for (const char* field : {"04 Dec 89  14:30:00", "QUORVANE", "Ann Smith", "SECRET"}) {
    p.append(field);
    p.push_back('\0');
  }
  p.append(text);
  p.push_back('\0');
  PutWord(&p, 0);
  return p;
}

class NetmailCrashmailTest : public testing_netmail::CrashmailSandbox {
 protected:
  void SetUp() override {
    MakeSandbox("netmail interoperability checks");
    if (IsSkipped()) return;
    WritePrefs("ROUTE \"2:2/5\" \"2:2/5\" 2:2/9\n");
  }

  // A fresh platform per step: crashmail changes the folders behind its back.
  std::unique_ptr<HostPlatform> Platform(NewFileCase new_case) const {
    return std::make_unique<HostPlatform>("C=" + root_.string(), new_case);
  }
};

TEST_F(NetmailCrashmailTest, TossedNetmailIsReadWhole) {
  const std::string long_line =
      "%RESCAN FILES_ECHO and this line goes on with some more words until it is longer "
      "than eighty";
  std::ofstream(root_ / "in" / "00000001.pkt", std::ios::binary)
      << TossPacket("+FILES_ECHO\r" + long_line + "\r-OLD_ECHO\r");
  RunCrashmail("TOSS");
  // crashmail numbers its messages from 2; 1 is its high-water mark.
  ASSERT_EQ(Names("net"), std::vector<std::string>{"2.msg"}) << HostFile("console");

  auto platform = Platform(NewFileCase::kAsGiven);
  Dos dos(*platform);
  RunContext run(dos);
  EXPECT_EQ(NextNetmailName(run, "C:\\NET"), "C:\\NET\\3.MSG");
  NetmailMessage msg;
  ReadNetmail(run, "C:\\NET\\2.MSG", &msg);
  ASSERT_EQ(TakeIoError(run), kNoError);
  EXPECT_EQ(msg.FromName, "Ann Smith");
  EXPECT_EQ(msg.ToName, "QUORVANE");
  EXPECT_EQ(msg.Subject, "SECRET");
  EXPECT_EQ(msg.DateTimeText, "04 Dec 89  14:30:00");
  EXPECT_EQ(msg.TimesRead, 0);
  EXPECT_EQ(msg.OriginNet, 2);
  EXPECT_EQ(msg.OriginNode, 5);
  EXPECT_EQ(msg.DestinationNet, 2);
  EXPECT_EQ(msg.DestinationNode, 9);
  EXPECT_EQ(msg.Cost, 0);
  // crashmail keeps zone and point words where the OPUS layout has its stamps.
  EXPECT_EQ(msg.WrittenStamp, (std::array<uint8_t, 4>{2, 0, 2, 0}));
  EXPECT_EQ(msg.ArrivedStamp, (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(msg.ReplyTo, 0);
  EXPECT_EQ(msg.NextReply, 0);
  EXPECT_NE(msg.Attributes & kPrivateBit, 0) << msg.Attributes;
  EXPECT_EQ(msg.Attributes & NetReceivedBit, 0) << msg.Attributes;  // still a request
  const std::vector<std::string> want = {
      "+FILES_ECHO", "%RESCAN FILES_ECHO and this line goes on with some more words until it is",
      "longer than eighty", "-OLD_ECHO"};
  EXPECT_EQ(std::vector<std::string>(msg.Lines.begin(), msg.Lines.begin() + msg.LineCount), want);
}

TEST_F(NetmailCrashmailTest, WrittenNetmailIsPacked) {
  {
    auto platform = Platform(NewFileCase::kLower);
    Dos dos(*platform);
    RunContext run(dos);
    NetmailMessage reply;
    reply.FromName = "Quorvane";
    reply.ToName = "Ann Smith";
    reply.Subject = "Area manager reply";
    reply.DateTimeText = FidoDateText({1989, 12, 4, 14, 30, 0});
    reply.OriginNet = 2;
    reply.OriginNode = 9;
    reply.DestinationNet = 2;
    reply.DestinationNode = 5;
    reply.Attributes = kLocalBit | KillSentBit;  // Local set, Sent clear: to be exported
    for (const char* line : {"FILES_ECHO has been linked", "", "--- Quorvane 1.0"}) {
      AppendNetmailLine(&reply, line);
    }
    // crashmail never exports 1.msg, its high-water mark: an empty folder's
    // first message must not take it.
    const std::string name = NextNetmailName(run, "C:\\NET");
    EXPECT_EQ(name, "C:\\NET\\2.MSG");
    WriteNetmail(run, name, reply);
    ASSERT_EQ(TakeIoError(run), kNoError);
  }
  ASSERT_EQ(Names("net"), std::vector<std::string>{"2.msg"});

  RunCrashmail("SCAN");
  ASSERT_EQ(Names("out"), std::vector<std::string>{"00020005.out"}) << HostFile("console");
  const std::string packet = HostFile("out/00020005.out");
  ASSERT_GT(packet.size(), kPacketHeaderSize + 14);
  EXPECT_EQ(WordAt(packet, 0), 9);   // origin node
  EXPECT_EQ(WordAt(packet, 2), 5);   // destination node
  EXPECT_EQ(WordAt(packet, 18), 2);  // packet type
  EXPECT_EQ(WordAt(packet, 20), 2);  // origin net
  EXPECT_EQ(WordAt(packet, 22), 2);  // destination net
  size_t at = kPacketHeaderSize;
  EXPECT_EQ(WordAt(packet, at), 2);      // packed message type
  EXPECT_EQ(WordAt(packet, at + 2), 9);  // origin node
  EXPECT_EQ(WordAt(packet, at + 4), 5);  // destination node
  EXPECT_EQ(WordAt(packet, at + 6), 2);  // origin net
  EXPECT_EQ(WordAt(packet, at + 8), 2);  // destination net
  at += 14;
  EXPECT_EQ(TakeZeroText(packet, &at), " 4 Dec 89 14:30:00");
  EXPECT_EQ(TakeZeroText(packet, &at), "Ann Smith");
  EXPECT_EQ(TakeZeroText(packet, &at), "Quorvane");
  EXPECT_EQ(TakeZeroText(packet, &at), "Area manager reply");
  // Our lines as written, then crashmail's own CR and Via line.
  const std::string text = TakeZeroText(packet, &at);
  EXPECT_TRUE(text.starts_with("FILES_ECHO has been linked\r\n\r\n--- Quorvane 1.0\r\x01Via 2:2/9"))
      << text;
  ASSERT_LE(at + 2, packet.size());
  EXPECT_EQ(WordAt(packet, at), 0) << "one message only, then the end mark";

  // It marked the message Sent in place; our reader still sees it whole.
  auto platform = Platform(NewFileCase::kLower);
  Dos dos(*platform);
  RunContext run(dos);
  NetmailMessage sent;
  ReadNetmail(run, "C:\\NET\\2.MSG", &sent);
  ASSERT_EQ(TakeIoError(run), kNoError);
  EXPECT_EQ(sent.Attributes, kLocalBit | KillSentBit | kSentBit);
  EXPECT_EQ(sent.ToName, "Ann Smith");
  EXPECT_EQ(sent.LineCount, 3);
  EXPECT_EQ(sent.Lines[2], "--- Quorvane 1.0");
}

TEST_F(NetmailCrashmailTest, UpperCaseNamesAreNotExported) {
  {
    auto platform = Platform(NewFileCase::kAsGiven);
    Dos dos(*platform);
    RunContext run(dos);
    NetmailMessage msg;
    msg.ToName = "Ann Smith";
    msg.DestinationNet = 2;
    msg.DestinationNode = 5;
    msg.OriginNet = 2;
    msg.OriginNode = 9;
    msg.Attributes = kLocalBit;
    AppendNetmailLine(&msg, "hello");
    WriteNetmail(run, "C:\\NET\\2.MSG", msg);
    ASSERT_EQ(TakeIoError(run), kNoError);
  }
  ASSERT_EQ(Names("net"), std::vector<std::string>{"2.MSG"});
  RunCrashmail("SCAN");
  EXPECT_TRUE(Names("out").empty()) << HostFile("console");
}

}  // namespace
}  // namespace quorvane
