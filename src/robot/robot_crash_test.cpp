// A received file moved, queued and announced: after a crash at any changing
// operation and a new run, the file's move is whole or undone, and its flow
// lines and notices are all there or none.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/crash_steps.h"
#include "robot/file_robot.h"
#include "robot/forward_steps.h"
#include "robot/forwarding.h"
#include "robot/inbound.h"
#include "robot/testing/robot_fixture.h"

namespace quorvane {
namespace {

using testing_platform::DriveState;
using testing_platform::StateOf;

class RobotCrashTest : public testing_robot::RobotTest {
 protected:
  RobotCrashTest() {
    Forward("*.ZIP", {"2/5", "2/6C"});
    run.settings.FORWARDMSG = "C:\\FWD.MSG";
    run.settings.FORWARDADOPT = "Adopted";
    run.settings.ForwardAdoptGiven = true;
  }
  static void MakeDrive(MemoryPlatform& m) {
    m.SetClock({1989, 12, 4, 1, 12, 0, 0, 0});
    for (const char* dir : {"C:\\IN", "C:\\FWD", "C:\\OUT", "C:\\MAIL"}) m.PutDir(dir);
    m.PutFile("C:\\FWD.MSG", "New file $fl\r\n");
    m.PutFile("C:\\OUT\\00020005.HLO", "C:\\FWD\\OLD.ZIP\r\n");
    m.PutFile("C:\\FWD\\FILES.BBS", "OLD.ZIP   An old one\r\n");
    m.PutFile("C:\\IN\\NEW.ZIP", "the new file", At(1989, 12, 1, 8, 0, 0));
  }
  void RunOn(Platform& on, bool forward) {
    Dos other_dos(on);
    RunContext other(other_dos);
    other.settings = run.settings;
    other.bbs_config = run.bbs_config;
    other.VersionText = run.VersionText;
    other.run_date = run.run_date;
    if (forward) {
      RunFileRobot(other);
      return;
    }
    ForwardRun state;
    MoveInboundFiles(other, StepsAt(other.dos.ReadClock()).MovedStamp, &state.Moved);
  }
};

TEST_F(RobotCrashTest, EveryStepLeavesEachFileWholeOrUntouched) {
  MemoryPlatform moved_only;
  MakeDrive(moved_only);
  RunOn(moved_only, false);
  DriveState after_move = StateOf(moved_only);
  ASSERT_TRUE(after_move.count("C:\\FWD\\NEW.ZIP"));
  // A killed run leaves its busy flags, which turn stale in an hour.
  testing_platform::CrashSteps steps{
      MakeDrive, [&](Platform& p) { RunOn(p, true); }, {after_move}, ".BSY"};
  for (bool torn : {false, true}) EXPECT_GT(testing_platform::CheckEveryStep(steps, torn), 8);
}

TEST_F(RobotCrashTest, CleanRunMovesQueuesAndAnnounces) {
  MemoryPlatform drive;
  MakeDrive(drive);
  RunOn(drive, true);
  EXPECT_FALSE(drive.Exists("C:\\IN\\NEW.ZIP")) << drive.console();
  EXPECT_EQ(drive.Contents("C:\\FWD\\NEW.ZIP"), "the new file");
  EXPECT_EQ(drive.Contents("C:\\OUT\\00020005.HLO"), "C:\\FWD\\OLD.ZIP\r\nC:\\FWD\\NEW.ZIP\r\n");
  EXPECT_EQ(drive.Contents("C:\\OUT\\00020006.CLO"), "C:\\FWD\\NEW.ZIP\r\n");
  int notices = 0;
  for (const std::string& path : drive.Files()) notices += path.starts_with("C:\\MAIL\\");
  EXPECT_EQ(notices, 2) << "one notice for each node";
  EXPECT_NE(drive.Contents("C:\\FWD\\FILES.BBS").find("NEW.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace quorvane
