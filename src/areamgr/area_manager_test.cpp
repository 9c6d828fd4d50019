/*
 * Runs the area manager end to end on an in-memory DOS drive. A test puts AREAS.BBS, the control
 * file and numbered request messages in place, runs RunAreaManager, and then compares what is
 * left: the console text, the folder listing, the replies, the received bits and the rewritten
 * files. The fixture's platform and run carry over from one run to the next within a test, so a
 * second run sees the files and passwords the first one left. A derived fixture adds an outbound
 * directory and a message base for the rescan tests. The sorting of request lines is also tested
 * directly, without a run.
 */
#include "areamgr/area_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "areamgr/requests.h"
#include "areamgr/testing/areamgr_fixture.h"
#include "msgbase/testing/base_fixture.h"
#include "platform/dos_names.h"

namespace quorvane {
namespace {

using testing_areamgr::AreaManagerFixture;
using testing_areamgr::CrLf;
using testing_areamgr::ExpectHeader;
using testing_areamgr::Request;
using testing_areamgr::RequestMessage;
using Lines = std::vector<std::string>;

// Ends a reply to a node; the notice to the sysop has an ending of its own. The empty last line
// counts, so the signature is the last line but one.
const Lines kClosing = {"", "Hope to hear from you again some time.", "",
                        "Quorvane   (at your service)", ""};
// Follows only the first unknown command of a request; later ones get their "Sorry" line alone.
const Lines kInstructions = {"Instructions of use:",
                             "+netname            Join a conference.",
                             "-netname            Leave a conference.",
                             "PASSWORD password   Change your password.",
                             "AREAS               List of the areas I know",
                             "RESCAN netname n    Re-scan the n last msgs. in area netname",
                             ""};

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The names must be given in the order of the AREAS.BBS lines, not in the order of joining.
Lines Linked(const Lines& names) {
  return Concat(
      {{"Here follows a list of the conferences to which you are currently linked:", ""}, names});
}

class RunAreaManagerTest : public AreaManagerFixture {
 protected:
  // A number without a net takes the net of the entry before it, so "2/5 7" links 2/5 and 2/7. The
  // first line and the commented one name 2/9 as well, to show that they are not taken for
  // conferences. Node 2/8 has no password here, which a later test relies on.
  RunAreaManagerTest() {
    PutAreas({"My BBS origin 2/9", "1 FILES_ECHO 2/5 7", "2 ECHO 2/9 3/1", "P PASSED 2/1 9",
              "; 4 COMMENTED 2/9"});
    platform.PutFile("C:\\QUORVANE.CTL", CrLf({"MATRIX C:\\NET", "AREAMAINT", "PASSWORD 2/9 SECRET",
                                               "PASSWORD 2/5 FIVE", "PASSWORD 2/7 SEVEN"}));
  }
  // The subject carries the password. The fields not set here keep the defaults of Request, which
  // address this system.
  Request From(int16_t node, std::string subject, Lines lines) {
    Request r;
    r.node = node;
    r.subject = std::move(subject);
    r.lines = std::move(lines);
    return r;
  }
  // Also checks that the run left no file open. The two tests that expect a FatalStop call
  // RunAreaManager directly instead.
  void Run() {
    RunAreaManager(run);
    run.dos.FinishUnits();
    EXPECT_EQ(platform.OpenHandles(), 0u);
  }
};

// Password and netname are sent in lower case and still match; the reply and the console show the
// name as AREAS.BBS spells it.
TEST_F(RunAreaManagerTest, TheRoadOfOneRequest) {
  PutRequest("7.MSG", From(9, "secret", {"+files_echo"}));
  Run();
  EXPECT_EQ(platform.console(),
            "Scanning \"C:\\NET\" for messages to Quorvane\n"
            "Found a message : Reading AREAS.BBS\n"
            "2/9 has joined FILES_ECHO\n"
            "Writing maintained AREAS.BBS\n");
  // 2/9 is added as a bare "9" because the entries before it already stand under net 2. The other
  // lines must come back unchanged.
  EXPECT_EQ(Areas(), CrLf({"My BBS origin 2/9", "1 FILES_ECHO 2/5 7 9", "2 ECHO 2/9 3/1",
                           "P PASSED 2/1 9", "; 4 COMMENTED 2/9"}));
  ASSERT_EQ(Folder(), (Lines{"7.MSG", "8.MSG"}));
  std::unique_ptr<NetmailMessage> reply = Message("8.MSG");
  ExpectHeader(*reply,
               {.to_name = "Joe Sysop",
                .from_name = "Quorvane 1.0",
                .subject = "Changes in the echo-mail",
                .dest_net = 2,
                .dest_node = 9,
                .origin_net = 2,
                .origin_node = 1},
               "reply");
  EXPECT_EQ(reply->DateTimeText, " 4 Dec 89  9:30:15");
  // The comment line names 2/9 too, but is no conference.
  EXPECT_EQ(Text("8.MSG"), Concat({{"Conference \"FILES_ECHO\" added."},
                                   Linked({"FILES_ECHO", "ECHO", "PASSED"}),
                                   kClosing}));
  std::unique_ptr<NetmailMessage> request = Message("7.MSG");
  // Compared for equality, so the mark may set no other attribute bit.
  EXPECT_EQ(request->Attributes, NetReceivedBit);
  EXPECT_EQ(request->Subject, "secret");

  // The next run finds nothing to do and leaves AREAS.BBS alone.
  platform.ClearConsole();
  // Without this the loop below would also see the entries of the first run, which did read and
  // write AREAS.BBS.
  platform.ClearLog();
  Run();
  EXPECT_EQ(platform.console(), "Scanning \"C:\\NET\" for messages to Quorvane\n");
  EXPECT_EQ(Folder(), (Lines{"7.MSG", "8.MSG"}));
  // Stronger than comparing the contents: no logged platform call may even name the file.
  for (const std::string& entry : platform.log()) {
    EXPECT_EQ(entry.find("AREAS.BBS"), std::string::npos) << entry;
  }
}

// The reply does not follow the order of the commands: the results of joins and of the password
// change come first, then the linked list, then the answer to AREAS. 2/9 is already on ECHO, so
// "+ECHO" is answered as added but puts no second entry in the line. The AREAS answer leaves out
// PASSED, which has a "P" in place of a number.
TEST_F(RunAreaManagerTest, JoinAreasAndPasswordInTheirOrder) {
  PutRequest("1.MSG", From(9, "SECRET", {"+ECHO", "AREAS", "PASSWORD NEWPW", "+FILES_ECHO"}));
  PutRequest("2.MSG", From(9, "NEWPW", {"-PASSED"}));
  PutRequest("3.MSG", From(9, "SECRET", {"-ECHO"}));
  Run();
  EXPECT_EQ(Text("4.MSG"),
            Concat({{"Conference \"ECHO\" added.", "Conference \"FILES_ECHO\" added.",
                     "Your password has been changed to \"NEWPW\"", ""},
                    Linked({"FILES_ECHO", "ECHO", "PASSED"}),
                    {"FILES_ECHO", "ECHO"},
                    kClosing}));
  // The second request already needs the new password; the third, with the old one, is refused.
  EXPECT_EQ(Text("5.MSG"),
            Concat({{"Conference \"PASSED\" dropped."}, Linked({"FILES_ECHO", "ECHO"}), kClosing}));
  // Three requests but two replies: the refused one gets none, only its received bit.
  EXPECT_EQ(Folder(), (Lines{"1.MSG", "2.MSG", "3.MSG", "4.MSG", "5.MSG"}));
  EXPECT_EQ(Message("3.MSG")->Attributes, NetReceivedBit);
  EXPECT_EQ(platform.Contents("C:\\QUORVANE.CTL"),
            CrLf({"MATRIX C:\\NET", "AREAMAINT", "PASSWORD 2/9 NEWPW", "PASSWORD 2/5 FIVE",
                  "PASSWORD 2/7 SEVEN"}));
  // The list in memory must change along with the file, since later requests of the same run are
  // checked against it.
  EXPECT_EQ(run.settings.PasswordList[0].Password, "NEWPW");
  EXPECT_EQ(Areas(), CrLf({"My BBS origin 2/9", "1 FILES_ECHO 2/5 7 9", "2 ECHO 2/9 3/1",
                           "P PASSED 2/1", "; 4 COMMENTED 2/9"}));
  // The three requests are stored together: AREAS.BBS and the control file
  // are written once, after the last of them.
  const std::string& console = platform.console();
  EXPECT_TRUE(
      console.ends_with("Writing maintained AREAS.BBS\nUpdating QUORVANE.CTL PASSWORD ENTRYS\n"))
      << console;
  // The first and last place being equal means the line occurs once; the check above has already
  // shown that it occurs at all.
  EXPECT_EQ(console.find("Writing maintained"), console.rfind("Writing maintained")) << console;
}

// A unit holds what it writes until its commit: requests whose replies are
// large (the AREAS list of 2,000 conferences, some 30 KB each) go in more
// units than the count of requests alone would make, and each is answered.
TEST_F(RunAreaManagerTest, LargeRepliesEndTheirUnitEarly) {
  Lines areas;
  // The leading number runs from 1 to 200 and then repeats. For i = 90 it is 90 % 200 + 1 = 91,
  // which gives the line "91 CONFERENCE90" looked for below.
  for (int i = 1; i <= 2000; ++i)
    areas.push_back(std::to_string(i % 200 + 1) + " CONFERENCE" + std::to_string(i));
  PutAreas(areas);
  // Each also joins a conference, so each unit writes AREAS.BBS once.
  for (int i = 1; i <= 90; ++i) {
    PutRequest(std::to_string(i) + ".MSG",
               From(9, "SECRET", {"AREAS", "+CONFERENCE" + std::to_string(i)}));
  }
  Run();
  const std::string& console = platform.console();
  // Counts the units by their console line, as each one writes AREAS.BBS once.
  size_t units = 0;
  for (size_t at = console.find("Writing maintained"); at != std::string::npos;
       at = console.find("Writing maintained", at + 1))
    ++units;
  EXPECT_EQ(units, 2u) << "the first unit ends before 90 requests";
  EXPECT_NE(Areas().find("\r\n91 CONFERENCE90 2/9\r\n"), std::string::npos);
  for (int i = 1; i <= 90; ++i)
    EXPECT_EQ(Message(std::to_string(i) + ".MSG")->Attributes, NetReceivedBit) << i;
  // A reply of over 2,000 lines fills several messages, so the last number is not simply 180. The
  // folder's size gives it, because the numbers run from 1 without a gap.
  std::unique_ptr<NetmailMessage> last = Message(std::to_string(Folder().size()) + ".MSG");
  EXPECT_EQ(last->DestinationNode, 9);
  EXPECT_EQ(last->Lines[last->LineCount - 2], "Quorvane   (at your service)");
}

// The subject is compared whole, so "SECRET X" does not pass for SECRET. A refusal is silent: no
// reply, no console line and no reading of AREAS.BBS. The received bit keeps the message from
// being looked at again in the next run.
TEST_F(RunAreaManagerTest, RefusedPasswordIsOnlyMarkedReceived) {
  const std::string areas_before = Areas();
  PutRequest("1.MSG", From(9, "SECRET X", {"+ECHO"}));
  PutRequest("2.MSG", From(8, "SECRET", {"+ECHO"}));  // 2/8 has no password at all
  Run();
  EXPECT_EQ(platform.console(), "Scanning \"C:\\NET\" for messages to Quorvane\n");
  EXPECT_EQ(Folder(), (Lines{"1.MSG", "2.MSG"}));
  EXPECT_EQ(Message("1.MSG")->Attributes, NetReceivedBit);
  EXPECT_EQ(Message("2.MSG")->Attributes, NetReceivedBit);
  EXPECT_EQ(Areas(), areas_before);
}

TEST_F(RunAreaManagerTest, MessagesThatAreNoRequestsAreLeftAlone) {
  struct Case {
    const char* name;
    Request request;
  };
  // Each message is built from the one before so that it misses just one condition: the wrong
  // name, then the right name at net 3, then net 2 with node 2, and last the full address 2/1 with
  // the received bit already set.
  Request other_name = From(9, "SECRET", {"+ECHO"});
  other_name.to_name = "Sysop";
  Request other_net = other_name;
  other_net.to_name = "QUORVANE";
  other_net.dest_net = 3;
  Request other_node = other_net;
  other_node.dest_net = 2;
  other_node.dest_node = 2;
  Request received = other_node;
  received.dest_node = 1;
  received.attributes = NetReceivedBit | KillSentBit;
  PutRequest("1.MSG", other_name);
  PutRequest("2.MSG", other_net);
  PutRequest("3.MSG", other_node);
  PutRequest("4.MSG", received);
  // Too short to hold a message header; together with the directory of the next line it shows that
  // an entry named like a message need not be one.
  platform.PutFile("C:\\NET\\5.MSG", "short");
  platform.PutDir("C:\\NET\\6.MSG");
  std::map<std::string, std::string> before;
  for (const std::string& name : Folder()) before[name] = platform.Contents("C:\\NET\\" + name);
  Run();
  for (const auto& [name, bytes] : before) {
    EXPECT_EQ(platform.Contents("C:\\NET\\" + name), bytes) << name;
  }
  EXPECT_EQ(Folder().size(), before.size());
  EXPECT_EQ(platform.console(), "Scanning \"C:\\NET\" for messages to Quorvane\n");
}

// Neither the case of the name nor a version after it matters, so an answer addressed to the
// "Quorvane 1.0" that signs the replies also arrives.
TEST_F(RunAreaManagerTest, RobotNameWithVersionAndMixedCaseIsARequest) {
  Request r = From(9, "Secret", {"+ECHO"});
  r.to_name = "quorvane 1.0";
  PutRequest("1.MSG", r);
  Run();
  EXPECT_EQ(Text("2.MSG")[0], "Conference \"ECHO\" added.");
}

// An unknown line is quoted in capitals with its runs of blanks reduced to one, so "Hello   there"
// becomes "HELLO THERE ". The empty line, the indented "+ECHO" and the \x01 line get no answer at
// all, and the indented one does not join: the list still shows only FILES_ECHO. The tear line
// ends the reading, so the origin line after it is not reached.
TEST_F(RunAreaManagerTest, UnknownCommandsGetOneBlockOfInstructions) {
  PutRequest("1.MSG", From(5, "FIVE",
                           {"Hello   there", "", "  +ECHO indented", "\x01MSGID: 2/5 1234",
                            "what now", "--- Mail 1.0", " * Origin: far away (2/5)"}));
  Run();
  EXPECT_EQ(Text("2.MSG"), Concat({{"Sorry, but I don't know how to HELLO THERE "},
                                   kInstructions,
                                   {"Sorry, but I don't know how to WHAT NOW "},
                                   Linked({"FILES_ECHO"}),
                                   kClosing}));
}

// What a tosser or editor adds around the commands is no command itself.
TEST_F(RunAreaManagerTest, KludgesAreSkippedAndTearOrOriginLinesEndTheCommands) {
  const Lines added = {"Conference \"ECHO\" added."};
  struct Case {
    const char* what;
    Lines request;
    Lines first;  // the reply's lines before the linked list
  };
  const Case cases[] = {
      {"kludges before, between and after",
       {"\x01INTL 2:2/1 2:2/5", "\x01MSGID: 2:2/5 12345678", "+ECHO", "\x01VIA 2:2/5 crashmail"},
       added},
      {"tear line", {"+ECHO", "--- GoldED+/LNX 1.1.5", "-FILES_ECHO", "AREAS"}, added},
      {"bare tear line", {"+ECHO", "---", "-FILES_ECHO"}, added},
      {"origin line", {"+ECHO", " * Origin: far away (2:2/5)", "-FILES_ECHO"}, added},
      {"origin in capitals", {"+ECHO", " * ORIGIN: far", "-FILES_ECHO"}, added},
      {"two hyphens are a leave", {"--X", "+ECHO"}, {"Unknown netname \"-X\"", added[0]}},
  };
  // Every round starts from the same AREAS.BBS and without the last reply, so that the new reply
  // is 2.MSG again. FILES_ECHO in the linked list shows that a leave after the tear or origin line
  // was not carried out.
  for (const Case& c : cases) {
    PutAreas({"My BBS origin 2/9", "1 FILES_ECHO 2/5 7", "2 ECHO 2/9 3/1"});
    platform.Erase("C:\\NET\\2.MSG");
    PutRequest("1.MSG", From(5, "FIVE", c.request));
    Run();
    EXPECT_EQ(Text("2.MSG"), Concat({c.first, Linked({"FILES_ECHO", "ECHO"}), kClosing})) << c.what;
  }
}

// The limits of each kind: three hyphens end the commands while two make a leave, and the origin
// mark needs exactly one blank in front and its colon, but may be in any case.
TEST(RequestLineKindTest, JudgedAsRead) {
  struct Case {
    std::string_view line;
    RequestLineKind kind;
  };
  const Case cases[] = {
      {"\x01MSGID: 2:2/5 1", RequestLineKind::kKludge},
      {"\x01", RequestLineKind::kKludge},
      {"---", RequestLineKind::kEnd},
      {"--- Mail", RequestLineKind::kEnd},
      {" * Origin: x", RequestLineKind::kEnd},
      {" * oRiGiN:", RequestLineKind::kEnd},
      {"  * Origin: x", RequestLineKind::kCommand},  // not as read: two blanks
      {" * Origin", RequestLineKind::kCommand},
      {"--ECHO", RequestLineKind::kCommand},
      {"+ECHO", RequestLineKind::kCommand},
      {"", RequestLineKind::kCommand},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOfRequestLine(c.line), c.kind) << c.line;
  }
}

TEST_F(RunAreaManagerTest, MissingAreaFileEndsTheRunWithNothingWritten) {
  platform.Erase("C:\\AREAS.BBS");
  PutRequest("1.MSG", From(9, "BAD", {"+ECHO"}));
  PutRequest("2.MSG", From(9, "SECRET", {"+ECHO", "PASSWORD NEW"}));
  PutRequest("3.MSG", From(9, "SECRET", {"+ECHO"}));
  const std::string unread = platform.Contents("C:\\NET\\2.MSG");
  Run();
  EXPECT_EQ(platform.console(),
            "Scanning \"C:\\NET\" for messages to Quorvane\n"
            "Found a message : Reading AREAS.BBS\n"
            "THE FILE AREAS.BBS COULD NOT BE OPENED --- EXITING\n");
  EXPECT_EQ(Message("1.MSG")->Attributes, NetReceivedBit);
  EXPECT_EQ(platform.Contents("C:\\NET\\2.MSG"), unread);
  EXPECT_EQ(Message("3.MSG")->Attributes, 0);
  EXPECT_EQ(Folder(), (Lines{"1.MSG", "2.MSG", "3.MSG"}));
  EXPECT_FALSE(platform.Exists("C:\\AREAS.BBS"));
}

// In ECHO 2/9 stands in full, in FILES_ECHO it is the bare "9" that the first request adds. The
// first request only joins and so causes no notice; the second drops "2/9" from ECHO and does.
// That notice then tells all changes of its request, the repeated join included.
TEST_F(RunAreaManagerTest, NotificationOnlyWhenAFullEntryIsDropped) {
  run.settings.NotifyNet = 2;
  run.settings.NotifyNode = 100;
  PutRequest("1.MSG", From(9, "SECRET", {"+FILES_ECHO"}));
  PutRequest("2.MSG", From(9, "SECRET", {"+FILES_ECHO", "-ECHO"}));
  Run();
  EXPECT_EQ(Folder(), (Lines{"1.MSG", "2.MSG", "3.MSG", "4.MSG", "5.MSG"}));
  ExpectHeader(*Message("5.MSG"),
               {.to_name = "SysOp",
                .from_name = "Quorvane 1.0",
                .subject = "Changes in the echo-mail",
                .dest_net = 2,
                .dest_node = 100,
                .origin_net = 2,
                .origin_node = 1},
               "notice");
  EXPECT_EQ(Text("5.MSG"),
            (Lines{"Conference \"FILES_ECHO\" added.", "Conference \"ECHO\" dropped.",
                   "Here follows a list of the conferences to which 2/9 is currently linked:", "",
                   "FILES_ECHO", "PASSED", "", "This message was created by Quorvane 1.0", ""}));
  EXPECT_EQ(Message("4.MSG")->ToName, "Joe Sysop");
  EXPECT_EQ(Areas(), CrLf({"My BBS origin 2/9", "1 FILES_ECHO 2/5 7 9", "2 ECHO 3/1",
                           "P PASSED 2/1 9", "; 4 COMMENTED 2/9"}));
}

// \x1a is the DOS end-of-file mark: written into the control file, it could cut off the lines
// after it for a reader in text mode. The escape stops before the "P", which is no hex digit. The
// bare PASSWORD line changes nothing and gets no answer of its own.
TEST_F(RunAreaManagerTest, PasswordThatWouldBreakTheControlFileIsRefused) {
  const std::string control = platform.Contents("C:\\QUORVANE.CTL");
  PutRequest("1.MSG", From(9, "SECRET", {"PASSWORD NEW\x1aPW", "PASSWORD"}));
  Run();
  EXPECT_EQ(Text("2.MSG"), Concat({{"Sorry, but I don't know how to PASSWORD NEW\x1aPW "},
                                   kInstructions,
                                   Linked({"ECHO", "PASSED"}),
                                   kClosing}));
  EXPECT_EQ(platform.Contents("C:\\QUORVANE.CTL"), control);
  EXPECT_EQ(run.settings.PasswordList[0].Password, "SECRET");
}

// A message takes at most 300 lines. The linked list has 2 + 350 lines, the AREAS answer 200,
// since the "P" lines are left out of it, and the closing 5: 557 in all, so 300 in the first
// message and 257 in the second.
TEST_F(RunAreaManagerTest, LongReplyGoesOnInAFurtherMessage) {
  Lines areas;
  for (int i = 1; i <= 200; ++i)
    areas.push_back(std::to_string(i) + " AREA_NUMBER_" + std::to_string(i) + " 2/9");
  for (int i = 1; i <= 150; ++i) areas.push_back("P PASS_" + std::to_string(i) + " 2/9");
  PutAreas(areas);
  PutRequest("1.MSG", From(9, "SECRET", {"AREAS"}));
  Run();
  ASSERT_EQ(Folder(), (Lines{"1.MSG", "2.MSG", "3.MSG"}));
  Lines all = Text("2.MSG");
  EXPECT_EQ(all.size(), 300u);
  Lines rest = Text("3.MSG");
  all.insert(all.end(), rest.begin(), rest.end());
  EXPECT_EQ(all.size(), 2u + 350 + 200 + kClosing.size());
  EXPECT_EQ(all.back(), "");
  EXPECT_EQ(all[all.size() - 2], "Quorvane   (at your service)");
  EXPECT_EQ(Message("3.MSG")->Subject, "Changes in the echo-mail");
}

// 2/9 ends up on 321 conferences, so the reply has 1 + 2 + 321 + 5 = 329 lines. A notice with the
// same list would also pass 300 lines, so one stored part by part as it fills would show up here
// as a further message, even though no leave calls for it.
TEST_F(RunAreaManagerTest, LongNotificationThatNoLeaveAsksForIsNotWritten) {
  run.settings.NotifyNet = 2;
  run.settings.NotifyNode = 100;
  Lines areas;
  for (int i = 1; i <= 320; ++i) areas.push_back("P PASS_" + std::to_string(i) + " 2/9");
  areas.push_back("1 ECHO 2/5");
  PutAreas(areas);
  PutRequest("1.MSG", From(9, "SECRET", {"+ECHO"}));
  Run();
  // Two parts of the reply, and no part of the notice.
  ASSERT_EQ(Folder(), (Lines{"1.MSG", "2.MSG", "3.MSG"}));
  for (const char* name : {"2.MSG", "3.MSG"}) {
    EXPECT_EQ(Message(name)->ToName, "Joe Sysop") << name;
    EXPECT_EQ(Message(name)->Attributes, KillSentBit | LocalBit) << name;
  }
  EXPECT_EQ(Text("2.MSG").size(), 300u);
  EXPECT_EQ(Text("3.MSG").back(), "");
}

TEST_F(RunAreaManagerTest, RequestThatCannotBeWrittenBackWholeStillGetsItsBit) {
  // 101 lines of 80 characters: 8282 bytes with their line ends, more than a
  // message may hold, although the file itself is within the limit.
  std::string text;
  // In the file a line ends in a single CR, so the text takes 101 * 81 = 8181 bytes there, against
  // 101 * 82 = 8282 with CR and LF.
  for (int i = 0; i < 101; ++i) text += std::string(80, 'x') + "\r";
  // Only the header: the text goes in by hand, too long for a message.
  NetmailMessage msg = RequestMessage({.from_name = "", .date_time = ""});
  std::array<uint8_t, kNetmailHeaderSize> header = EncodeNetmailHeader(msg);
  std::string file(header.begin(), header.end());
  file += text + std::string(1, '\0');
  platform.PutFile("C:\\NET\\1.MSG", file);
  Run();
  std::string after = platform.Contents("C:\\NET\\1.MSG");
  // Must stop the test on failure, because the next lines index into the contents.
  ASSERT_EQ(after.size(), file.size());
  // Byte 186 is the low byte of the attributes in the stored header. Putting its old value back
  // before the last comparison proves that it is the only byte changed, so the long text was not
  // cut.
  EXPECT_EQ(static_cast<uint8_t>(after[186]), NetReceivedBit);
  after[186] = file[186];
  EXPECT_EQ(after, file);
  EXPECT_TRUE(platform.Exists("C:\\NET\\2.MSG"));
}

class RescanRequestTest : public RunAreaManagerTest {
 protected:
  // Runs after the base constructor and replaces its AREAS.BBS. ECHO (1) has 4 messages in the
  // base and OTHER (2) has 7, which are the upper limits of what a rescan can export. LOCAL is the
  // area that may not be rescanned, and the "4" has no name.
  RescanRequestTest() {
    run.settings.OUTBOUND = "C:\\OUT";
    platform.PutDir("C:\\OUT");
    PutAreas({"1 ECHO 2/9", "2 OTHER", "250 HUGE", "P PASSED 2/1", "3 LOCAL 2/9", "4"});
    run.settings.NoEnterList = {"LOCAL"};
    testing_msgbase::BaseBuilder base;
    for (int i = 0; i < 4; ++i) base.Add({.board = 1, .blocks = {"echo text\r"}});
    for (int i = 0; i < 7; ++i) base.Add({.board = 2, .blocks = {"other text\r"}});
    base.Install(platform);
  }
  // Counts the messages of one area in the packet for 2/9, whose file name is net and node with
  // four digits each. The CR in the mark keeps a longer netname that begins the same from being
  // counted.
  size_t Exported(std::string_view area) {
    std::string packet = platform.Contents("C:\\OUT\\00020009.OUT");
    std::string mark = "AREA:" + std::string(area) + "\r";
    size_t count = 0;
    for (size_t at = packet.find(mark); at != std::string::npos; at = packet.find(mark, at + 1))
      ++count;
    return count;
  }
};

// OTHER is rescanned although 2/9 is not linked to it. PASSED and HUGE are in AREAS.BBS but count
// as unknown for a rescan. Of the three malformed lines at the end only one is answered, with an
// empty netname, and none of them takes ECHO out of the rescan.
TEST_F(RescanRequestTest, RescanLinesFillTheTable) {
  PutRequest("1.MSG", From(9, "SECRET",
                           {"RESCAN ECHO 10", "RESCAN OTHER 9", "RESCAN OTHER 5", "RESCAN LOCAL 3",
                            "RESCAN PASSED 3", "RESCAN HUGE 3", "RESCAN NOWHERE 2", "RESCAN ECHO X",
                            "RESCAN ECHO", "RESCANX 2"}));
  Run();
  EXPECT_EQ(Text("2.MSG"),
            Concat({{"Sorry, AUTOMATIC ReScan of \"LOCAL\" is NOT possible",
                     "THE NETNAME \"PASSED\" IS UNKNOWN", "THE NETNAME \"HUGE\" IS UNKNOWN",
                     "THE NETNAME \"NOWHERE\" IS UNKNOWN", "THE NETNAME \"\" IS UNKNOWN"},
                    Linked({"ECHO", "LOCAL"}),
                    {"You are getting a RESCAN of the following:", "ECHO", "OTHER"},
                    kClosing}));
  EXPECT_EQ(Exported("ECHO"), 4u);   // more asked for than there are
  EXPECT_EQ(Exported("OTHER"), 5u);  // the later line wins
}

// A rescan writes the sender's packet: while the mailer holds his busy flag
// the request waits whole, unanswered and unmarked, for the next run; other
// requests are answered meanwhile.
TEST_F(RescanRequestTest, BusyNodeLeavesItsRescanRequestForTheNextRun) {
  platform.PutFile("C:\\OUT\\00020009.OUT", "old packet");
  // Dated 75 seconds before the fixture's clock of 9:30:15, so it is a recent flag.
  platform.PutFile("C:\\OUT\\00020009.bsy", "", PackDosTime({1989, 12, 4, 9, 29, 0}));
  PutRequest("1.MSG", From(9, "SECRET", {"+OTHER", "RESCAN ECHO 2"}));
  PutRequest("2.MSG", From(5, "FIVE", {"AREAS"}));
  Run();
  EXPECT_EQ(platform.Contents("C:\\OUT\\00020009.OUT"), "old packet");
  EXPECT_EQ(Message("1.MSG")->Attributes & NetReceivedBit, 0);
  EXPECT_EQ(Folder(), (Lines{"1.MSG", "2.MSG", "3.MSG"}));  // the answer to 2/5 only
  EXPECT_EQ(Message("3.MSG")->DestinationNode, 5);
  EXPECT_NE(platform.console().find("Node 2/9 is busy: its request is left for the next run\n"),
            std::string::npos);
  EXPECT_NE(Areas().find("\r\n2 OTHER\r\n"), std::string::npos);  // the join waits too

  // With the flag gone, the second run finds the request unmarked and carries out both its join
  // and its rescan.
  platform.Erase("C:\\OUT\\00020009.bsy");
  Run();
  EXPECT_EQ(Message("1.MSG")->Attributes & NetReceivedBit, NetReceivedBit);
  EXPECT_EQ(Message("4.MSG")->DestinationNode, 9);
  EXPECT_EQ(Exported("ECHO"), 2u);
  EXPECT_NE(Areas().find("\r\n2 OTHER 2/9\r\n"), std::string::npos) << Areas();
  // The run sets a busy flag of its own for the rescan and must take it away again.
  EXPECT_FALSE(platform.Exists("C:\\OUT\\00020009.bsy"));
}

// A node the mailer kept busy through one whole wait is not waited for again
// in the same run: each of its later rescan requests waits at once.
TEST_F(RescanRequestTest, ABusyNodeIsWaitedForOncePerRun) {
  platform.PutFile("C:\\OUT\\00020009.bsy", "", PackDosTime({1989, 12, 4, 9, 29, 0}));
  PutRequest("1.MSG", From(9, "SECRET", {"RESCAN ECHO 2"}));
  PutRequest("2.MSG", From(9, "SECRET", {"RESCAN OTHER 2"}));
  PutRequest("3.MSG", From(9, "SECRET", {"RESCAN ECHO 1"}));
  const ClockReading start = platform.ReadClock();
  Run();
  const ClockReading end = platform.ReadClock();
  // The clock is the platform's own, so the wait is measured in its time and not in that of the
  // test.
  const int64_t waited =
      CalendarSeconds({end.year, end.month, end.day, end.hour, end.minute, end.second}) -
      CalendarSeconds({start.year, start.month, start.day, start.hour, start.minute, start.second});
  EXPECT_GE(waited, 30);
  // Even two waits would come to 60 seconds, and one for each request to 90.
  EXPECT_LT(waited, 60) << "one wait of 30 s, not one per request";
  const std::string busy = "Node 2/9 is busy: its request is left for the next run\n";
  size_t lines = 0;
  for (size_t at = platform.console().find(busy); at != std::string::npos;
       at = platform.console().find(busy, at + 1)) {
    ++lines;
  }
  // Each request is still named on the console, including the two that were not waited for.
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(Folder(), (Lines{"1.MSG", "2.MSG", "3.MSG"})) << "nothing answered";
  for (const char* name : {"1.MSG", "2.MSG", "3.MSG"}) {
    EXPECT_EQ(Message(name)->Attributes & NetReceivedBit, 0) << name;
  }
}

// An outbound that refuses the flag (read-only) is no busy node: the request
// waits the same way, at once and named, with no waiting for the mailer.
TEST_F(RescanRequestTest, AnOutboundThatRefusesTheFlagLeavesTheRescanRequestNamed) {
  // Creating the flag now fails with DOS error 5, access denied, which waiting would not cure.
  platform.MakeDirReadOnly("C:\\OUT");
  PutRequest("1.MSG", From(9, "SECRET", {"+OTHER", "RESCAN ECHO 2"}));
  Run();
  EXPECT_EQ(Message("1.MSG")->Attributes & NetReceivedBit, 0);
  EXPECT_EQ(Folder(), (Lines{"1.MSG"}));
  EXPECT_NE(Areas().find("\r\n2 OTHER\r\n"), std::string::npos);
  EXPECT_NE(platform.console().find("COULD NOT WRITE C:\\OUT\\00020009.bsy (ERROR 5): THE REQUEST "
                                    "OF 2/9 IS LEFT FOR THE NEXT RUN\n"),
            std::string::npos)
      << platform.console();
  // The wait for a busy node sleeps in steps of 500, so no such entry means that the run did not
  // wait.
  EXPECT_EQ(std::count(platform.log().begin(), platform.log().end(), std::string("sleep 500")), 0);
}

// A rescan request is a unit of its own: its busy flag is gone before the
// next one, so two rescans of one node in a run are both answered, and the
// requests around them still go in their batches.
TEST_F(RescanRequestTest, RescansOfOneNodeInOneRunAreBothAnswered) {
  // Requests with and without a rescan alternate, so a batch is broken off and begun anew around
  // each rescan. The joins of 2/5 and 2/7 fall in different batches, and the second must build on
  // the first: "2/5" and then the short "7".
  PutRequest("1.MSG", From(5, "FIVE", {"+OTHER"}));
  PutRequest("2.MSG", From(9, "SECRET", {"RESCAN ECHO 2"}));
  PutRequest("3.MSG", From(7, "SEVEN", {"+OTHER"}));
  PutRequest("4.MSG", From(9, "SECRET", {"RESCAN OTHER 3"}));
  PutRequest("5.MSG", From(5, "FIVE", {"+ECHO"}));
  Run();
  for (const char* name : {"1.MSG", "2.MSG", "3.MSG", "4.MSG", "5.MSG"})
    EXPECT_EQ(Message(name)->Attributes, NetReceivedBit) << name;
  EXPECT_EQ(Exported("ECHO"), 2u);
  EXPECT_EQ(Exported("OTHER"), 3u);
  EXPECT_EQ(Folder().size(), 10u);  // five replies
  EXPECT_FALSE(platform.Exists("C:\\OUT\\00020009.bsy"));
  EXPECT_NE(Areas().find("\r\n2 OTHER 2/5 7\r\n"), std::string::npos) << Areas();
}

// An empty OUTBOUND refuses the rescan with the same sentence as a barred area, and the request is
// still answered.
TEST_F(RescanRequestTest, NoOutboundDirectoryNoRescan) {
  run.settings.OUTBOUND.clear();
  PutRequest("1.MSG", From(9, "SECRET", {"RESCAN ECHO 2"}));
  Run();
  EXPECT_EQ(Text("2.MSG")[0], "Sorry, AUTOMATIC ReScan of \"ECHO\" is NOT possible");
  // The files of the setup, the request and its reply; a packet would make it ten.
  EXPECT_EQ(platform.Files().size(), 9u) << "no packet anywhere";
}

// The rescan is a unit of its own, so the first request is already stored when the missing
// MSGINFO.BBS stops the run. Of the second request nothing may remain, not even its "-ECHO", which
// came before the rescan line.
TEST_F(RescanRequestTest, MissingCountersEndTheRunButKeepEarlierRequests) {
  platform.Erase("C:\\MSGINFO.BBS");
  PutRequest("1.MSG", From(9, "SECRET", {"+OTHER", "PASSWORD NEWPW"}));
  PutRequest("2.MSG", From(9, "NEWPW", {"-ECHO", "RESCAN OTHER 2"}));
  const std::string second = platform.Contents("C:\\NET\\2.MSG");
  try {
    RunAreaManager(run);
    ADD_FAILURE() << "the run goes on";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, "MSGINFO.BBS NOT FOUND");
  }
  // Repeats the check of Run(), which is not used here because the exception has to be caught.
  EXPECT_EQ(platform.OpenHandles(), 0u);
  // The first request's join and password are kept; the second one is tried again.
  EXPECT_EQ(Areas(),
            CrLf({"1 ECHO 2/9", "2 OTHER 2/9", "250 HUGE", "P PASSED 2/1", "3 LOCAL 2/9", "4"}));
  EXPECT_EQ(platform.Contents("C:\\QUORVANE.CTL"),
            CrLf({"MATRIX C:\\NET", "AREAMAINT", "PASSWORD 2/9 NEWPW", "PASSWORD 2/5 FIVE",
                  "PASSWORD 2/7 SEVEN"}));
  EXPECT_EQ(platform.Contents("C:\\NET\\2.MSG"), second);
  EXPECT_EQ(Folder(), (Lines{"1.MSG", "2.MSG", "3.MSG"}));
}

// The unknown lines give 299 answers and the instructions 7 more, 306 in all, so one message of
// 300 lines is already full when the rescan stops the run. That full part must not have reached
// the folder.
TEST_F(RescanRequestTest, RequestStoppedByMissingCountersWritesNoPartOfItsReply) {
  platform.Erase("C:\\MSGINFO.BBS");
  // 299 unknown lines fill more than one message before the rescan line.
  Lines lines(299, "HELLO");
  lines.push_back("RESCAN ECHO 2");
  PutRequest("1.MSG", From(9, "SECRET", lines));
  EXPECT_THROW(RunAreaManager(run), FatalStop);
  EXPECT_EQ(Folder(), Lines{"1.MSG"});
  EXPECT_EQ(Message("1.MSG")->Attributes, 0);
}

}  // namespace
}  // namespace quorvane
