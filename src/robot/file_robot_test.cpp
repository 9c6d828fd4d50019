#include "robot/file_robot.h"

#include <gtest/gtest.h>

#include "robot/testing/robot_fixture.h"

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
