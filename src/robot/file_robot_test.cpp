#include "robot/file_robot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "robot/forward_steps.h"
#include "robot/testing/robot_fixture.h"
#include "run/run_state.h"

namespace quorvane {
namespace {

using testing_robot::RobotTest;

class FileRobotTest : public RobotTest {
 protected:
  FileRobotTest() {
    Forward("*.ZIP", {"2/5"});
    run.settings.GetFileList.push_back({"FILES", 2, 6});
    run.settings.SendFileList.push_back({"C:\\NEWS.TXT", 2, 7});
  }
};

TEST_F(FileRobotTest, MovesThenForwardsThenRequestsAndSends) {
  run.run_state.LastRunStamp = {1989, 12, 3, 18, 0, 0};
  memory.PutFile("C:\\IN\\NEW.ZIP", "n", At(1989, 11, 1, 0, 0, 0));
  OpenReport();
  RunFileRobot(run);
  EXPECT_EQ(memory.console(),
            "Scanning \"C:\\IN\" for files to move to \"C:\\FWD\"\n"
            "NEW.ZIP moved from C:\\IN to C:\\FWD\n"
            "Looking for files to forward in \"C:\\FWD\"\n"
            "FORWARDING \"C:\\FWD\\NEW.ZIP\" TO \"2/5\"\n"
            "Making File Request\n"
            "Requesting \"FILES\" from node 2/6\n"
            "Forwarding Time Specified File\n"
            "Sending \"C:\\NEWS.TXT\" to node 2/7\n");
  EXPECT_EQ(Report(),
            "NEW.ZIP moved from C:\\IN to C:\\FWD\r\n"
            "I've forwarded the following:\r\n"
            "C:\\FWD\\NEW.ZIP                 TO 2/5.\r\n"
            "Requested FILES from 2/6\r\n"
            "Sent C:\\NEWS.TXT to 2/7\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"), "C:\\FWD\\NEW.ZIP\r\n");
}

TEST_F(FileRobotTest, RequestsAndSendsOnlyOnTheFirstRunOfADay) {
  struct Case {
    RunStamp last;
    bool queues;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, true},
      {{1989, 12, 3, 23, 59, 58}, true},
      {{1989, 12, 4, 0, 0, 1}, false},
      {{1989, 12, 3, 23, 59, 59}, false},  // left by a run whose scan began at midnight
      {{1988, 12, 4, 12, 0, 0}, true},
      {{1989, 11, 4, 12, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last.Year * 10000 + c.last.Month * 100 + c.last.Day);
    memory.Erase("C:\\OUT\\00020006.FLO");
    memory.Erase("C:\\OUT\\00020007.FLO");
    run.run_state.LastRunStamp = c.last;
    run.settings.INBOUND.clear();
    RunFileRobot(run);
    EXPECT_EQ(memory.Exists("C:\\OUT\\00020006.FLO"), c.queues);
    EXPECT_EQ(memory.Exists("C:\\OUT\\00020007.FLO"), c.queues);
  }
}

// A file stamp tells only the 2-second step a file came in; each step goes
// to one run, so no file is stranded and none is queued twice, however close
// the runs are to each other and to the files' arrival.
TEST_F(FileRobotTest, EveryFileIsForwardedExactlyOnce) {
  run.settings.GetFileList.clear();
  run.settings.SendFileList.clear();
  auto robot_run = [&](int minute, int second) {
    memory.SetClock(
        {1989, 12, 4, 1, 12, static_cast<uint16_t>(minute), static_cast<uint16_t>(second), 0});
    RunFileRobot(run);
    WriteRunState(run);
    ReadRunState(run);
  };
  memory.PutFile("C:\\IN\\A.ZIP", "a", At(1989, 12, 4, 12, 0, 0));
  robot_run(0, 1);  // moves and queues A
  // Placed after that scan, in the same step: its stamp is not after the run's.
  memory.PutFile("C:\\FWD\\B.ZIP", "b", At(1989, 12, 4, 12, 0, 0));
  memory.PutFile("C:\\IN\\C.ZIP", "c", At(1989, 12, 4, 12, 0, 0));
  robot_run(0, 1);  // the same step again: C is moved and queued, B waits
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"), "C:\\FWD\\A.ZIP\r\nC:\\FWD\\C.ZIP\r\n");
  robot_run(0, 2);  // the next step: B
  memory.PutFile("C:\\FWD\\D.ZIP", "d", At(1989, 12, 4, 12, 0, 2));
  robot_run(0, 3);  // D came in this run's step, after the last run: next time
  robot_run(5, 0);
  robot_run(6, 0);
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"),
            "C:\\FWD\\A.ZIP\r\nC:\\FWD\\C.ZIP\r\nC:\\FWD\\B.ZIP\r\nC:\\FWD\\D.ZIP\r\n");
}

