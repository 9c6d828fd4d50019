/*
 * Tests the run sequence at two levels. The job plan, the report line, the error codes and the
 * fatal stop are called directly; then whole runs go through RunQuorvane on a platform in memory,
 * with a control file put there first and the console, the report and the run state read back.
 * Together the whole runs pin the order of start-up, opening the report and the jobs, as a stop at
 * one step must leave the later steps' files untouched.
 */
#include "driver/run.h"

#include <gtest/gtest.h>

#include "platform/fault_platform.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

TEST(PlanJobs, GuardsFollowActionWordsAndSettings) {
  Settings plain;
  Settings robot_work;
  // One empty entry is enough, since PlanJobs asks only whether the lists have entries.
  robot_work.ForwardList.push_back({});
  Settings timed_only;
  timed_only.SendFileList.push_back({});
  Settings maint_work;
  maint_work.AREAMAINT = true;
  Settings cleanup;
  cleanup.MessageCleanup = true;
  // PlanJobs compares the period with 0 only, so another nonzero value would plan the same.
  cleanup.LogLibPeriod = 'W';

  struct Case {
    const char* action;
    const Settings* settings;
    // lists, log, robot, areamgr, state, cleanup, loglib
    bool want[7];
  } cases[] = {
      {"", &plain, {1, 1, 0, 0, 1, 0, 0}},
      {"", &robot_work, {1, 1, 1, 0, 1, 0, 0}},
      {"", &timed_only, {1, 1, 1, 0, 1, 0, 0}},
      {"", &maint_work, {1, 1, 0, 1, 1, 0, 0}},
      {"", &cleanup, {1, 1, 0, 0, 1, 1, 1}},
      {"ROBOT|", &plain, {0, 0, 0, 0, 1, 0, 0}},
      {"ROBOT|", &robot_work, {0, 0, 1, 0, 1, 0, 0}},
      {"ROBOT|ROBOT|", &robot_work, {0, 0, 1, 0, 1, 0, 0}},
      {"ROBOT|", &maint_work, {0, 0, 0, 0, 1, 0, 0}},
      {"ROBOT|", &cleanup, {0, 0, 0, 0, 1, 0, 0}},
      {"MAINT|", &maint_work, {0, 0, 0, 1, 0, 0, 0}},
      {"MAINT|", &robot_work, {0, 0, 0, 0, 0, 0, 0}},
      {"ROBOT|MAINT|", &maint_work, {0, 0, 0, 1, 1, 0, 0}},
  };
  // In the last case both words are found: MAINT with AREAMAINT plans the area manager, ROBOT
  // plans the run state, and the file robot stays out because its three lists are empty.
  for (const Case& c : cases) {
    JobPlan p = PlanJobs(c.action, *c.settings);
    // Must keep the order of the want columns, as the two are compared by index.
    bool got[7] = {p.file_lists, p.log_analysis,    p.file_robot, p.area_manager,
                   p.run_state,  p.message_cleanup, p.log_library};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], c.want[i]) << c.action << " job " << i;
  }
}

TEST(ReportLine, WritesOnlyWhenTheReportIsOpen) {
  MemoryPlatform platform;
  Dos dos(platform);
  RunContext run(dos);
  // With no report open the line is dropped, and no file comes into being for it.
  ReportLine(run, "nowhere");
  EXPECT_TRUE(platform.Files().empty());
  dos.CreateText(run.report, "R.TXT");
  ReportLine(run, "somewhere");
  dos.Close(run.report);
  EXPECT_EQ(platform.Contents("C:\\R.TXT"), "somewhere\r\n");
  EXPECT_EQ(platform.console(), "");
}

// A report of several buffers whose write fails (a full disk) leaves no code
// for the job that wrote the line; a code the job had recorded before stays its own.
TEST(ReportLine, KeepsItsOwnWriteFailureFromTheJob) {
  MemoryPlatform memory;
  FaultPlatform faults(memory);
  Dos dos(faults);
  RunContext run(dos);
  dos.CreateText(run.report, "R.TXT");
  faults.FailCall("WriteAt", 1);
  // With its CR LF each line takes 202 bytes, so 400 of them make 80,800.
  const std::string line(200, 'x');
  for (int i = 0; i < 400; ++i) ReportLine(run, line);  // 80 KB: the buffer goes out
  EXPECT_EQ(faults.injected_failures(), 1);
  EXPECT_EQ(TakeIoError(run), kNoError);
  // Records the job's own code, 2, which the report line after it must not clear or replace.
  dos.Erase("NONE.TXT");
  ReportLine(run, "not written while the job's code is recorded");
  EXPECT_EQ(TakeIoError(run), kFileNotFound);
  dos.Close(run.report);
}

TEST(IoError, TakeReturnsTheEarliestNotedCode) {
  MemoryPlatform platform;
  Dos dos(platform);
  RunContext run(dos);
  EXPECT_EQ(TakeIoError(run), kNoError);
  dos.Erase("NONE.TXT");  // 2
  NoteIoError(run);
  dos.ChangeDir("NODIR");  // 3, noted after the first
  NoteIoError(run);
  // TakeIoError notes this one itself before it returns, but the pending code from the first erase
  // stays in place.
  dos.Erase("NONE.TXT");  // still recorded at the take
  EXPECT_EQ(TakeIoError(run), kFileNotFound);
  // The first take emptied both places, the pending code and the one recorded in dos, so the next
  // error is reported as new.
  EXPECT_EQ(TakeIoError(run), kNoError);
  dos.ChangeDir("NODIR");
  EXPECT_EQ(TakeIoError(run), kPathNotFound);
}

