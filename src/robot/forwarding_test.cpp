/*
 * Checks how FORWARD entries turn new files into flow lines, report lines and notices, on a drive
 * kept in memory. A scanning test adds its entries with Forward, puts stamped files in the
 * forwarding directory and calls Forwarded, which runs the scan, writes the queued flow lines and
 * hands back the report text. Flow files, console text and notices are then read back from the
 * same drive. Entries, settings and files must be in place before Forwarded is called. The parsing
 * and stamp tests call their functions directly and need no files.
 */
#include "robot/forwarding.h"

#include <gtest/gtest.h>

#include "netmail/netmail.h"
#include "robot/testing/robot_fixture.h"

namespace quorvane {
namespace {

using testing_robot::RobotTest;

// Each test gets a fresh fixture, so this cut-off holds unless the test body replaces it: a file
// stamped 18:00:00 on that day is old, and 18:00:02 is the first DOS time that is newer.
class ForwardingTest : public RobotTest {
 protected:
  // The run before this one ended on 3 December 1989 at 18:00:00.
  ForwardingTest() { run.run_state.LastRunStamp = {1989, 12, 3, 18, 0, 0}; }

  // The scan only fills state.Queue; the flow files appear when ApplyOutboundChanges runs. A
  // FatalStop thrown by the scan skips that step, so the flow files stay untouched. Moved is empty
  // in this fresh state, which leaves the choice of files to their stamps alone.
  std::string Forwarded() {
    ForwardRun state;
    OpenReport();
    ForwardNewFiles(run, &state);
    ApplyOutboundChanges(run, state.Queue);
    return Report();
  }
  // The read's error code is checked here, so a notice that cannot be read fails the test under
  // its own path. EXPECT is used because ASSERT cannot stand in a method that returns a value.
  NetmailMessage Notice(const char* path) {
    NetmailMessage msg;
    ReadNetmail(run, path, &msg);
    EXPECT_EQ(TakeIoError(run), kNoError) << path;
    return msg;
  }
  // Catches the stop so that a test can compare its text and still look at the drive and the
  // report afterwards. A run that ends normally gives "(no stop)", which makes the comparison fail
  // with a readable value.
  std::string StopMessage() {
    try {
      Forwarded();
    } catch (const FatalStop& stop) {
      return stop.message;
    }
    return "(no stop)";
  }
};

TEST_F(ForwardingTest, NodeTextGivesNetNodeAndFlowFile) {
  struct Case {
    const char* text;
    int16_t net, node;
    char flavour;
    const char* extension;
  };
  // The letter is optional and its case does not matter: "2/5c" gives 'C'. No letter and H both
  // lead to HLO, so only Flavour, 0 or 'H', tells them apart. 32767 is the largest value an
  // int16_t can hold.
  const Case cases[] = {
      {"2/5", 2, 5, 0, "HLO"},    {"2/5H", 2, 5, 'H', "HLO"},
      {"2/6C", 2, 6, 'C', "CLO"}, {"2/5D", 2, 5, 'D', "DLO"},
      {"2/5N", 2, 5, 'N', "FLO"}, {"2/5c", 2, 5, 'C', "CLO"},
      {"0/0", 0, 0, 0, "HLO"},    {"32767/32767C", 32767, 32767, 'C', "CLO"},
  };
  for (const Case& c : cases) {
    ForwardNode node = ParseForwardNode(run, c.text);
    EXPECT_EQ(node.Net, c.net) << c.text;
    EXPECT_EQ(node.Node, c.node) << c.text;
    EXPECT_EQ(node.Flavour, c.flavour) << c.text;
    EXPECT_EQ(node.Extension, c.extension) << c.text;
  }
}

TEST_F(ForwardingTest, NodeTextThatIsNoAddressStopsTheRun) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Without a slash the net is reported as empty, so "2-5" does not show up in its own message.
  // The first slash is the one that splits: "2/5/6" leaves "5/6" as the node, which is no number.
  const Case cases[] = {
      {"2-5", "THE SPECIFIED NET \"\" IS INVALID"},
      {"X/5", "THE SPECIFIED NET \"X\" IS INVALID"},
      {"/5", "THE SPECIFIED NET \"\" IS INVALID"},
      {"2/Y", "THE SPECIFIED NODE \"Y\" IS INVALID"},
      {"2/", "THE SPECIFIED NODE \"\" IS INVALID"},
      {"2/5/6", "THE SPECIFIED NODE \"5/6\" IS INVALID"},
      {"C", "THE SPECIFIED NET \"\" IS INVALID"},
  };
  for (const Case& c : cases) {
    try {
      ParseForwardNode(run, c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, c.message) << c.text;
    }
  }
}

TEST_F(ForwardingTest, NewerMeansLaterInTheFirstDifferentField) {
  const RunStamp stamp{1989, 12, 3, 18, 0, 0};
  struct Case {
    uint32_t time;
    bool newer;
  };
  // The stamp itself is not newer; two seconds later is. The other rows let an earlier field
  // outrank the later ones: 30 November 23:00 is older than 3 December 18:00 although its day and
  // hour are larger, and 1 January 1990 is newer although its month, day and hour are smaller.
  const Case cases[] = {
      {At(1989, 12, 3, 18, 0, 0), false},    {At(1989, 12, 3, 18, 0, 2), true},
      {At(1989, 12, 3, 17, 59, 58), false},  {At(1989, 12, 4, 0, 0, 0), true},
      {At(1989, 11, 30, 23, 0, 0), false},   {At(1990, 1, 1, 0, 0, 0), true},
      {At(1988, 12, 31, 23, 59, 58), false},
  };
  for (const Case& c : cases) {
    // Unpacked for the failure text only; the comparison takes the packed time.
    DosDateTime t = UnpackDosTime(c.time);
    EXPECT_EQ(IsNewerThan(c.time, stamp), c.newer)
        << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
        << t.second;
  }
  // 1 January 1980 is the earliest date a DOS stamp can hold, so a default stamp must lie before
  // it.
  EXPECT_TRUE(IsNewerThan(At(1980, 1, 1, 0, 0, 0), RunStamp{}));  // no run before
}

TEST_F(ForwardingTest, OneFileToAHeldAndACrashNodeWithNotices) {
  Forward("*.ZIP", {"2/5", "2/6C"});
  run.settings.FORWARDMSG = "C:\\FWD.MSG";
  // Each lower-case $fl in a line is replaced by the file name without its directory; $FL stays as
  // plain text.
  memory.PutFile("C:\\FWD.MSG", "Hello, $fl is on its way ($fl).\r\nNot $FL.\r\n");
  memory.PutFile("C:\\FWD\\NEW.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  memory.PutFile("C:\\FWD\\OLD.ZIP", "z", At(1989, 12, 3, 18, 0, 0));

  EXPECT_EQ(Forwarded(),
            "I've forwarded the following:\r\n"
            "C:\\FWD\\NEW.ZIP                 TO 2/5.\r\n"
            "C:\\FWD\\NEW.ZIP                 TO 2/6C.\r\n");
  EXPECT_EQ(memory.console(),
            "Looking for files to forward in \"C:\\FWD\"\n"
            "FORWARDING \"C:\\FWD\\NEW.ZIP\" TO \"2/5\"\n"
            "FORWARDING \"C:\\FWD\\NEW.ZIP\" TO \"2/6C\"\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"), "C:\\FWD\\NEW.ZIP\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020006.CLO"), "C:\\FWD\\NEW.ZIP\r\n");