// While the mailer holds a node's busy flag nothing of that node is touched;
// its changes wait in QUORVANE.PND and are made once, by the next run that
// gets the flag. Other nodes are served at once; no flag of ours stays.
TEST_F(FileRobotTest, BusyNodeKeepsItsWorkForTheNextRun) {
  run.settings.ForwardList.clear();
  Forward("*.ZIP", {"2/5", "2/8"});
  run.settings.GetFileList = {{"FILES", 2, 5}};
  run.settings.SendFileList.clear();
  run.run_state.LastRunStamp = {1989, 12, 3, 18, 0, 0};
  memory.PutFile("C:\\OUT\\00020005.HLO", "C:\\FWD\\OLD.ZIP\r\n");
  memory.PutFile("C:\\OUT\\00020005.bsy", "", At(1989, 12, 4, 11, 59, 0));  // a session
  memory.PutFile("C:\\IN\\NEW.ZIP", "n", At(1989, 11, 1, 0, 0, 0));
  OpenReport();
  RunFileRobot(run);
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"), "C:\\FWD\\OLD.ZIP\r\n");
  EXPECT_FALSE(memory.Exists("C:\\OUT\\00020005.REQ"));
  EXPECT_FALSE(memory.Exists("C:\\OUT\\00020005.FLO"));
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020008.HLO"), "C:\\FWD\\NEW.ZIP\r\n");
  EXPECT_NE(
      memory.console().find("Node 2/5 is busy: its outbound files are left for the next run\n"),
      std::string::npos);
  EXPECT_NE(Report().find("Node 2/5 is busy: its outbound files are left for the next run\r\n"),
            std::string::npos);
  EXPECT_EQ(memory.Contents("C:\\QUORVANE.PND"),
            "A 2 5 C:\\OUT\\00020005.HLO\r\nC:\\FWD\\NEW.ZIP\r\n"
            "A 2 5 C:\\OUT\\00020005.REQ\r\nFILES\r\n"
            "E 2 5 C:\\OUT\\00020005.FLO\r\n\r\n");
  EXPECT_TRUE(memory.Exists("C:\\OUT\\00020005.bsy"));  // the mailer's, still there

  // The session ends; the next run, later the same day, makes 2/5's changes once.
  memory.Erase("C:\\OUT\\00020005.bsy");
  WriteRunState(run);
  ReadRunState(run);
  memory.SetClock({1989, 12, 4, 1, 12, 30, 0, 0});
  memory.ClearLog();
  RunFileRobot(run);
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"), "C:\\FWD\\OLD.ZIP\r\nC:\\FWD\\NEW.ZIP\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.REQ"), "FILES\r\n");
  EXPECT_TRUE(memory.Exists("C:\\OUT\\00020005.FLO"));
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020008.HLO"), "C:\\FWD\\NEW.ZIP\r\n");
  EXPECT_FALSE(memory.Exists("C:\\QUORVANE.PND"));
  // Whenever a node's file changed, our flag was there.
  const std::vector<std::string>& log = memory.log();
  auto at = [&](const std::string& line) {
    return std::find(log.begin(), log.end(), line) - log.begin();
  };
  EXPECT_LT(at("create C:\\OUT\\00020005.BSY"), at("open C:\\OUT\\00020005.HLO"));
  EXPECT_LT(at("close C:\\OUT\\00020005.FLO"), at("erase C:\\OUT\\00020005.BSY"));

  // And a third run adds nothing.
  WriteRunState(run);
  ReadRunState(run);
  memory.SetClock({1989, 12, 4, 1, 13, 0, 0, 0});
  RunFileRobot(run);
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.HLO"), "C:\\FWD\\OLD.ZIP\r\nC:\\FWD\\NEW.ZIP\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.REQ"), "FILES\r\n");
  for (const std::string& file : memory.Files()) {
    EXPECT_FALSE(file.ends_with(".BSY")) << file << " left behind";
  }
}

