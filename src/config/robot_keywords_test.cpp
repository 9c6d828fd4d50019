// The keywords of the two robots and the checks after the last line.
#include "config/robot_keywords.h"

#include <gtest/gtest.h>

#include "config/testing/control_file_fixture.h"

namespace quorvane {
namespace {

using testing_config::ControlFileFixture;
using testing_config::kMemoryLine;
using testing_config::Lines;
using testing_config::Shown;

// Appended to control files that should be read through to the end. Rows that stop at one of their
// own lines can do without it.
const std::string kMax = "MAXLEVEL 10\r\n";

// One control file and the complete console text expected from it, line end included.
struct Row {
  std::string ctl, console;
};

void ExpectConsole(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // Each row gets a new fixture: settings left by an earlier row would set off the "only one"
    // messages and fill the lists.
    ControlFileFixture f;
    f.PutBbsConfig();
    EXPECT_EQ(f.Read(row.ctl), row.console) << "control file:\n" << Shown(row.ctl);
  }
}

// Each row ends in a fatal message, and the memory line must not appear. Repeated lines go one
// past their limit, such as 201 FORWARD lines or 21 nodes. The GETFILE and SENDFILE rows use
// MONDAY and 4 because the fixture's date is Monday the 4th, so all their lines count. 99999 fails
// as a net because it does not fit in int16_t. The last four rows need kMax, as their errors are
// found only after the last line.
TEST(RobotKeywords, EveryMessage) {
  ExpectConsole({
      {"FORWARDADOPT FROM THE NET\r\nFORWARDADOPT AGAIN\r\n",
       "YOU MAY ONLY SPECIFY ONE \"FORWARDADOPT\"\n"},
      {"FORWARDADOPT\r\nFORWARDADOPT FROM THE NET\r\n",
       "YOU MAY ONLY SPECIFY ONE \"FORWARDADOPT\"\n"},
      {"OUTBOUND OUT\r\nOUTBOUND OUT\r\n", "YOU MAY ONLY SPECIFY ONE \"OUTBOUND\"-DIR\n"},
      {"OUTBOUND NODIR\r\n", "THE SPECIFIED \"OUTBOUND\"-DIR \"NODIR\"IS INVALID\n"},
      {"INBOUND IN\r\nINBOUND IN\r\n", "YOU MAY ONLY SPECIFY ONE \"INBOUND\"-DIR\n"},
      {"INBOUND C:\\NODIR\\\r\n", "THE SPECIFIED \"INBOUND\"-DIR \"C:\\NODIR\" IS INVALID\n"},
      {"FORWARDDIR FWD\r\nFORWARDDIR FWD\r\n", "YOU MAY ONLY SPECIFY ONE FORWARDDIR\n"},
      {"FORWARDDIR FWD.MSG\r\n", "THE FORWARDDIR \"FWD.MSG\" IS INVALID\n"},
      {"FORWARDMSG FWD.MSG\r\nFORWARDMSG FWD.MSG\r\n", "YOU MAY ONLY SPECIFY ONE \"FORWARDMSG\"\n"},
      {"FORWARDMSG NONE.MSG\r\n", "THE FORWARDMSG \"NONE.MSG\" COULD NOT BE FOUND\n"},
      {"FORWARDMSG\r\n", "THE FORWARDMSG \"\" COULD NOT BE FOUND\n"},
      {Lines("FORWARD *.ZIP 2/5\r\n", 201), "YOU MAY SPECIFY A MAXIMUM OF 200 \"FORWARD\"'S\n"},
      {"FORWARD *.ZIP" + Lines(" 2/5", 21) + "\r\n",
       "YOU MAY SPECIFY A MAXIMUM OF 20 NODES TO FORWARD A FILE TO\n"},
      {Lines("GETFILE NODELIST.ZIP 2/500 MONDAY\r\n", 101),
       "YOU MAY ONLY SPECIFY UP TO 100 \"GETFILES\"\n"},
      {Lines("SENDFILE NODEDIFF.ZIP 2/500 4\r\n", 101),
       "YOU MAY ONLY SPECIFY UP TO 100 \"SENDFILES\"\n"},
      {"GETFILE NODELIST.ZIP 2500 MONDAY\r\n", "THE SPECIFIED NET \"\" IS INVALID\n"},
      {"GETFILE NODELIST.ZIP\r\n", "THE SPECIFIED NET \"\" IS INVALID\n"},
      {"SENDFILE NODELIST.ZIP 2X/500 MONDAY\r\n", "THE SPECIFIED NET \"2X\" IS INVALID\n"},
      {"GETFILE NODELIST.ZIP 99999/500 MONDAY\r\n", "THE SPECIFIED NET \"99999\" IS INVALID\n"},
      {"GETFILE NODELIST.ZIP 2/5X MONDAY\r\n", "THE SPECIFIED NODE \"5X\" IS INVALID\n"},
      {"SENDFILE NODELIST.ZIP 2/ MONDAY\r\n", "THE SPECIFIED NODE \"\" IS INVALID\n"},
      {"GETFILE NODELIST.ZIP 2/5/6 MONDAY\r\n", "THE SPECIFIED NODE \"5/6\" IS INVALID\n"},
      {"GETFILE NODELIST.ZIP 2/500 1X\r\n", "DATE FORMAT ERROR IN \"1X \" FOR \"GETFILE\"\n"},
      {"SENDFILE NODELIST.ZIP 2/500 123\r\n", "DATE FORMAT ERROR IN \"123 \" FOR \"SENDFILE\"\n"},
      {"MATRIX MATRIX\r\nMATRIX MATRIX\r\n", "YOU MAY ONLY SPECIFY ONE \"MATRIX\"-DIR\n"},
      {"MATRIX C:\\NETMAIL\r\n", "THE SPECIFIED MATRIX-DIR \"C:\\NETMAIL\" COULD NOT BE FOUND\n"},
      {"AREAMAINT HUB/500 SECRET\r\n", "THE SPECIFIED MAINT NET \"HUB\" IS INVALID\n"},
      {"AREAMAINT 2500 SECRET\r\n", "THE SPECIFIED MAINT NET \"\" IS INVALID\n"},
      {"AREAMAINT 2/X SECRET\r\n", "THE SPECIFIED MAINT NODE \"X\"IS INVALID\n"},
      {"AREAMAINT 2/500\r\n", "YOU MUST SPECIFY YOUR PASSWORD AT THE HUB'S SYSTEM\n"},
      {Lines("NOENTER LOCAL\r\n", 21), "YOU MAY ONLY SPECIFY UP TO 20 \"NOENTER\"-CONFERENCES\n"},
      {"NOTIFY 2/5\r\nNOTIFY 2/6\r\n",
       "YOU MAY ONLY SPECIFY ONE NODE TO NOTIFY ABOUT ECHO-MAIL CHANGES\n"},
      {"NOTIFY\r\n", "THE SPECIFIED NOTIFY-NODE IS INVALID\n"},
      {"NOTIFY 2\r\n", "THE SPECIFIED NOTIFY-NODE IS INVALID\n"},
      {"NOTIFY 2/5 6\r\n", "THE SPECIFIED NOTIFY-NODE IS INVALID\n"},
      {"NOTIFY X/5\r\n", "THE SPECIFIED NOTIFY-NODE IS INVALID\n"},
      {Lines("PASSWORD 2/5 SECRET\r\n", 201), "YOU MAY ONLY SPECIFY UP TO 200 PASSWORDS\n"},
      {"PKTPASSWORD 2500 PW\r\n" + kMax, "THE SPECIFIED PKTPASSWORD NODE \"2500\" IS INVALID\n"},
      {"PKTPASSWORD 2/X PW\r\n", "THE SPECIFIED PKTPASSWORD NODE \"2/X\" IS INVALID\n"},
      {"PKTPASSWORD X/5 PW\r\n", "THE SPECIFIED PKTPASSWORD NODE \"X/5\" IS INVALID\n"},
      {"PKTPASSWORD -2/5 PW\r\n", "THE SPECIFIED PKTPASSWORD NODE \"-2/5\" IS INVALID\n"},
      {"PKTPASSWORD\r\n", "THE SPECIFIED PKTPASSWORD NODE \"\" IS INVALID\n"},
      {"PKTPASSWORD 2/5\r\n",
       "THE PKTPASSWORD \"\" FOR 2/5 IS INVALID, IT MUST HAVE 1 TO 8 CHARACTERS\n"},
      {"PKTPASSWORD 2/5 NINECHARS\r\n",
       "THE PKTPASSWORD \"NINECHARS\" FOR 2/5 IS INVALID, IT MUST HAVE 1 TO 8 CHARACTERS\n"},
      {"FORWARD *.ZIP 2/5\r\n" + kMax,
       "IF YOU WANT TO \"FORWARD\" THEN YOU HAVE TO SPECIFY YOUR FORWARDING, AND OUTBOUND DIRS\n"},
      {"FORWARD *.ZIP 2/5\r\nOUTBOUND OUT\r\n" + kMax,
       "IF YOU WANT TO \"FORWARD\" THEN YOU HAVE TO SPECIFY YOUR FORWARDING, AND OUTBOUND DIRS\n"},
      {"AREAMAINT\r\n" + kMax,
       "YOU HAVE TO SPECIFY YOUR \"MATRIX\"-DIR, IF YOU WANT TO MAINTAIN YOUR AREAS.BBS\n"},
      {"FORWARD NEW.ZIP\r\nFORWARDDIR FWD\r\nOUTBOUND OUT\r\n" + kMax,
       "YOU MUST SPECIFY WHO YOU WANT TO \"FORWARD\" \"NEW.ZIP\" TO\n"},
  });
}

// The counterpart to the rows that go one past a limit: exactly the full count is accepted and
// only the memory line is shown. The NOTIFY row shows that net 0 leaves the place free for a
// second line.
TEST(RobotKeywords, LimitsAreTakenUpToTheirCount) {
  // FORWARD entries need both directories, or the closing check would stop the run and hide what
  // the limit does.
  const std::string dirs = "FORWARDDIR FWD\r\nOUTBOUND OUT\r\n";
  ExpectConsole({
      {Lines("FORWARD *.ZIP 2/5\r\n", 200) + dirs + kMax, kMemoryLine},
      {"FORWARD *.ZIP" + Lines(" 2/5", 20) + "\r\n" + dirs + kMax, kMemoryLine},
      {Lines("GETFILE NODELIST.ZIP 2/500 MONDAY\r\n", 100) + kMax, kMemoryLine},
      {Lines("SENDFILE NODEDIFF.ZIP 2/500 4\r\n", 100) + kMax, kMemoryLine},
      {Lines("NOENTER LOCAL\r\n", 20) + kMax, kMemoryLine},
      {Lines("PASSWORD 2/5 SECRET\r\n", 200) + kMax, kMemoryLine},
      {"NOTIFY 0/5\r\nNOTIFY 2/6\r\n" + kMax, kMemoryLine},
  });
}

// Of 150 GETFILE lines, the 100 that name Monday 4 December 1989 are kept;
// the lines for other days do not count, not even after the 100th match.
TEST(RobotKeywords, OnlyRetainedTimedFilesCount) {
  // Four ways to name the fixture's date: weekday, day, day with month, and day with month and
  // year.
  const char* today[] = {"MONDAY", "4", "4/12", "4/12-89"};
  const char* other[] = {"TUESDAY", "5", "4/11", "4/12-90", "31/2", ""};
  std::string ctl;
  int matching = 0;
  for (int i = 0; i < 150; ++i) {
    // Two of every three lines match, which makes 100 of the 150.
    bool match = i % 3 != 2;  // the last line, 149, is one for another day
    std::string pattern = match ? today[i % 4] : other[i % 6];
    ctl += "GETFILE F" + std::to_string(i) + ".ZIP 2/" + std::to_string(i) + " " + pattern + "\r\n";
    matching += match;
  }
  // Guards the test's own data; with another count the checks below would not sit on the limit.
  ASSERT_EQ(matching, 100);
  ControlFileFixture f;
  EXPECT_EQ(f.Read(ctl + kMax), kMemoryLine);
  const std::vector<TimedFileEntry>& list = f.run.settings.GetFileList;
  // Stops the test here on a wrong size, since front() and back() need a list that is not empty.
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ(list.front().FileName, "F0.ZIP");
  EXPECT_EQ(list.back().FileName, "F148.ZIP");
  for (const TimedFileEntry& entry : list) {
    // stoi stops at the dot, so F148.ZIP gives 148.
    int n = std::stoi(entry.FileName.substr(1));
    EXPECT_NE(n % 3, 2) << entry.FileName;
    EXPECT_EQ(entry.Net, 2);
    EXPECT_EQ(entry.Node, n);
  }
  EXPECT_TRUE(f.run.settings.SendFileList.empty());

  // A new fixture begins with an empty list. The same 150 lines fill it, and the added match is
  // the 101st, which ends the run, so kMax is not needed.
  ControlFileFixture one_more;
  EXPECT_EQ(one_more.Read(ctl + "GETFILE LAST.ZIP 2/1 MONDAY\r\n"),
            "YOU MAY ONLY SPECIFY UP TO 100 \"GETFILES\"\n");
}

TEST(RobotKeywords, Directories) {
  ControlFileFixture f;
  f.PutBbsConfig();
  // Covers lower case, trailing backslashes, a relative name, and a second word, which is ignored.
  EXPECT_EQ(f.Read("outbound c:\\out\\\r\nINBOUND IN\\\r\nFORWARDDIR C:\\FWD\r\n"
                   "MATRIX \\MATRIX\\ EXTRA\r\n" +
                   kMax),
            kMemoryLine);
  const Settings& s = f.run.settings;
  EXPECT_EQ(s.OUTBOUND, "C:\\OUT");
  // A relative name stays relative; it is checked but not expanded to C:\IN.
  EXPECT_EQ(s.INBOUND, "IN");
  EXPECT_EQ(s.FORWARDDIR, "C:\\FWD");
  EXPECT_EQ(s.MATRIX, "\\MATRIX");
}

TEST(RobotKeywords, ForwardEntries) {
  ControlFileFixture f;
  f.PutBbsConfig();
  // The second line is too long in both parts: its file name is cut to 12 characters and its node
  // to 14. The directories may follow the FORWARD lines, because they are checked only at the end.
  EXPECT_EQ(f.Read("FORWARD nodelist.zip 2/5 3/7\r\n"
                   "FORWARD VERYLONGNAME.ZIP 12345/12345678901\r\n"
                   "FORWARDDIR FWD\r\nOUTBOUND OUT\r\n"
                   "FORWARDMSG fwd.msg\r\nFORWARDADOPT from  the net\r\n" +
                   kMax),
            kMemoryLine);
  const Settings& s = f.run.settings;
  ASSERT_EQ(s.ForwardList.size(), 2u);
  EXPECT_EQ(s.ForwardList[0].FileSpec, "NODELIST.ZIP");
  EXPECT_EQ(s.ForwardList[0].Nodes[0], "2/5");
  EXPECT_EQ(s.ForwardList[0].Nodes[1], "3/7");
  // Unused places stay empty, which is how CheckRobotSettings recognises an entry without nodes.
  EXPECT_EQ(s.ForwardList[0].Nodes[2], "");
  EXPECT_EQ(s.ForwardList[1].FileSpec, "VERYLONGNAME");
  // Cut to 14 characters and accepted, although 12345678 would not fit a node number: this keyword
  // does not check the text.
  EXPECT_EQ(s.ForwardList[1].Nodes[0], "12345/12345678");
  EXPECT_EQ(s.FORWARDMSG, "FWD.MSG");
  // The two spaces in the control file come out as one.
  EXPECT_EQ(s.FORWARDADOPT, "FROM THE NET");
  EXPECT_TRUE(s.ForwardAdoptGiven);

  // A bare FORWARDADOPT counts as given although its text is empty, so the flag has to be tested
  // and not the string.
  ControlFileFixture empty_adopt;
  EXPECT_EQ(empty_adopt.Read("FORWARDADOPT\r\n" + kMax), kMemoryLine);
  EXPECT_TRUE(empty_adopt.run.settings.ForwardAdoptGiven);
  EXPECT_EQ(empty_adopt.run.settings.FORWARDADOPT, "");
}

TEST(RobotKeywords, TimedFilesForToday) {
  ControlFileFixture f;
  // Only the first GETFILE and the first SENDFILE fit the date. A line without a pattern and one
  // for 31/2, a day that does not exist, are dropped without a message.
  EXPECT_EQ(f.Read("GETFILE nodelist.zip 2/500 monday\r\n"
                   "GETFILE OTHER.ZIP 2/501 TUESDAY\r\n"
                   "GETFILE NOPATTERN.ZIP 2/502\r\n"
                   "SENDFILE NODEDIFF.A89 -1/7 4/12\r\n"
                   "SENDFILE OTHER.A89 3/7 31/2\r\n" +
                   kMax),
            kMemoryLine);
  const Settings& s = f.run.settings;
  ASSERT_EQ(s.GetFileList.size(), 1u);
  EXPECT_EQ(s.GetFileList[0].FileName, "NODELIST.ZIP");
  EXPECT_EQ(s.GetFileList[0].Net, 2);
  EXPECT_EQ(s.GetFileList[0].Node, 500);
  ASSERT_EQ(s.SendFileList.size(), 1u);
  EXPECT_EQ(s.SendFileList[0].FileName, "NODEDIFF.A89");
  // A negative net is accepted here, while PKTPASSWORD refuses one.
  EXPECT_EQ(s.SendFileList[0].Net, -1);
  EXPECT_EQ(s.SendFileList[0].Node, 7);
}

TEST(RobotKeywords, AreaMaintAndItsLists) {
  // What the hub fields must hold after the AREAMAINT lines in ctl. The third row shows that a
  // later bare line keeps the hub, the fourth that a later full line replaces all three fields and
  // ignores the extra word.
  struct HubRow {
    std::string ctl;
    int16_t net, node;
    std::string password;
  } rows[] = {
      {"AREAMAINT\r\n", 0, 0, ""},
      {"AREAMAINT 2/500 secret\r\n", 2, 500, "SECRET"},
      {"AREAMAINT 2/500 SECRET\r\nAREAMAINT\r\n", 2, 500, "SECRET"},
      {"AREAMAINT 2/1 A\r\nAREAMAINT 3/2 B C\r\n", 3, 2, "B"},
  };
  for (const HubRow& row : rows) {
    ControlFileFixture f;
    f.PutBbsConfig();
    // MATRIX is added to every row because AREAMAINT without it is refused at the end.
    EXPECT_EQ(f.Read(row.ctl + "MATRIX MATRIX\r\n" + kMax), kMemoryLine) << row.ctl;
    const Settings& s = f.run.settings;
    EXPECT_TRUE(s.AREAMAINT) << row.ctl;
    EXPECT_EQ(s.HubNet, row.net) << row.ctl;
    EXPECT_EQ(s.HubNode, row.node) << row.ctl;
    EXPECT_EQ(s.HubPassword, row.password) << row.ctl;
  }

  // This control file has no AREAMAINT line, so the flag must stay false and no MATRIX is needed.
  ControlFileFixture f;
  EXPECT_EQ(f.Read("NOENTER local.chat\r\nNOENTER SYSOP\r\nNOTIFY 2/5\r\n"
                   "PASSWORD 2/9 hello\r\nPASSWORD 123456/7890123 PW\r\nPASSWORD 3/1\r\n" +
                   kMax),
            kMemoryLine);
  const Settings& s = f.run.settings;
  EXPECT_FALSE(s.AREAMAINT);
  ASSERT_EQ(s.NoEnterList.size(), 2u);
  EXPECT_EQ(s.NoEnterList[0], "LOCAL.CHAT");
  EXPECT_EQ(s.NotifyNet, 2);
  EXPECT_EQ(s.NotifyNode, 5);
  ASSERT_EQ(s.PasswordList.size(), 3u);
  EXPECT_EQ(s.PasswordList[0].Node, "2/9");
  EXPECT_EQ(s.PasswordList[0].Password, "HELLO");
  // Cut from 14 to 12 characters.
  EXPECT_EQ(s.PasswordList[1].Node, "123456/78901");
  // PASSWORD 3/1 names no password and is still stored, with an empty one; PKTPASSWORD would end
  // the run.
  EXPECT_EQ(s.PasswordList[2].Password, "");
}

TEST(RobotKeywords, PacketPasswordsOneANodeTheLastLineHolds) {
  ControlFileFixture f;
  // Four lines for three nodes: the second line for 2/9 has to replace the first one's password.
  // EIGHTCHR has the full 8 characters allowed.
  EXPECT_EQ(f.Read("PKTPASSWORD 2/9 first\r\nPKTPASSWORD 2/5 EIGHTCHR\r\n"
                   "pktpassword 2/9   secret\r\nPKTPASSWORD 0/0 A\r\n" +
                   kMax),
            kMemoryLine);
  const std::vector<PacketPasswordEntry>& list = f.run.settings.PacketPasswords;
  ASSERT_EQ(list.size(), 3u);
  // The replaced entry keeps its first position, ahead of 2/5.
  EXPECT_EQ(list[0].Net, 2);
  EXPECT_EQ(list[0].Node, 9);
  EXPECT_EQ(list[0].Password, "SECRET");
  EXPECT_EQ(list[1].Node, 5);
  EXPECT_EQ(list[1].Password, "EIGHTCHR");
  // 0/0 is a valid node here, as only negative numbers are refused.
  EXPECT_EQ(list[2].Net, 0);
  EXPECT_EQ(list[2].Password, "A");
}

}  // namespace
}  // namespace quorvane