  // Each receiving node gets a notice of its own, numbered in one count: 2/5 has 2.MSG and 2/6C
  // has 3.MSG. That 4.MSG is missing shows that OLD.ZIP, stamped exactly at the cut-off, caused
  // none.
  NetmailMessage first = Notice("C:\\MAIL\\2.MSG");
  EXPECT_EQ(first.FromName, "Sam Sysop");
  EXPECT_EQ(first.ToName, "SysOp");
  EXPECT_EQ(first.Subject, "Net file");
  EXPECT_EQ(first.DateTimeText, " 4 Dec 89 12:00:00");
  EXPECT_EQ(first.OriginNet, 2);
  EXPECT_EQ(first.OriginNode, 9);
  EXPECT_EQ(first.DestinationNet, 2);
  EXPECT_EQ(first.DestinationNode, 5);
  EXPECT_EQ(first.Attributes, 384);  // KillSent and Local
  // Two template lines, one empty line and the tear line.
  ASSERT_EQ(first.LineCount, 4);
  EXPECT_EQ(first.Lines[0], "Hello, NEW.ZIP is on its way (NEW.ZIP).");
  EXPECT_EQ(first.Lines[1], "Not $FL.");
  EXPECT_EQ(first.Lines[2], "");
  EXPECT_EQ(first.Lines[3], "--- Quorvane 1.0");
  NetmailMessage second = Notice("C:\\MAIL\\3.MSG");
  EXPECT_EQ(second.DestinationNode, 6);
  // 384 plus 2, the crash bit that the letter C adds.
  EXPECT_EQ(second.Attributes, 386);
  EXPECT_EQ(second.Lines[0], "Hello, NEW.ZIP is on its way (NEW.ZIP).");
  EXPECT_FALSE(memory.Exists("C:\\MAIL\\4.MSG"));
}