// A file of the forwarding that cannot be written (a notice in a read-only
// netmail folder, the busy flag in a read-only outbound) keeps the whole
// forwarding back, named: nothing is queued without its notice or announced
// without being queued, and the cut-off stays, so the next run does it all.
TEST_F(FileRobotTest, AFileThatCannotBeWrittenKeepsTheWholeForwardingBack) {
  struct Case {
    const char* folder;
    const char* named;
  } cases[] = {
      {"C:\\MAIL", "COULD NOT WRITE C:\\MAIL\\2.MSG (ERROR 5)"},
      {"C:\\OUT", "COULD NOT WRITE C:\\OUT\\00020005.bsy (ERROR 5)"},
  };
  for (const Case& c : cases) {
    MemoryPlatform fresh(memory);
    fresh.PutFile("C:\\FWD.MSG", "$fl is on its way.\r\n");
    fresh.PutFile("C:\\FWD\\NEW.ZIP", "n", At(1989, 12, 4, 8, 0, 0));
    fresh.MakeDirReadOnly(c.folder);
    const MemoryPlatform before(fresh);
    Dos fresh_dos(fresh);
    RunContext robot(fresh_dos);
    robot.settings = run.settings;
    robot.settings.FORWARDMSG = "C:\\FWD.MSG";
    robot.run_date = run.run_date;
    robot.bbs_config = run.bbs_config;
    robot.run_state.LastRunStamp = {1989, 12, 3, 18, 0, 0};
    RunFileRobot(robot);
    WriteRunState(robot);
    EXPECT_NE(
        fresh.console().find(std::string(c.named) + ": THE FORWARDING IS LEFT FOR THE NEXT RUN\n"),
        std::string::npos)
        << c.folder << "\n"
        << fresh.console();
    std::vector<std::string> files = fresh.Files();
    std::erase(files, "C:\\QUORVANE.DAT");
    EXPECT_EQ(files, before.Files()) << c.folder;
    for (const std::string& file : files) EXPECT_EQ(fresh.Contents(file), before.Contents(file));
    ReadRunState(robot);
    EXPECT_EQ(robot.run_state.LastRunStamp, (RunStamp{1989, 12, 3, 18, 0, 0})) << c.folder;
  }
}

TEST(ForwardStepsTest, StepsAcrossMidnightMonthsAndLeapDays) {
  struct Case {
    ClockReading now;
    DosDateTime scan, moved;
    RunStamp cutoff;
  };
  const Case cases[] = {
      {{1989, 12, 4, 1, 12, 0, 5, 0},
       {1989, 12, 4, 12, 0, 4},
       {1989, 12, 4, 12, 0, 2},
       {1989, 12, 4, 12, 0, 3}},
      {{1990, 1, 1, 1, 0, 0, 1, 0},
       {1990, 1, 1, 0, 0, 0},
       {1989, 12, 31, 23, 59, 58},
       {1989, 12, 31, 23, 59, 59}},
      {{1992, 3, 1, 0, 0, 0, 0, 0},
       {1992, 3, 1, 0, 0, 0},
       {1992, 2, 29, 23, 59, 58},
       {1992, 2, 29, 23, 59, 59}},
  };
  for (const Case& c : cases) {
    ForwardSteps steps = StepsAt(c.now);
    EXPECT_EQ(steps.ScanStep, PackDosTime(c.scan)) << c.now.year;
    EXPECT_EQ(steps.MovedStamp, PackDosTime(c.moved)) << c.now.year;
    EXPECT_EQ(std::tie(steps.NextCutoff.Year, steps.NextCutoff.Month, steps.NextCutoff.Day,
                       steps.NextCutoff.Hour, steps.NextCutoff.Minute, steps.NextCutoff.Second),
              std::tie(c.cutoff.Year, c.cutoff.Month, c.cutoff.Day, c.cutoff.Hour, c.cutoff.Minute,
                       c.cutoff.Second))
        << c.now.year;
    RunStamp day = DayOfRunStamp(steps.NextCutoff);
    EXPECT_EQ(std::tie(day.Year, day.Month, day.Day), std::tie(c.now.year, c.now.month, c.now.day));
  }
}

TEST_F(FileRobotTest, WithoutInboundNothingIsScanned) {
  run.settings.INBOUND.clear();
  run.run_state.LastRunStamp = {1989, 12, 4, 0, 0, 0};
  memory.PutFile("C:\\IN\\NEW.ZIP", "n");
  RunFileRobot(run);
  EXPECT_EQ(memory.console(), "Looking for files to forward in \"C:\\FWD\"\n");
  EXPECT_TRUE(memory.Exists("C:\\IN\\NEW.ZIP"));
}

TEST_F(FileRobotTest, FileMaskWithAPathIsRefused) {
  run.settings.ForwardList.clear();
  Forward("..\\*.ZIP", {"2/5"});
  Forward("C:*.ZIP", {"2/5"});
  run.run_state.LastRunStamp = {1989, 12, 4, 0, 0, 0};
  memory.PutFile("C:\\NEW.ZIP", "n");
  memory.PutFile("C:\\IN\\NEW.ZIP", "n");
  RunFileRobot(run);
  EXPECT_EQ(memory.console(),
            "THE FORWARD FILE MASK \"..\\*.ZIP\" MAY NOT NAME A DIRECTORY\n"
            "THE FORWARD FILE MASK \"C:*.ZIP\" MAY NOT NAME A DIRECTORY\n"
            "Scanning \"C:\\IN\" for files to move to \"C:\\FWD\"\n"
            "Looking for files to forward in \"C:\\FWD\"\n");
  EXPECT_TRUE(memory.Exists("C:\\IN\\NEW.ZIP"));
  EXPECT_FALSE(memory.Exists("C:\\FWD\\NEW.ZIP"));
  EXPECT_FALSE(memory.Exists("C:\\OUT\\00020005.HLO"));
}

}  // namespace
}  // namespace quorvane
