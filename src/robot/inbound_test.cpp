/*
 * Checks the move of received files into the forwarding directory, along with their new stamp,
 * catalogue line, report and console text. A moving test puts files into the inbound directory,
 * calls Move and looks at both directories; an inbound on drive D makes the move a copy followed
 * by an erase. The failure cases build a drive and a run of their own around FaultPlatform, which
 * makes one chosen call fail. The catalogue line and its comparison are also tested directly,
 * without a move.
 */
#include "robot/inbound.h"

#include <gtest/gtest.h>

#include "robot/testing/robot_fixture.h"

namespace quorvane {
namespace {

using testing_robot::RobotTest;

// The *.ZIP entry is in place before each test body. A test that calls Forward again adds a second
// entry behind it.
class InboundTest : public RobotTest {
 protected:
  InboundTest() { Forward("*.ZIP", {"2/5"}); }

  // Moves as a robot run does, with the stamp of the clock's time.
  void Move(RunContext& r) { MoveInboundFiles(r, Now(), &moved); }

  uint32_t TimeOf(const char* path) {
    uint32_t time = 0;
    EXPECT_EQ(memory.GetFileTime(path, &time), kNoError) << path;
    return time;
  }

  // MoveInboundFiles only inserts, so names gather here over several Move calls in one test.
  std::set<std::string> moved;
};

TEST_F(InboundTest, MovesMatchingFileAndStampsItNow) {
  // The old date makes the new stamp visible: a move that kept the time would fail the comparison
  // with Now().
  memory.PutFile("C:\\IN\\NEW.ZIP", "zip bytes", At(1989, 12, 1, 3, 0, 0));
  memory.PutFile("C:\\IN\\NEW.TXT", "not named");
  OpenReport();
  Move(run);
  EXPECT_EQ(memory.Contents("C:\\FWD\\NEW.ZIP"), "zip bytes");
  EXPECT_EQ(TimeOf("C:\\FWD\\NEW.ZIP"), Now());
  EXPECT_EQ(moved, std::set<std::string>{"NEW.ZIP"});
  EXPECT_FALSE(memory.Exists("C:\\IN\\NEW.ZIP"));
  EXPECT_TRUE(memory.Exists("C:\\IN\\NEW.TXT"));
  EXPECT_FALSE(memory.Exists("C:\\FWD\\FILES.BBS"));  // no FORWARDADOPT
  EXPECT_EQ(memory.console(),
            "Scanning \"C:\\IN\" for files to move to \"C:\\FWD\"\n"
            "NEW.ZIP moved from C:\\IN to C:\\FWD\n");
  EXPECT_EQ(Report(), "NEW.ZIP moved from C:\\IN to C:\\FWD\r\n");
}

TEST_F(InboundTest, AcrossDrivesTheFileIsCopiedThenErased) {
  memory.AddDrive('D');
  // MoveFile tries a rename first, which cannot cross drives, so both files take the way through
  // CopyFile and Erase. The empty one makes sure that a target is created even when there are no
  // bytes to write.
  memory.PutFile("D:\\IN\\NEW.ZIP", std::string(12345, 'z'));
  memory.PutFile("D:\\IN\\EMPTY.ZIP", "");
  run.settings.INBOUND = "D:\\IN";
  Move(run);
  // Compared inside EXPECT_TRUE so that a failure does not print thousands of letters.
  EXPECT_TRUE(memory.Contents("C:\\FWD\\NEW.ZIP") == std::string(12345, 'z'));
  EXPECT_TRUE(memory.Exists("C:\\FWD\\EMPTY.ZIP"));
  EXPECT_EQ(memory.Contents("C:\\FWD\\EMPTY.ZIP"), "");
  EXPECT_EQ(TimeOf("C:\\FWD\\NEW.ZIP"), Now());
  EXPECT_FALSE(memory.Exists("D:\\IN\\NEW.ZIP"));
  EXPECT_FALSE(memory.Exists("D:\\IN\\EMPTY.ZIP"));
  EXPECT_EQ(memory.OpenHandles(), 0u);
}

TEST_F(InboundTest, AnOlderCopyInTheForwardingDirectoryIsReplaced) {
  memory.PutFile("C:\\IN\\NEW.ZIP", "second edition");
  // A file of the same name is no obstacle: the received one takes its place, and the inbound is
  // left without it.
  memory.PutFile("C:\\FWD\\NEW.ZIP", "first edition");
  Move(run);
  EXPECT_EQ(memory.Contents("C:\\FWD\\NEW.ZIP"), "second edition");
  EXPECT_FALSE(memory.Exists("C:\\IN\\NEW.ZIP"));
}

// Whatever fails, the received file is still in one of the two places, whole.
TEST_F(InboundTest, AFailedMoveLeavesTheFileInTheInbound) {
  struct Case {
    const char* name;
    const char* call;
    int nth;
    bool stops_run;
  };
  // Trouble with the source leaves the file where it is and the run goes on. Trouble with the
  // target stops the run, as the next file would meet the same directory.
  const Case cases[] = {
      // The report file is the first file opened.
      {"source cannot be opened", "Open", 2, false},
      {"read fails", "ReadAt", 2, false},
      {"target cannot be created", "Open", 3, true},
      {"write fails", "WriteAt", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform drive;
    drive.PutDir("C:\\FWD");
    drive.AddDrive('D');
    // Large enough to need a second read and a second write, so those two cases fail after a first
    // call has succeeded.
    drive.PutFile("D:\\IN\\NEW.ZIP", std::string(25000, 'n'));
    FaultPlatform failing(drive);
    Dos failing_dos(failing);
    RunContext failing_run(failing_dos);
    failing_run.settings = run.settings;
    failing_run.settings.INBOUND = "D:\\IN";
    failing_dos.CreateText(failing_run.report, "C:\\REPORT.TXT");
    // The count includes calls made before this line: creating the report was Open 1, so the
    // source is Open 2 and the target Open 3.
    failing.FailCall(c.call, c.nth, kAccessDenied);
    bool stopped = false;
    try {
      Move(failing_run);
    } catch (const FatalStop& stop) {
      stopped = true;
      EXPECT_EQ(stop.message, "THE FILE \"C:\\FWD\\NEW.ZIP\" COULD NOT BE WRITTEN");
    }
    EXPECT_EQ(stopped, c.stops_run);
    EXPECT_TRUE(drive.Contents("D:\\IN\\NEW.ZIP") == std::string(25000, 'n'));
    // A partly written target must be gone again, or a later scan could forward a broken file.
    EXPECT_FALSE(drive.Exists("C:\\FWD\\NEW.ZIP"));
    // The report is itself an open file, so it has to be closed before the count of open handles
    // can be zero.
    failing_dos.Close(failing_run.report);
    // The same line comes from two places: MoveFile writes it just before it stops the run, and
    // MoveMatch writes it when MoveFile returns false.
    EXPECT_EQ(drive.Contents("C:\\REPORT.TXT"),
              "NEW.ZIP could not be moved from D:\\IN to C:\\FWD\r\n");
    EXPECT_EQ(drive.OpenHandles(), 0u);
  }
}

TEST_F(InboundTest, AFailedEraseAfterTheCopyKeepsBothCopies) {
  memory.AddDrive('D');
  memory.PutFile("D:\\IN\\NEW.ZIP", "zip");
  run.settings.INBOUND = "D:\\IN";
  // The copy is complete by then, so the move counts as done. The source stays in the inbound,
  // where the next run will find it and move it again.
  faults.FailCall("Erase", 1, kAccessDenied);
  Move(run);
  EXPECT_EQ(memory.Contents("C:\\FWD\\NEW.ZIP"), "zip");
  EXPECT_EQ(memory.Contents("D:\\IN\\NEW.ZIP"), "zip");
}

TEST_F(InboundTest, AdoptedFileGetsItsCatalogueLineOnce) {
  run.settings.ForwardAdoptGiven = true;
  run.settings.FORWARDADOPT = "FROM THE NET";
  memory.PutFile("C:\\IN\\NEW.ZIP", "1");
  Move(run);
  EXPECT_EQ(memory.Contents("C:\\FWD\\FILES.BBS"), "NEW.ZIP      FROM THE NET\r\n");
  memory.PutFile("C:\\IN\\NEW.ZIP", "2");
  // The second move replaces the file, but IsListed now finds its line and Adopt adds no other.
  Move(run);
  EXPECT_EQ(memory.Contents("C:\\FWD\\FILES.BBS"), "NEW.ZIP      FROM THE NET\r\n");
}

TEST_F(InboundTest, CatalogueListingComparesTheNameLengthWithoutCase) {
  struct Case {
    const char* catalogue;
    bool gets_line;
  };
  // Only as many characters as the name has are compared: the first seven of "NEW.ZIPPED" already
  // list NEW.ZIP. "NEW.ZI" is too short, and an indented name starts with a blank, so neither
  // counts.
  const Case cases[] = {
      {"new.zip   Some text\r\n", false},
      {"OTHER.ZIP x\r\nNEW.ZIPPED  longer name\r\n", false},
      {"NEW.ZI\r\n NEW.ZIP indented\r\n", true},
      {"OLD.ZIP  old\r\n\x1a", true},
  };
  run.settings.ForwardAdoptGiven = true;
  run.settings.FORWARDADOPT = "ADOPTED";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.catalogue);
    memory.PutFile("C:\\FWD\\FILES.BBS", c.catalogue);
    memory.PutFile("C:\\IN\\NEW.ZIP", "n");
    Move(run);
    std::string want = std::string(c.catalogue);
    // The adopted line takes the place of a closing \x1a, the DOS end-of-file mark; a line behind
    // the mark would be lost to programs that stop reading there.
    if (!want.empty() && want.back() == '\x1a') want.pop_back();
    if (c.gets_line) want += "NEW.ZIP      ADOPTED\r\n";
    EXPECT_EQ(memory.Contents("C:\\FWD\\FILES.BBS"), want);
  }
}

// A catalogue saved without a last line end keeps its last description whole.
TEST_F(InboundTest, AdoptedLineFollowsAnUnendedLastLine) {
  run.settings.ForwardAdoptGiven = true;
  run.settings.FORWARDADOPT = "ADOPTED";
  memory.PutFile("C:\\FWD\\FILES.BBS", "OLD.ZIP      Old file");
  memory.PutFile("C:\\IN\\NEW.ZIP", "n");
  Move(run);
  EXPECT_EQ(memory.Contents("C:\\FWD\\FILES.BBS"),
            "OLD.ZIP      Old file\r\nNEW.ZIP      ADOPTED\r\n");
}

TEST_F(InboundTest, CatalogueLineFillsToColumnFourteen) {
  struct Case {
    const char* name;
    const char* line;
  };
  // The blanks are 13 less the length of the name, but at least one: NEW.ZIP with 7 characters
  // gets 6, ABCDEFGH.ZIP with 12 gets 1, and LONGERNAME.ZIP with 14 would get -1 and is given 1.
  const Case cases[] = {
      {"NEW.ZIP", "NEW.ZIP      TEXT"},
      {"ABCDEFGH.ZIP", "ABCDEFGH.ZIP TEXT"},
      {"A", "A            TEXT"},
      // A longer host name still keeps a blank between name and description.
      {"LONGERNAME.ZIP", "LONGERNAME.ZIP TEXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(AdoptedCatalogueLine(c.name, "TEXT"), c.line) << c.name;
  EXPECT_EQ(AdoptedCatalogueLine("NEW.ZIP", ""), "NEW.ZIP      ");
}

TEST_F(InboundTest, FirstMatchingEntryMovesAFile) {
  // This mask matches NEW.ZIP too, but *.ZIP comes first and has taken the file out of the inbound
  // before the second search, so there is one console line and one catalogue line.
  Forward("NEW.*", {"2/6"});
  run.settings.ForwardAdoptGiven = true;
  memory.PutFile("C:\\IN\\NEW.ZIP", "n");
  Move(run);
  EXPECT_EQ(memory.console(),
            "Scanning \"C:\\IN\" for files to move to \"C:\\FWD\"\n"
            "NEW.ZIP moved from C:\\IN to C:\\FWD\n");
  EXPECT_EQ(memory.Contents("C:\\FWD\\FILES.BBS"), "NEW.ZIP      \r\n");
}

TEST_F(InboundTest, DirectoriesAndNamesThatAreNoPlainFileStay) {
  memory.PutDir("C:\\IN\\SUB.ZIP");
  // This name fits the mask but lies one level down, and the search covers the inbound directory
  // alone.
  memory.PutFile("C:\\IN\\SUB.ZIP\\INNER.ZIP", "inner");
  memory.PutFile("C:\\IN\\TWO WORDS.ZIP", "blank");
  Move(run);
  EXPECT_TRUE(memory.Exists("C:\\IN\\SUB.ZIP\\INNER.ZIP"));
  EXPECT_TRUE(memory.Exists("C:\\IN\\TWO WORDS.ZIP"));
  // INNER.ZIP and TWO WORDS.ZIP are the only files on the drive, so nothing was copied elsewhere
  // either.
  EXPECT_EQ(memory.Files().size(), 2u);
  EXPECT_EQ(memory.console(),
            "Scanning \"C:\\IN\" for files to move to \"C:\\FWD\"\n"
            "Not moving \"TWO WORDS.ZIP\": not a plain file name\n");
}

TEST_F(InboundTest, InboundThatIsTheForwardingDirectoryMovesNothing) {
  // Written in lower case because the two directories are compared without regard to case.
  run.settings.INBOUND = "c:\\fwd";
  memory.PutFile("C:\\FWD\\NEW.ZIP", "n", At(1989, 12, 1, 0, 0, 0));
  Move(run);
  EXPECT_EQ(TimeOf("C:\\FWD\\NEW.ZIP"), At(1989, 12, 1, 0, 0, 0));
  EXPECT_EQ(memory.console(),
            "Scanning \"c:\\fwd\" for files to move to \"C:\\FWD\"\n"
            "Nothing moved: the inbound directory is the forwarding directory\n");
}

TEST(CatalogueLineListsTest, ComparesOnlyTheNameLength) {
  EXPECT_TRUE(CatalogueLineLists("new.zip  x", "NEW.ZIP"));
  EXPECT_TRUE(CatalogueLineLists("NEW.ZIP", "new.zip"));
  // A line shorter than the name is refused before any letters are compared.
  EXPECT_FALSE(CatalogueLineLists("NEW.ZI", "NEW.ZIP"));
  EXPECT_FALSE(CatalogueLineLists(" NEW.ZIP", "NEW.ZIP"));
}

}  // namespace
}  // namespace quorvane
