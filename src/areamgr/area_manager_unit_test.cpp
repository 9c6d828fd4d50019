// A request, or a batch of requests, as one unit: the replies, notices,
// received marks, AREAS.BBS and the control file's passwords are stored
// together or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areamgr/area_manager.h"
#include "areamgr/testing/areamgr_fixture.h"
#include "platform/fault_platform.h"
#include "platform/testing/crash_steps.h"

namespace quorvane {
namespace {

using testing_areamgr::AreaManagerFixture;
using testing_areamgr::CrLf;
using testing_areamgr::Request;
using testing_platform::DriveState;
using testing_platform::StateOf;

class AreaManagerUnitTest : public AreaManagerFixture {
 protected:
  AreaManagerUnitTest() {
    run.settings.NotifyNet = 2;
    run.settings.NotifyNode = 100;
    run.settings.PasswordList = {{"2/9", "SECRET"}, {"2/5", "FIVE"}, {"2/7", "SEVEN"}};
    PutAreas({"1 FILES_ECHO 2/5 7", "2 ECHO 2/9 3/1"});
    platform.PutFile("C:\\QUORVANE.CTL", CrLf({"MATRIX C:\\NET", "AREAMAINT", "PASSWORD 2/9 SECRET",
                                               "PASSWORD 2/5 FIVE", "PASSWORD 2/7 SEVEN"}));
  }
  // 2/9 joins, leaves where it stands in full (a notice) and changes its
  // password; 2/5 then leaves FILES_ECHO, and with second_alone asks for a
  // rescan too (refused without an outbound), which makes it a unit alone.
  void PutRequests(bool second, bool second_alone = false) {
    Request first;
    first.lines = {"+FILES_ECHO", "-ECHO", "PASSWORD NEWPW"};
    PutRequest("1.MSG", first);
    if (!second) return;
    Request other;
    other.node = 5;
    other.subject = "FIVE";
    other.lines = {"-FILES_ECHO"};
    if (second_alone) other.lines.push_back("RESCAN ECHO 5");
    PutRequest("2.MSG", other);
  }
  DriveState Drive(bool second, bool second_alone = false) {
    PutRequests(second, second_alone);
    DriveState state = StateOf(platform);
    return state;
  }
  // A batch of four: the two above, a refused password (only marked) and
  // 2/7, who joins and leaves on the lines the first two changed.
  DriveState Batch() {
    PutRequests(true);
    Request refused;
    refused.node = 7;
    refused.subject = "WRONG";
    refused.lines = {"-FILES_ECHO"};
    PutRequest("3.MSG", refused);
    Request seven;
    seven.node = 7;
    seven.subject = "SEVEN";
    seven.lines = {"+ECHO", "-FILES_ECHO"};
    PutRequest("4.MSG", seven);
    return StateOf(platform);
  }
  // Runs on memory with the report open; returns the report.
  std::string RunWithReport(MemoryPlatform& memory, Platform& on) {
    Dos report_dos(on);
    RunContext other(report_dos);
    other.VersionText = run.VersionText;
    other.settings = run.settings;
    other.bbs_config = run.bbs_config;
    report_dos.CreateText(other.report, "C:\\REPORT.TXT");
    RunAreaManager(other);
    report_dos.Close(other.report);
    std::string report = memory.Contents("C:\\REPORT.TXT");
    memory.Erase("C:\\REPORT.TXT");
    return report;
  }
  // Runs the area manager on platform with the fixture's settings.
  void RunOn(Platform& on) {
    Dos other_dos(on);
    RunContext other(other_dos);
    other.VersionText = run.VersionText;
    other.settings = run.settings;
    other.bbs_config = run.bbs_config;
    RunAreaManager(other);
  }
  static void Install(MemoryPlatform& memory, const DriveState& state) {
    memory.PutDir("C:\\NET");
    memory.SetClock({1989, 12, 4, 1, 9, 30, 15, 0});
    for (const auto& [path, bytes] : state) memory.PutFile(path, bytes);
  }
};

// Two units, the first request and the second (alone for its rescan): a
// crash leaves each whole or untouched.
TEST_F(AreaManagerUnitTest, CrashAtEveryStepLeavesEachRequestWholeOrUntouched) {
  DriveState both = Drive(true, /*second_alone=*/true);
  // The state after the first request alone: its run on a folder where the
  // second is already received (so it is passed over but still counted for
  // the next free number), with that request put back untouched.
  MemoryPlatform first_only;
  Install(first_only, both);
  {
    Dos marking(first_only);
    RunContext mark_run(marking);
    NetmailMessage second;
    ReadNetmail(mark_run, "C:\\NET\\2.MSG", &second);
    second.Attributes |= NetReceivedBit;
    WriteNetmail(mark_run, "C:\\NET\\2.MSG", second);
    ASSERT_EQ(TakeIoError(mark_run), 0);
  }
  RunOn(first_only);
  DriveState after_first = StateOf(first_only);
  after_first["C:\\NET\\2.MSG"] = both.at("C:\\NET\\2.MSG");
  ASSERT_TRUE(after_first.count("C:\\NET\\3.MSG")) << "the first request's reply";

  testing_platform::CrashSteps steps{[&](MemoryPlatform& m) { Install(m, both); },
                                     [&](Platform& p) { RunOn(p); },
                                     {after_first},
                                     ""};
  EXPECT_GT(testing_platform::CheckEveryStep(steps), 10);
}

TEST_F(AreaManagerUnitTest, CleanRunStoresEverythingTheReplySays) {
  PutRequests(false);
  RunOn(platform);
  EXPECT_EQ(Areas(), CrLf({"1 FILES_ECHO 2/5 7 9", "2 ECHO 3/1"}));
  EXPECT_NE(platform.Contents("C:\\QUORVANE.CTL").find("PASSWORD 2/9 NEWPW"), std::string::npos);
  EXPECT_EQ(Message("1.MSG")->Attributes, NetReceivedBit);
  EXPECT_EQ(Folder(), (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG"}));  // reply, notice
}

// A file that cannot be written keeps the whole request back: no reply, no
// mark, no change, and the console and the report name the file.
TEST_F(AreaManagerUnitTest, UnwritableFileKeepsTheRequestForTheNextRun) {
  struct Case {
    const char* what;
    void (*spoil)(MemoryPlatform&);
    const char* named;
  };
  const Case cases[] = {
      {"read-only folder", [](MemoryPlatform& m) { m.MakeDirReadOnly("C:\\NET"); }, "C:\\NET\\"},
      {"read-only AREAS.BBS",
       [](MemoryPlatform& m) {
         m.PutFile("C:\\AREAS.BBS", m.Contents("C:\\AREAS.BBS"), 0, kAttrReadOnly);
       },
       "AREAS.BBS"},
      {"read-only control file",
       [](MemoryPlatform& m) {
         m.PutFile("C:\\QUORVANE.CTL", m.Contents("C:\\QUORVANE.CTL"), 0, kAttrReadOnly);
       },
       "QUORVANE.CTL"},
  };
  DriveState start = Drive(false);
  for (const Case& c : cases) {
    MemoryPlatform memory;
    Install(memory, start);
    c.spoil(memory);
    DriveState before = StateOf(memory);
    Dos report_dos(memory);
    RunContext other(report_dos);
    other.VersionText = run.VersionText;
    other.settings = run.settings;
    other.bbs_config = run.bbs_config;
    report_dos.CreateText(other.report, "C:\\REPORT.TXT");
    RunAreaManager(other);
    report_dos.Close(other.report);
    DriveState after = StateOf(memory);
    std::string report = after["C:\\REPORT.TXT"];
    after.erase("C:\\REPORT.TXT");
    EXPECT_EQ(after, before) << c.what;
    std::string wanted = std::string("COULD NOT WRITE ") + c.named;
    EXPECT_NE(memory.console().find(wanted), std::string::npos) << c.what << memory.console();
    EXPECT_NE(report.find(wanted), std::string::npos) << c.what << report;
    EXPECT_NE(report.find("C:\\NET\\1.MSG IS LEFT FOR THE NEXT RUN"), std::string::npos) << c.what;
  }
}

// A full disk while the unit goes in place: the request stays as it was.
TEST_F(AreaManagerUnitTest, FullDiskAtTheCommitKeepsTheRequest) {
  DriveState start = Drive(false);
  MemoryPlatform counting_drive;
  Install(counting_drive, start);
  FaultPlatform counting(counting_drive);
  RunOn(counting);
  int writes = counting.call_count("WriteAt");
  int kept = 0;
  for (int n = 1; n <= writes; ++n) {
    MemoryPlatform memory;
    Install(memory, start);
    FaultPlatform faults(memory);
    faults.FailCall("WriteAt", n, kDiskWriteError);
    RunOn(faults);
    DriveState after = StateOf(memory);
    if (after == start) {
      ++kept;
      EXPECT_NE(memory.console().find("COULD NOT WRITE "), std::string::npos) << n;
    } else {
      EXPECT_EQ(after, StateOf(counting_drive)) << n;
    }
  }
  EXPECT_EQ(kept, writes) << "every write of this run belongs to the request's commit";
}

// A tosser that writes a netmail of its own into MATRIX while the run is
// under way: at the first commit, under the number the reply was given.
class TosserDrive : public MemoryPlatform {
 public:
  int16_t Open(std::string_view path, OpenMode mode, HostHandle* handle) override {
    if (!wrote_ && path.ends_with("QUORVANE.JNL")) {
      wrote_ = true;
      PutFile("C:\\NET\\2.MSG", "the tosser's netmail");
    }
    return MemoryPlatform::Open(path, mode, handle);
  }

 private:
  bool wrote_ = false;
};

TEST_F(AreaManagerUnitTest, ATosserWritingTheReplysNumberKeepsItsMessage) {
  DriveState start = Drive(false);
  TosserDrive memory;
  Install(memory, start);
  RunOn(memory);
  EXPECT_EQ(memory.Contents("C:\\NET\\2.MSG"), "the tosser's netmail");
  EXPECT_NE(memory.console().find("COULD NOT WRITE C:\\NET\\2.MSG"), std::string::npos)
      << memory.console();
  // Nothing of the request was stored: it is left for the next run, which
  // answers it under the next free number.
  DriveState after = StateOf(memory);
  start["C:\\NET\\2.MSG"] = "the tosser's netmail";
  EXPECT_TRUE(after == start) << testing_platform::Difference(after, start);
  RunOn(memory);
  EXPECT_EQ(memory.Contents("C:\\NET\\2.MSG"), "the tosser's netmail");
  ASSERT_TRUE(memory.Exists("C:\\NET\\3.MSG")) << memory.console();
  EXPECT_NE(memory.Contents("C:\\NET\\3.MSG").find("FILES_ECHO"), std::string::npos);
  EXPECT_NE(memory.Contents("C:\\AREAS.BBS"), start.at("C:\\AREAS.BBS"));
}

// The requests of a run share one unit: a crash anywhere leaves all of
// them answered and stored, or none.
TEST_F(AreaManagerUnitTest, CrashAtEveryStepLeavesTheBatchWholeOrUntouched) {
  DriveState start = Batch();
  testing_platform::CrashSteps steps{
      [&](MemoryPlatform& m) { Install(m, start); }, [&](Platform& p) { RunOn(p); }, {}, ""};
  EXPECT_GT(testing_platform::CheckEveryStep(steps), 10);
  EXPECT_GT(testing_platform::CheckEveryStep(steps, /*torn=*/true), 10);
}

TEST_F(AreaManagerUnitTest, BatchIsAnsweredAsItsRequestsInTurn) {
  Batch();
  std::string report = RunWithReport(platform, platform);
  // 2/5 leaves its full entry ("2/" stays for 7 and 9), 2/7 then the short one.
  EXPECT_EQ(Areas(), CrLf({"1 FILES_ECHO 2/ 9", "2 ECHO 3/1 2/7"}));
  EXPECT_NE(platform.Contents("C:\\QUORVANE.CTL").find("PASSWORD 2/9 NEWPW"), std::string::npos);
  for (const char* name : {"1.MSG", "2.MSG", "3.MSG", "4.MSG"})
    EXPECT_EQ(Message(name)->Attributes, NetReceivedBit) << name;
  // After the four requests: a reply to 2/9 and its notice, to 2/5 and its notice, to 2/7.
  ASSERT_EQ(Folder(), (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG", "4.MSG", "5.MSG",
                                                "6.MSG", "7.MSG", "8.MSG", "9.MSG"}));
  const int16_t to[] = {9, 100, 5, 100, 7};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Message(std::to_string(5 + i) + ".MSG")->DestinationNode, to[i]) << i;
  EXPECT_EQ(report, "2/9 has left ECHO\r\n2/5 has left FILES_ECHO\r\n2/7 has left FILES_ECHO\r\n");
  const std::string& console = platform.console();
  EXPECT_EQ(console.find("Writing maintained"), console.rfind("Writing maintained")) << console;
}

// A batch whose commit fails is done again in smaller units: after one
// failed write the drive ends as after a clean run; when every write from
// there on fails, nothing is stored and every request is named as left for
// the next run. The report tells each leave once.
TEST_F(AreaManagerUnitTest, FailedBatchCommitIsDoneAgainRequestByRequest) {
  DriveState start = Batch();
  MemoryPlatform clean_drive;
  Install(clean_drive, start);
  FaultPlatform counting(clean_drive);
  RunWithReport(clean_drive, counting);
  const DriveState clean = StateOf(clean_drive);
  const int writes = counting.call_count("WriteAt");
  ASSERT_GT(writes, 5);
  for (FaultMode mode : {FaultMode::kOnce, FaultMode::kFromThenOn}) {
    for (int n = 1; n <= writes; ++n) {
      MemoryPlatform memory;
      Install(memory, start);
      FaultPlatform faults(memory);
      faults.FailCall("WriteAt", n, kDiskWriteError, mode);
      const std::string report = RunWithReport(memory, faults);
      // The report is a file on the same drive: a failed write may be its own.
      for (const char* leave : {"2/9 has left ECHO", "2/5 has left", "2/7 has left"})
        EXPECT_EQ(report.find(leave), report.rfind(leave)) << n << leave << report;
      if (mode == FaultMode::kOnce || n == writes) {  // the last write is the report's
        if (n == writes) {
          EXPECT_EQ(report, "") << "the last write is not the report's";
        }
        EXPECT_EQ(StateOf(memory), clean)
            << n << testing_platform::Difference(StateOf(memory), clean);
      } else {
        EXPECT_EQ(StateOf(memory), start)
            << n << testing_platform::Difference(StateOf(memory), start);
        for (const char* name : {"1.MSG", "2.MSG", "3.MSG", "4.MSG"}) {
          EXPECT_NE(
              memory.console().find(std::string("C:\\NET\\") + name + " IS LEFT FOR THE NEXT RUN"),
              std::string::npos)
              << n << name << memory.console();
        }
      }
    }
  }
}

// A request whose own file cannot be written is left alone; the batch's
// other requests are answered around it.
TEST_F(AreaManagerUnitTest, UnwritableRequestInABatchIsLeftAlone) {
  Batch();
  const std::string second = platform.Contents("C:\\NET\\2.MSG");
  platform.PutFile("C:\\NET\\2.MSG", second, 0, kAttrReadOnly);
  const std::string report = RunWithReport(platform, platform);
  EXPECT_EQ(platform.Contents("C:\\NET\\2.MSG"), second);
  for (const char* name : {"1.MSG", "3.MSG", "4.MSG"})
    EXPECT_EQ(Message(name)->Attributes, NetReceivedBit) << name;
  // 2/5 stays on FILES_ECHO in full, so 2/7 leaves a short entry there.
  EXPECT_EQ(Areas(), CrLf({"1 FILES_ECHO 2/5 9", "2 ECHO 3/1 2/7"}));
  // Replies to 2/9 (with its notice) and to 2/7; none to 2/5.
  ASSERT_EQ(Folder(), (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG", "4.MSG", "5.MSG",
                                                "6.MSG", "7.MSG"}));
  EXPECT_EQ(Message("7.MSG")->DestinationNode, 7);
  EXPECT_NE(report.find("COULD NOT WRITE C:\\NET\\2.MSG"), std::string::npos) << report;
  EXPECT_NE(report.find("C:\\NET\\2.MSG IS LEFT FOR THE NEXT RUN"), std::string::npos) << report;
  EXPECT_EQ(report.find("2/5 has left"), std::string::npos) << report;
  EXPECT_EQ(report.find("2/9 has left ECHO"), report.rfind("2/9 has left ECHO")) << report;
}

}  // namespace
}  // namespace quorvane
