// Test helper: a BBS on an in-memory drive with a netmail folder C:\NET, an
// AREAS.BBS, a control file and this system at 2/1, and the means to put
// requests in the folder and read back what the area manager wrote.
#ifndef QUORVANE_AREAMGR_TESTING_AREAMGR_FIXTURE_H_
#define QUORVANE_AREAMGR_TESTING_AREAMGR_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "netmail/netmail.h"
#include "platform/dos.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane::testing_areamgr {

// Every line gets its CR LF, the last one included, so an empty list gives an empty text.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The defaults make a request that fits the fixture: it comes from 2/9, its subject is the
// password listed there for 2/9, and it goes to 2/1, the fixture's own address. A test sets just
// the fields it is about.
struct Request {
  std::string from_name = "Joe Sysop";
  int16_t net = 2, node = 9;  // the sender
  std::string subject = "SECRET";
  std::vector<std::string> lines = {};
  std::string to_name = "Quorvane";
  int16_t dest_net = 2, dest_node = 1;
  uint16_t attributes = 0;
  std::string date_time = " 3 Dec 89  22:10:00";
};

inline NetmailMessage RequestMessage(const Request& r) {
  NetmailMessage msg;
  msg.FromName = r.from_name;
  msg.ToName = r.to_name;
  msg.Subject = r.subject;
  msg.DateTimeText = r.date_time;
  msg.OriginNet = r.net;
  msg.OriginNode = r.node;
  msg.DestinationNet = r.dest_net;
  msg.DestinationNode = r.dest_node;
  msg.Attributes = r.attributes;
  for (const std::string& line : r.lines) AppendNetmailLine(&msg, line);
  return msg;
}

// The header fields of a message the area manager wrote.
struct Header {
  std::string to_name, from_name, subject;
  int16_t dest_net = 0, dest_node = 0, origin_net = 0, origin_node = 0;
  // The same two bits SendMessage sets, so a test names attributes only when it expects others.
  uint16_t attributes = KillSentBit | LocalBit;
};

// EXPECT rather than ASSERT lets one call show every field that differs; what labels the message
// in each failure.
inline void ExpectHeader(const NetmailMessage& msg, const Header& want, std::string_view what) {
  EXPECT_EQ(msg.ToName, want.to_name) << what;
  EXPECT_EQ(msg.FromName, want.from_name) << what;
  EXPECT_EQ(msg.Subject, want.subject) << what;
  EXPECT_EQ(msg.DestinationNet, want.dest_net) << what;
  EXPECT_EQ(msg.DestinationNode, want.dest_node) << what;
  EXPECT_EQ(msg.OriginNet, want.origin_net) << what;
  EXPECT_EQ(msg.OriginNode, want.origin_node) << what;
  EXPECT_EQ(msg.Attributes, want.attributes) << what;
}

class AreaManagerFixture : public ::testing::Test {
 protected:
  AreaManagerFixture() {
    platform.PutDir("C:\\NET");
    // A Monday morning, 4 December 1989; the default date_time of a Request lies on the evening
    // before.
    platform.SetClock({1989, 12, 4, 1, 9, 30, 15, 0});
    run.VersionText = "1.0";
    run.settings.MATRIX = "C:\\NET";
    run.settings.AREAMAINT = true;
    run.bbs_config.OwnNet = 2;
    run.bbs_config.OwnNode = 1;
    run.settings.PasswordList = {{"2/9", "SECRET"}, {"2/5", "FIVE"}, {"2/7", "SEVEN"}};
  }

  void PutAreas(const std::vector<std::string>& lines) {
    platform.PutFile("C:\\AREAS.BBS", CrLf(lines));
  }
  std::string Areas() const { return platform.Contents("C:\\AREAS.BBS"); }

  void PutRequest(std::string_view name, const Request& r) {
    WriteNetmail(run, "C:\\NET\\" + std::string(name), RequestMessage(r));
    // Taking the code here also clears it, so a failed write shows in this test step and not as an
    // error of the code under test.
    EXPECT_EQ(TakeIoError(run), kNoError);
  }

  // A failed read fails the test but still returns an object, so callers may use the pointer
  // without a null check.
  std::unique_ptr<NetmailMessage> Message(std::string_view name) {
    auto msg = std::make_unique<NetmailMessage>();
    ReadNetmail(run, "C:\\NET\\" + std::string(name), msg.get());
    EXPECT_EQ(TakeIoError(run), kNoError) << name;
    return msg;
  }
  std::vector<std::string> Text(std::string_view name) {
    std::unique_ptr<NetmailMessage> msg = Message(name);
    // Only the first LineCount entries of Lines belong to the text; the rest are left out.
    return {msg->Lines.begin(), msg->Lines.begin() + msg->LineCount};
  }
  // The netmail files of the folder, sorted by name.
  std::vector<std::string> Folder() const {
    std::vector<std::string> names;
    for (const std::string& path : platform.Files()) {
      // The prefix "C:\NET\" is 7 characters long, so substr(7) leaves the bare file name.
      if (path.starts_with("C:\\NET\\")) names.push_back(path.substr(7));
    }
    return names;
  }

  // The order of these three members matters: dos is built on platform and run on dos, and members
  // are constructed in the order they are declared.
  MemoryPlatform platform;
  Dos dos{platform};
  RunContext run{dos};
};

}  // namespace quorvane::testing_areamgr

#endif  // QUORVANE_AREAMGR_TESTING_AREAMGR_FIXTURE_H_