TEST_F(ForwardingTest, FlavourLettersChooseFileAndBits) {
  Forward("NEW.ZIP", {"2/5N", "2/7H", "2/8D", "2/9"});
  run.settings.FORWARDMSG = "C:\\FWD.MSG";
  memory.PutFile("C:\\FWD.MSG", "");
  memory.PutFile("C:\\FWD\\NEW.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  Forwarded();
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.FLO"), "C:\\FWD\\NEW.ZIP\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020007.HLO"), "C:\\FWD\\NEW.ZIP\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020008.DLO"), "C:\\FWD\\NEW.ZIP\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020009.HLO"), "C:\\FWD\\NEW.ZIP\r\n");
  // In the order of the node list. Only H adds a bit here, 512; a node without a letter shares the
  // HLO extension with H but not that bit.
  const uint16_t bits[] = {384, 384 + 512, 384, 384};
  for (int i = 0; i < 4; ++i) {
    std::string path = "C:\\MAIL\\" + std::to_string(i + 2) + ".MSG";
    EXPECT_EQ(Notice(path.c_str()).Attributes, bits[i]) << path;
  }
}

TEST_F(ForwardingTest, NothingNewIsReportedAsNothing) {
  Forward("*.ZIP", {"2/5"});
  // Stamped exactly at the cut-off, so not newer. The report still gets its heading, followed by
  // the NOTHING line.
  memory.PutFile("C:\\FWD\\OLD.ZIP", "z", At(1989, 12, 3, 18, 0, 0));
  EXPECT_EQ(Forwarded(), "I've forwarded the following:\r\n  <<<  NOTHING  >>>\r\n");
  EXPECT_FALSE(memory.Exists("C:\\OUT\\00020005.HLO"));
}

TEST_F(ForwardingTest, MissingForwardingDirectoryFindsNothing) {
  Forward("*.ZIP", {"2/5"});
  // A directory that does not exist gives the same report as one without new files, and the run
  // goes on.
  run.settings.FORWARDDIR = "C:\\GONE";
  EXPECT_EQ(Forwarded(), "I've forwarded the following:\r\n  <<<  NOTHING  >>>\r\n");
}

TEST_F(ForwardingTest, EveryFileCountsAsNewWithoutAnEarlierRun) {
  run.run_state.LastRunStamp = RunStamp{};
  Forward("*.*", {"2/5"});
  memory.PutFile("C:\\FWD\\A.ZIP", "a", At(1980, 1, 1, 0, 0, 0));
  memory.PutFile("C:\\FWD\\B.TXT", "b", At(1989, 1, 1, 0, 0, 0));
  Forwarded();
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"), "C:\\FWD\\A.ZIP\r\nC:\\FWD\\B.TXT\r\n");
}

TEST_F(ForwardingTest, FileOfTwoEntriesIsForwardedForEach) {
  Forward("*.ZIP", {"2/5"});
  Forward("NEW.*", {"2/5"});
  memory.PutFile("C:\\FWD\\NEW.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  Forwarded();
  // Entries are handled one by one and the queue keeps duplicates, so a path matched by both masks
  // is written twice for the same node.
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"), "C:\\FWD\\NEW.ZIP\r\nC:\\FWD\\NEW.ZIP\r\n");
  EXPECT_TRUE(memory.Exists("C:\\FWD\\NEW.ZIP"));  // forwarded files stay
}

TEST_F(ForwardingTest, DirectoriesAndNamesThatAreNoPlainFileAreNotQueued) {
  Forward("*.ZIP", {"2/5"});
  memory.PutDir("C:\\FWD\\SUB.ZIP");
  memory.PutFile("C:\\FWD\\TWO WORDS.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  EXPECT_EQ(Forwarded(), "I've forwarded the following:\r\n  <<<  NOTHING  >>>\r\n");
  // The directory SUB.ZIP is passed over without a word, while the file with a blank in its name
  // is announced before it is left out.
  EXPECT_EQ(memory.console(),
            "Looking for files to forward in \"C:\\FWD\"\n"
            "Not forwarding \"TWO WORDS.ZIP\": not a plain file name\n");
  EXPECT_FALSE(memory.Exists("C:\\OUT\\00020005.HLO"));
}

// The flow lines are made only once the run has found them all: a run stopped
// by a bad node writes none, and the next run (the run state is not written)
// queues each file once.
TEST_F(ForwardingTest, BadNodeStopsAtItsFirstFileBeforeAnyFlowLine) {
  Forward("*.ZIP", {"2/5", "2-6"});
  memory.PutFile("C:\\FWD\\NEW.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  EXPECT_EQ(StopMessage(), "THE SPECIFIED NET \"\" IS INVALID");
  EXPECT_FALSE(memory.Exists("C:\\OUT\\00020005.HLO"));
  // The line for 2-6 is already in the report when its node text stops the run, so the last line
  // names the entry at fault.
  EXPECT_EQ(Report(),
            "I've forwarded the following:\r\n"
            "C:\\FWD\\NEW.ZIP                 TO 2/5.\r\n"
            "C:\\FWD\\NEW.ZIP                 TO 2-6.\r\n");
}

TEST_F(ForwardingTest, LongPathIsReportedWhole) {
  run.settings.FORWARDDIR = "C:\\FILES\\FORWARDED";
  memory.PutDir("C:\\FILES\\FORWARDED");
  Forward("*.ZIP", {"123/456D"});
  memory.PutFile("C:\\FILES\\FORWARDED\\NODELIST.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  // A short path is filled out with blanks before TO. This one has 31 characters, is not cut, and
  // still keeps one blank after it.
  EXPECT_EQ(Forwarded(),
            "I've forwarded the following:\r\n"
            "C:\\FILES\\FORWARDED\\NODELIST.ZIP TO 123/456D.\r\n");
  // The flow file is named by net and node, four hex digits each: 123 is 007B and 456 is 01C8.
  EXPECT_EQ(memory.Contents("C:\\OUT\\007B01C8.DLO"), "C:\\FILES\\FORWARDED\\NODELIST.ZIP\r\n");
}

TEST_F(ForwardingTest, LongTemplateKeepsRoomForTheTearLine) {
  Forward("*.ZIP", {"2/5"});
  run.settings.FORWARDMSG = "C:\\FWD.MSG";
  std::string text;
  for (int i = 1; i <= 310; ++i) text += "line " + std::to_string(i) + "\r\n";
  memory.PutFile("C:\\FWD.MSG", text);
  memory.PutFile("C:\\FWD\\NEW.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  Forwarded();
  NetmailMessage msg = Notice("C:\\MAIL\\2.MSG");
  ASSERT_EQ(msg.LineCount, 300);
  EXPECT_EQ(msg.Lines[297], "line 298");
  EXPECT_EQ(msg.Lines[298], "");
  EXPECT_EQ(msg.Lines[299], "--- Quorvane 1.0");
}

TEST_F(ForwardingTest, TemplateLinesAreCutToEighty) {
  Forward("*.ZIP", {"2/5"});
  run.settings.FORWARDMSG = "C:\\FWD.MSG";
  // The cut comes after the replacement. With $fl the line has 78 characters and would fit; with
  // NEW.ZIP it has 82, so the last two letters go.
  memory.PutFile("C:\\FWD.MSG", std::string(75, '-') + "$fl\r\n");
  memory.PutFile("C:\\FWD\\NEW.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  Forwarded();
  EXPECT_EQ(Notice("C:\\MAIL\\2.MSG").Lines[0], std::string(75, '-') + "NEW.Z");
}

TEST_F(ForwardingTest, UnreadableTemplateStillGivesANotice) {
  Forward("*.ZIP", {"2/5"});
  run.settings.FORWARDMSG = "C:\\GONE.MSG";
  memory.PutFile("C:\\FWD\\NEW.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  Forwarded();
  NetmailMessage msg = Notice("C:\\MAIL\\2.MSG");
  // With no template to read, the empty line and the tear line still make up a notice.
  ASSERT_EQ(msg.LineCount, 2);
  EXPECT_EQ(msg.Lines[1], "--- Quorvane 1.0");
}

TEST_F(ForwardingTest, WithoutMatrixNoticesGoToTheCurrentDirectory) {
  Forward("*.ZIP", {"2/5"});
  run.settings.FORWARDMSG = "C:\\FWD.MSG";
  run.settings.MATRIX = "";
  memory.PutFile("C:\\FWD.MSG", "x\r\n");
  memory.PutFile("C:\\FWD\\NEW.ZIP", "z", At(1989, 12, 4, 9, 30, 0));
  Forwarded();
  EXPECT_EQ(Notice("C:\\2.MSG").DestinationNode, 5);
}

// A notice that cannot be written must not cost the flow file its earlier lines.
TEST_F(ForwardingTest, FailedNoticeLosesNoQueuedFile) {
  Forward("*.ZIP", {"2/5"});
  run.settings.FORWARDMSG = "C:\\FWD.MSG";
  memory.PutFile("C:\\FWD.MSG", "x\r\n");
  memory.PutFile("C:\\FWD\\A.ZIP", "a", At(1989, 12, 4, 9, 30, 0));
  memory.PutFile("C:\\FWD\\B.ZIP", "b", At(1989, 12, 4, 9, 30, 0));
  memory.PutFile("C:\\FWD\\C.ZIP", "c", At(1989, 12, 4, 9, 30, 0));
  run.settings.MATRIX = "C:\\NOMAIL";  // every notice fails with path not found
  Forwarded();
  // Three files mean three failing notices, and yet each file keeps its flow line, in the order of
  // the scan.
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"),
            "C:\\FWD\\A.ZIP\r\nC:\\FWD\\B.ZIP\r\nC:\\FWD\\C.ZIP\r\n");
  // An error code left pending by a failed notice would be taken for the failure of a later,
  // unrelated file operation.
  EXPECT_EQ(TakeIoError(run), kNoError);
  EXPECT_EQ(memory.OpenHandles(), 0u);
}

}  // namespace
}  // namespace quorvane
