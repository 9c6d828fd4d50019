/*
 * Checks joining, leaving and the order to the hub by running ConferenceCommand on a prepared
 * session and comparing what it leaves behind: the area lines, the reply, the notification, the
 * held report, the console and the netmail folder. The Session helper builds the state that a real
 * request would bring, with 2/9 as the usual sender and 2/1 as this system. Settings that shape a
 * session, such as the notify address, are set before the helper is called.
 */
#include "areamgr/conferences.h"

#include <gtest/gtest.h>

#include "areamgr/testing/areamgr_fixture.h"

namespace quorvane {
namespace {

using testing_areamgr::AreaManagerFixture;
using testing_areamgr::ExpectHeader;

class ConferenceTest : public AreaManagerFixture {
 protected:
  // A session answering a request of sender to this system at 2/1.
  std::unique_ptr<AreaSession> Session(const std::vector<std::string>& lines,
                                       std::string sender = "2/9") {
    auto session = std::make_unique<AreaSession>(run);
    SetAreaLines(&session->areas, lines);
    session->areas.Loaded = true;
    session->sender = sender;
    session->request->DestinationNet = 2;
    session->request->DestinationNode = 1;
    NetmailMessage header;
    StartMessage(session->reply.get(), header);
    // The notification can be absent, hence the check; the tests that read it set NotifyNet and
    // NotifyNode first.
    if (session->notify) StartMessage(session->notify.get(), header);
    return session;
  }
  static std::vector<std::string> Lines(const OutgoingMessage& out) {
    // Only the first LineCount entries belong to the text, so whatever storage lies behind them
    // stays out of the comparison.
    return {out.msg.Lines.begin(), out.msg.Lines.begin() + out.msg.LineCount};
  }
};

TEST_F(ConferenceTest, JoinAndLeaveEditTheNodeList) {
  struct Case {
    const char* line;
    const char* command;
    const char* sender;
    const char* result;
  };
  // The joins cover a group in the middle and at the end of a line, a net that is only the tail of
  // another (2 and 12), a bare "2/" and a line without nodes; "+echo" also shows that case does
  // not matter in the lookup. The leaves cover short and full entries. Removing the last short
  // entry keeps the blank before it, so that expected text ends in a blank.
  const Case cases[] = {
      {"1 ECHO 2/5 7 3/1", "+ECHO", "2/9", "1 ECHO 2/5 7 9 3/1"},
      {"1 ECHO 2/5 7 3/1", "+echo", "2/5", "1 ECHO 2/5 7 3/1"},
      {"1 ECHO 12/5", "+ECHO", "2/9", "1 ECHO 12/5 2/9"},
      {"1 ECHO 234/5 3/1", "+ECHO", "234/9", "1 ECHO 234/5 9 3/1"},
      {"1 ECHO 3/1 2/5", "+ECHO", "2/9", "1 ECHO 3/1 2/5 9"},
      {"1 ECHO 2/ 7", "+ECHO", "2/5", "1 ECHO 2/ 7 5"},
      {"1 ECHO", "+ECHO", "2/9", "1 ECHO 2/9"},
      {"1 ECHO 2/5 7 9", "-ECHO", "2/7", "1 ECHO 2/5 9"},
      {"1 ECHO 2/5 7 9", "-ECHO", "2/9", "1 ECHO 2/5 7 "},
      {"1 ECHO 2/5 7", "-ECHO", "2/5", "1 ECHO 2/ 7"},
      {"1 ECHO 2/5 3/1", "-ECHO", "2/5", "1 ECHO 3/1"},
      {"1 ECHO 3/1 2/5", "-ECHO", "2/5", "1 ECHO 3/1 2/"},
      {"1 ECHO 2/5   3/1", "-ECHO", "2/5", "1 ECHO 3/1"},
      {"1 ECHO 3/1", "-ECHO", "2/5", "1 ECHO 3/1"},
      {"P ECHO 2/1", "+ECHO", "2/9", "P ECHO 2/1 9"},
  };
  for (const Case& c : cases) {
    // The first line also contains 2/9, so an edit that picked its line by address instead of by
    // name would show up there. The conference under test is therefore at index 1.
    auto session = Session({"Origin 2/9", c.line}, c.sender);
    ConferenceCommand(*session, c.command);
    EXPECT_EQ(session->areas.Lines[1], c.result) << c.line << " " << c.command << " " << c.sender;
    EXPECT_EQ(session->areas.Lines[0], "Origin 2/9");
  }
}

// A bare sign gives an empty name, and the line "5" has no name word. The two must not match, or
// the join would write a node into that line.
TEST_F(ConferenceTest, SignWithoutNameFindsNoLineWithoutNetname) {
  auto session = Session({"5", "1 ECHO 2/5"});
  ConferenceCommand(*session, "+");
  EXPECT_EQ(session->areas.Lines, (std::vector<std::string>{"5", "1 ECHO 2/5"}));
  EXPECT_EQ(Lines(*session->reply), std::vector<std::string>{"Unknown netname \"\""});
  EXPECT_EQ(platform.console(), "");
}

TEST_F(ConferenceTest, LinesAreNotCutAt255) {
  // The start has 10 characters and each round adds 2, so the loop stops at exactly 254. Joining
  // adds the 4 characters of " 2/9" and makes 258, past the limit. The repeated short entries
  // belong to net 3, so the new node goes to the end in full form.
  std::string line = "1 ECHO 3/1";
  while (line.size() < 254) line += " 1";
  auto session = Session({line});
  ConferenceCommand(*session, "+ECHO");
  EXPECT_EQ(session->areas.Lines[0], line + " 2/9");
}

TEST_F(ConferenceTest, JoinRepliesNotifiesAndShowsOnlyRealJoins) {
  run.settings.NotifyNet = 2;
  run.settings.NotifyNode = 100;
  // The sender is new to ECHO but already listed in OTHER. Both joins get a reply and a
  // notification, while the console shows just the one that changed a line.
  auto session = Session({"1 ECHO 2/5 7 3/1", "2 OTHER 2/9"});
  ConferenceCommand(*session, "+ECHO");
  ConferenceCommand(*session, "+OTHER");
  EXPECT_EQ(platform.console(), "2/9 has joined ECHO\n");
  EXPECT_EQ(Lines(*session->reply), (std::vector<std::string>{"Conference \"ECHO\" added.",
                                                              "Conference \"OTHER\" added."}));
  EXPECT_EQ(Lines(*session->notify), (std::vector<std::string>{"Conference \"ECHO\" added.",
                                                               "Conference \"OTHER\" added."}));
  // Joins add to the notification without raising this flag; LeaveNode raises it when a full entry
  // goes.
  EXPECT_FALSE(session->state.NotifyNeeded);
}

TEST_F(ConferenceTest, LeaveReportsAndNotifiesOnlyAFullEntry) {
  run.settings.NotifyNet = 2;
  run.settings.NotifyNode = 100;
  // One line for each outcome: in ECHO the sender is the short "9" behind 2/5, in OTHER a full
  // entry, and in NONE it is not listed. The first is reported but not notified, the second is
  // both, and the third gets just the reply.
  auto session = Session({"1 ECHO 2/5 7 9", "2 OTHER 2/9", "3 NONE 3/1"});
  ConferenceCommand(*session, "-ECHO");
  EXPECT_TRUE(Lines(*session->notify).empty());
  EXPECT_FALSE(session->state.NotifyNeeded);
  ConferenceCommand(*session, "-OTHER");
  ConferenceCommand(*session, "-NONE");
  // Held for the report until the request's unit is stored.
  EXPECT_EQ(session->held_report,
            (std::vector<std::string>{"2/9 has left ECHO", "2/9 has left OTHER"}));
  EXPECT_EQ(Lines(*session->reply), (std::vector<std::string>{"Conference \"ECHO\" dropped.",
                                                              "Conference \"OTHER\" dropped.",
                                                              "Conference \"NONE\" dropped."}));
  EXPECT_EQ(Lines(*session->notify), (std::vector<std::string>{"Conference \"OTHER\" dropped."}));
  EXPECT_TRUE(session->state.NotifyNeeded);
  // With nothing behind the full entry its net still stays, so a later join from net 2 finds the
  // group again.
  EXPECT_EQ(session->areas.Lines[1], "2 OTHER 2/");
}

TEST_F(ConferenceTest, NoEnterConferenceCanBeLeftButNotJoined) {
  run.settings.NoEnterList = {"LOCAL"};
  auto session = Session({"1 LOCAL 2/9"});
  // Leaving comes first on purpose: the join is then refused for a sender who is no longer listed,
  // and the line must keep its bare "2/".
  ConferenceCommand(*session, "-LOCAL");
  ConferenceCommand(*session, "+LOCAL");
  EXPECT_EQ(session->areas.Lines[0], "1 LOCAL 2/");
  EXPECT_EQ(Lines(*session->reply),
            (std::vector<std::string>{
                "Conference \"LOCAL\" dropped.",
                "Sorry, but it is not possible to enter \"LOCAL\" automatically."}));
}

TEST_F(ConferenceTest, UnknownNameGoesToTheHubOnlyForAJoin) {
  auto session = Session({"1 ECHO 2/5"});
  ConferenceCommand(*session, "+NEWECHO");
  ConferenceCommand(*session, "-GONE");
  EXPECT_EQ(Lines(*session->reply),
            (std::vector<std::string>{"Unknown netname \"NEWECHO\"", "Unknown netname \"GONE\""}));
  EXPECT_TRUE(Folder().empty()) << "no hub";

  run.settings.HubNet = 3;
  run.settings.HubNode = 10;
  run.settings.HubPassword = "HUBPW";
  // A new session starts with an empty reply, so the lines expected below come from the two
  // commands that follow and not from the part without a hub.
  session = Session({"1 ECHO 2/5"});
  ConferenceCommand(*session, "-GONE");
  EXPECT_TRUE(Folder().empty());
  ConferenceCommand(*session, "+NEWECHO");
  EXPECT_EQ(Lines(*session->reply),
            (std::vector<std::string>{"Unknown netname \"GONE\"", "Unknown netname \"NEWECHO\"",
                                      "But i'll try to find it for you"}));
  ASSERT_EQ(Folder(), std::vector<std::string>{"2.MSG"});
  std::unique_ptr<NetmailMessage> order = Message("2.MSG");
  ExpectHeader(*order,
               {.to_name = "Quorvane",
                .from_name = "Quorvane",
                .subject = "HUBPW",
                .dest_net = 3,
                .dest_node = 10,
                .origin_net = 2,
                .origin_node = 1},
               "order to the hub");
  EXPECT_EQ(order->DateTimeText, " 4 Dec 89  9:30:15");
  EXPECT_EQ(Text("2.MSG"),
            (std::vector<std::string>{
                "Dear SysOp.", "",
                "Please ignore this message, it is a message created by Quorvane, to find",
                "a conference named \"NEWECHO\".", std::string(78, '-'), "\x01QVREQ:NEWECHO",
                "\x01QVPATH: 2/9 2/1", ""}));
}

}  // namespace
}  // namespace quorvane
