/*
 * Runs the area manager end to end on messages from another area manager and checks what it does
 * to the area list and what it sends. PutOrder writes the incoming 1.MSG, RunAreaManager handles
 * it, and the expectations then look at AREAS.BBS, at the outgoing 2.MSG or at both. Where a
 * message must be ignored, the message folder has to hold 1.MSG alone afterwards.
 */
#include "areamgr/hub_messages.h"

#include <gtest/gtest.h>

#include "areamgr/area_manager.h"
#include "areamgr/testing/areamgr_fixture.h"

namespace quorvane {
namespace {

using testing_areamgr::AreaManagerFixture;
using testing_areamgr::CrLf;
using testing_areamgr::ExpectHeader;
using testing_areamgr::Request;
using Lines = std::vector<std::string>;

// The order must land on the sixth line and the path on the seventh, so the five lines of human
// text before them are part of the format. Incoming messages and expected ones are both built
// here, the incoming ones with the name X in the text. A run that took the conference name from
// the text instead of the order line would therefore fail.
Lines HubLines(const std::string& name, const std::string& order, const std::string& path) {
  return {"Dear SysOp.",
          "",
          "Please ignore this message, it is a message created by Quorvane, to find",
          "a conference named \"" + name + "\".",
          std::string(78, '-'),
          order,
          path,
          ""};
}

// This system 2/1 with its hub 3/10; a message from another area manager.
class HubMessageTest : public AreaManagerFixture {
 protected:
  // The password that 3/10 must send differs from the one sent to it, so a mix-up of the two
  // directions shows. ECHO sits on board 1, while FAR is a passed conference, marked P, without a
  // board.
  HubMessageTest() {
    run.settings.PasswordList = {{"2/9", "DOWN"}, {"3/10", "FROMHUB"}, {"2/20", "UP"}};
    run.settings.HubNet = 3;
    run.settings.HubNode = 10;
    run.settings.HubPassword = "TOHUB";
    PutAreas({"1 ECHO 2/9", "P FAR 3/10"});
  }
  // The looping tests call this once a round to put an unread order in place of the 1.MSG that the
  // previous run marked as received.
  void PutOrder(int16_t net, int16_t node, std::string subject, const std::string& order,
                const std::string& path) {
    Request r;
    r.from_name = "Quorvane";
    r.net = net;
    r.node = node;
    r.subject = std::move(subject);
    r.lines = HubLines("X", order, path);
    PutRequest("1.MSG", r);
  }
  // Outgoing hub messages carry this system's own address 2/1 as origin, wherever the order came
  // from.
  void ExpectSent(std::string_view file, int16_t net, int16_t node, const std::string& subject,
                  const Lines& lines) {
    ExpectHeader(*Message(file),
                 {.to_name = "Quorvane",
                  .from_name = "Quorvane",
                  .subject = subject,
                  .dest_net = net,
                  .dest_node = node,
                  .origin_net = 2,
                  .origin_node = 1},
                 file);
    EXPECT_EQ(Text(file), lines) << file;
  }
};

// The order spells the name in lower case and still finds ECHO. The new link is written as a bare
// 20 because the address before it, 2/9, already gives net 2.
TEST_F(HubMessageTest, OrderForAKnownConferenceLinksTheAsker) {
  PutOrder(2, 20, "UP", "\x01QVREQ:echo", "\x01QVPATH: 2/9 2/20");
  RunAreaManager(run);
  EXPECT_EQ(Areas(), CrLf({"1 ECHO 2/9 20", "P FAR 3/10"}));
  // Answered to the last address of the path, with that node's own password.
  ExpectSent("2.MSG", 2, 20, "UP", HubLines("ECHO", "\x01QVLINK: ECHO", "\x01QVPATH: 2/9"));
  EXPECT_EQ(Message("1.MSG")->Attributes, NetReceivedBit);
  EXPECT_EQ(platform.console(),
            "Scanning \"C:\\NET\" for messages to Quorvane\n"
            "Found a message : Reading AREAS.BBS\n"
            "2/20 has joined ECHO\n"
            "Writing maintained AREAS.BBS\n");
}

TEST_F(HubMessageTest, UnknownConferenceClimbsToTheHub) {
  PutOrder(2, 20, "UP", "\x01QVREQ:NEWECHO", "\x01QVPATH: 2/9 2/20");
  RunAreaManager(run);
  // The own address 2/1 joins the end of the path, so the hub's answer comes here first and 2/20
  // is again the last address once 2/1 is taken off.
  ExpectSent("2.MSG", 3, 10, "TOHUB",
             HubLines("NEWECHO", "\x01QVREQ:NEWECHO", "\x01QVPATH: 2/9 2/20 2/1"));
}

TEST_F(HubMessageTest, UnknownConferenceWithoutHubFails) {
  // Net 0 means that there is no hub to ask, so the order fails here and the answer goes straight
  // back to 2/20. The QVFAIL line repeats the name as the asker spelled it, while the text shows
  // it in upper case.
  run.settings.HubNet = 0;
  PutOrder(2, 20, "UP", "\x01QVREQ:NewEcho", "\x01QVPATH: 2/9 2/20");
  RunAreaManager(run);
  ExpectSent("2.MSG", 2, 20, "UP", HubLines("NEWECHO", "\x01QVFAIL: NewEcho", "\x01QVPATH: 2/9"));
}

// The new line links both sides at once: the hub 3/10 that supplies the conference and 2/9, the
// next hop down. Taking 2/9 off the path leaves it empty, and the bare QVPATH: tells 2/9 that the
// answer has arrived.
TEST_F(HubMessageTest, LinkedAnswerAddsAPassedConferenceAndGoesDownThePath) {
  PutOrder(3, 10, "FROMHUB", "\x01QVLINK: NEWECHO", "\x01QVPATH: 2/9");
  RunAreaManager(run);
  EXPECT_EQ(Areas(), CrLf({"1 ECHO 2/9", "P FAR 3/10", "P NEWECHO 3/10 2/9"}));
  ExpectSent("2.MSG", 2, 9, "TOHUB", HubLines("NEWECHO", "\x01QVLINK: NEWECHO", "\x01QVPATH:"));
}

// 2/9 is linked already and must not be listed twice, so only the hub is added. It is written in
// full as 3/10 because its net differs from that of the address before it.
TEST_F(HubMessageTest, LinkedAnswerForAKnownConferenceLinksTheHub) {
  PutOrder(3, 10, "FROMHUB", "\x01QVLINK: ECHO", "\x01QVPATH: 2/9");
  RunAreaManager(run);
  EXPECT_EQ(Areas(), CrLf({"1 ECHO 2/9 3/10", "P FAR 3/10"}));
  ExpectSent("2.MSG", 2, 9, "TOHUB", HubLines("ECHO", "\x01QVLINK: ECHO", "\x01QVPATH:"));
}

// An empty path means that the order started on this system. There is no next hop, so a local
// message to SysOp with zero addresses and no subject takes the place of a hub message.
TEST_F(HubMessageTest, UsedUpPathTellsTheSysop) {
  struct Case {
    const char* order;
    Lines text;
  };
  // The area list is not reset between the two cases. The link adds NEWECHO first, and the failure
  // after it must neither remove nor repeat that line, which the check behind the loop relies on.
  const Case cases[] = {
      {"\x01QVLINK: NEWECHO",
       {"Dear SysOp", "", "You have now been linked to the conference \"NEWECHO\"", "as requested.",
        ""}},
      {"\x01QVFAIL: NEWECHO",
       {"Dear SysOp", "", "Your request for \"NEWECHO\"",
        "has failed. You may want to contact your boss/hub, to make him find",
        "it for you manually.", ""}},
  };
  for (const Case& c : cases) {
    // With the previous answer gone, the next one gets the name 2.MSG again.
    platform.Erase("C:\\NET\\2.MSG");
    PutOrder(3, 10, "FROMHUB", c.order, "\x01QVPATH:");
    RunAreaManager(run);
    ExpectHeader(*Message("2.MSG"),
                 {.to_name = "SysOp",
                  .from_name = "Quorvane",
                  .subject = "",
                  .dest_net = 0,
                  .dest_node = 0,
                  .origin_net = 0,
                  .origin_node = 0},
                 c.order);
    EXPECT_EQ(Text("2.MSG"), c.text) << c.order;
  }
  // A failed order adds nothing; a linked one adds the conference once.
  EXPECT_EQ(Areas(), CrLf({"1 ECHO 2/9", "P FAR 3/10", "P NEWECHO 3/10"}));
}

TEST_F(HubMessageTest, MalformedAddressOrNameSendsAndAddsNothing) {
  // An address fails on a colon in place of the slash or on a blank behind it. A name fails when
  // it is empty or holds a blank or a control character; NEW 2/3 would otherwise smuggle an extra
  // address into the area line. The literal with \x1a is split because the E of ECHO is a hex
  // digit and would be read as part of the escape.
  const std::pair<const char*, const char*> cases[] = {
      {"\x01QVREQ:ECHO", "\x01QVPATH: 2/9 2:20"},
      {"\x01QVREQ:ECHO", "\x01QVPATH: 2/9 2/20 "},
      {"\x01QVLINK: NEW\x1a"
       "ECHO",
       "\x01QVPATH: 2/9"},
      {"\x01QVLINK: NEW 2/3", "\x01QVPATH: 2/9"},
      {"\x01QVLINK: ", "\x01QVPATH: 2/9"},
      {"\x01QVREQ", ""},
      {"\x01QVREQ:NEW ECHO", "\x01QVPATH: 2/9 2/20"},
      {"QVREQ:ECHO", "\x01QVPATH: 2/9 2/20"},
      {"\x01QVHELLO", "\x01QVPATH: 2/9 2/20"},
  };
  for (const auto& [order, path] : cases) {
    // A fresh list and no old 2.MSG tie a failure to its own case.
    PutAreas({"1 ECHO 2/9 2/20", "P FAR 3/10"});
    if (platform.Exists("C:\\NET\\2.MSG")) platform.Erase("C:\\NET\\2.MSG");
    // Answers from the hub, so that only their name can make them fail.
    if (std::string_view(order).starts_with("\x01QVLINK"))
      PutOrder(3, 10, "FROMHUB", order, path);
    else
      PutOrder(2, 20, "UP", order, path);
    RunAreaManager(run);
    // No 2.MSG means that neither an answer nor a climbing order was sent. The ignored message is
    // marked as received all the same.
    EXPECT_EQ(Folder(), Lines{"1.MSG"}) << order << " | " << path;
    EXPECT_EQ(Areas(), CrLf({"1 ECHO 2/9 2/20", "P FAR 3/10"})) << order << " | " << path;
    EXPECT_EQ(Message("1.MSG")->Attributes, NetReceivedBit);
  }
}

TEST_F(HubMessageTest, NoEnterConferenceIsRefusedToAnOrder) {
  // The conference exists here, yet the order is answered with QVFAIL and 2/20 is not linked.
  run.settings.NoEnterList = {"ECHO"};
  PutOrder(2, 20, "UP", "\x01QVREQ:ECHO", "\x01QVPATH: 2/9 2/20");
  RunAreaManager(run);
  EXPECT_EQ(Areas(), CrLf({"1 ECHO 2/9", "P FAR 3/10"}));
  ExpectSent("2.MSG", 2, 20, "UP", HubLines("ECHO", "\x01QVFAIL: ECHO", "\x01QVPATH: 2/9"));
}

// 2/20 gives its correct password, so the messages are accepted as such and fail only because 2/20
// is not the hub.
TEST_F(HubMessageTest, AnswersCountOnlyFromTheHub) {
  for (const char* order : {"\x01QVLINK: ECHO", "\x01QVLINK: NEWECHO", "\x01QVFAIL: NEWECHO"}) {
    PutOrder(2, 20, "UP", order, "\x01QVPATH: 2/9");
    RunAreaManager(run);
    EXPECT_EQ(Folder(), Lines{"1.MSG"}) << order;
    EXPECT_EQ(Areas(), CrLf({"1 ECHO 2/9", "P FAR 3/10"})) << order;
  }
  // Without a configured hub even 3/10, with the right password, is just another system.
  run.settings.HubNet = 0;
  PutOrder(3, 10, "FROMHUB", "\x01QVLINK: NEWECHO", "\x01QVPATH: 2/9");
  RunAreaManager(run);
  EXPECT_EQ(Folder(), Lines{"1.MSG"});
  EXPECT_EQ(Areas(), CrLf({"1 ECHO 2/9", "P FAR 3/10"}));
}

// TOHUB is what this system sends to the hub. The table expects FROMHUB from 3/10, so the answer
// is turned away before its order counts.
TEST_F(HubMessageTest, OrdersMustPassThePasswordCheck) {
  PutOrder(3, 10, "TOHUB", "\x01QVLINK: NEWECHO", "\x01QVPATH: 2/9");
  RunAreaManager(run);
  EXPECT_EQ(Folder(), Lines{"1.MSG"});
  EXPECT_EQ(Areas(), CrLf({"1 ECHO 2/9", "P FAR 3/10"}));
}

}  // namespace
}  // namespace quorvane