TEST(FatalError, ThrowsTheMessageForTheDriver) {
  MemoryPlatform platform;
  Dos dos(platform);
  RunContext run(dos);
  try {
    FatalError(run, "THE LOGFILE COULD NOT BE MADE");
    FAIL() << "FatalError returned";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, "THE LOGFILE COULD NOT BE MADE");
  }
}

// Fits a start that neither waits for another run nor recovers a unit, as each of these prints a
// line of its own. The version is spelled out, so a build with another version needs a change
// here.
std::string StartLines() {
  return "\x1b[2J\nQuorvane ver 1.0\nSetting up\nAvailiable memory : 400000 bytes\n";
}

TEST(RunQuorvane, FullRunWithReport) {
  MemoryPlatform platform;
  // The fourth value is the day of the week, 1 for Monday, and the time is 01:12.
  platform.SetClock({1989, 12, 4, 1, 1, 12, 0, 0});
  platform.PutFile("C:\\QUORVANE.CTL", "MAXLEVEL 10\r\nREPORT REPORT.TXT\r\n");
  // The old line shows that a run without action words makes the report anew: had it been appended
  // to, the header would not stand at the start.
  platform.PutFile("C:\\REPORT.TXT", "old\r\n");
  EXPECT_EQ(RunQuorvane(platform, {}), 0);
  // The jobs' own lines follow; the scenario tests compare them whole.
  std::string start = StartLines() + "Memory left : 400000 bytes\n";
  EXPECT_EQ(platform.console().substr(0, start.size()), start);
  std::string header = "Report for 04/12-1989\r\n\r\n";
  EXPECT_EQ(platform.Contents("C:\\REPORT.TXT").substr(0, header.size()), header);
  EXPECT_TRUE(platform.Exists("C:\\QUORVANE.DAT"));
}

// The clock passes midnight after start-up has read the date.
class MidnightClock : public MemoryPlatform {
 public:
  ClockReading ReadClock() override {
    return ++reads_ <= 2 ? ClockReading{1989, 12, 4, 1, 23, 59, 59, 90}
                         : ClockReading{1989, 12, 5, 2, 0, 0, 1, 0};
  }

 private:
  int reads_ = 0;  // the dated banner's and the start of run's are the first two
};

TEST(RunQuorvane, RunThatPassesMidnightKeepsItsStartingDate) {
  MidnightClock platform;
  platform.PutFile("C:\\QUORVANE.CTL", "MAXLEVEL 10\r\nREPORT REPORT.TXT\r\n");
  // With ROBOT and no forwarding, request or send entries, the plan holds only the run state, so
  // the report is just its header.
  RunQuorvane(platform, {"ROBOT"});
  EXPECT_EQ(platform.Contents("C:\\REPORT.TXT"), "Report for 04/12-1989\r\n\r\n");
  // The run state keeps the moment it was written, after midnight.
  std::string state = platform.Contents("C:\\QUORVANE.DAT");
  // An assertion that ends the test, because substr(16) throws on a text shorter than that.
  ASSERT_EQ(state.size(), kRunStateSize);
  // Six 16-bit values, low byte first: C5 07 is 0x07C5 = 1989, then month 12, day 5, hour 0,
  // minute 0 and second 1. The length 12 is given because the text has zero bytes, at which a
  // plain literal would be cut.
  EXPECT_EQ(state.substr(16), std::string("\xc5\x07\x0c\x00\x05\x00\x00\x00\x00\x00\x01\x00", 12));
}

// The missing MAXLEVEL stops the run while the control file is read. That is before the report is
// opened and before the jobs, so the old report stays and no run state is written.
TEST(RunQuorvane, FatalErrorBeforeTheReportWritesNothingToIt) {
  MemoryPlatform platform;
  platform.PutFile("C:\\QUORVANE.CTL", "REPORT REPORT.TXT\r\n");  // no MAXLEVEL
  platform.PutFile("C:\\REPORT.TXT", "old\r\n");
  EXPECT_EQ(RunQuorvane(platform, {}), 0);
  EXPECT_EQ(platform.console(),
            StartLines() + "YOU DID NOT SPECIFY ANY MAXLEVEL, PLEASE CORRECT\n");
  EXPECT_EQ(platform.Contents("C:\\REPORT.TXT"), "old\r\n");
  EXPECT_FALSE(platform.Exists("C:\\QUORVANE.DAT"));
}

// ROBOT first tries to append and then to create; NODIR does not exist, so both fail. The report
// is opened before the jobs, so the run state that ROBOT would write is missing too.
TEST(RunQuorvane, ReportThatCannotBeMadeEndsTheRun) {
  MemoryPlatform platform;
  platform.PutFile("C:\\QUORVANE.CTL", "MAXLEVEL 10\r\nREPORT NODIR\\REPORT.TXT\r\n");
  EXPECT_EQ(RunQuorvane(platform, {"ROBOT"}), 0);
  EXPECT_EQ(platform.console(), StartLines() +
                                    "Memory left : 400000 bytes\n"
                                    "THE LOGFILE COULD NOT BE MADE\n");
  EXPECT_FALSE(platform.Exists("C:\\QUORVANE.DAT"));
}

}  // namespace
}  // namespace quorvane
