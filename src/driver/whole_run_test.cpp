// A BBS on which every job is configured at once, run whole and broken at
// every file operation in turn: each job must hand over a clean file-error
// state, so that a later job neither misreports an earlier failure nor drops
// its own report lines, and every run must end with exit code 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "areamgr/area_manager.h"
#include "areamgr/testing/areamgr_fixture.h"
#include "config/control_file.h"
#include "driver/run.h"
#include "filelists/file_lists.h"
#include "loglib/log_library.h"
#include "logscan/system_log.h"
#include "msgbase/cleanup.h"
#include "msgbase/testing/base_fixture.h"
#include "netmail/netmail.h"
#include "platform/dos_names.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"
#include "platform/testing/crash_steps.h"
#include "robot/file_robot.h"
#include "run/run_context.h"
#include "run/run_state.h"
#include "users/testing/user_fixtures.h"

namespace quorvane {
namespace {

using testing_areamgr::CrLf;

// A request to the area manager, written as its sender's system would.
void PutRequest(MemoryPlatform& memory, const char* path, const testing_areamgr::Request& request) {
  Dos dos(memory);
  RunContext writer(dos);
  WriteNetmail(writer, path, testing_areamgr::RequestMessage(request));
  EXPECT_EQ(TakeIoError(writer), kNoError);
}

uint32_t At(uint16_t month, uint16_t day, uint16_t hour) {
  return PackDosTime(DosDateTime{1989, month, day, hour, 0, 0});
}

// This system is 2/1 with the SysOp Erik Hansen; Monday 4 December 1989.
void PutWholeBbs(MemoryPlatform& memory) {
  memory.SetClock({1989, 12, 4, 1, 9, 5, 30, 0});
  std::string config(9711, '\0');
  config[600] = 2;
  config[602] = 1;
  const std::string sysop = "Erik Hansen";
  config[766] = static_cast<char>(sysop.size());
  config.replace(767, sysop.size(), sysop);
  memory.PutFile("C:\\CONFIG.BBS", config);
  memory.PutFile("C:\\QUORVANE.CTL", CrLf({"MAXLEVEL 10",
                                           "OUTPUTFILE FILES.LST",
                                           "REPORT REPORT.TXT",
                                           "NEWFILES NEWFILES.LST 7",
                                           "DOWNLOADTOP TOP.LST 3",
                                           "MARKUSER 90",
                                           "PURGEUSER",
                                           "FOLDER 5",
                                           "KILLBYNUM 2 1",
                                           "WELCOMEMSG WELCOME.TXT",
                                           "UPLOADMSG THANKS.TXT",
                                           "OUTBOUND C:\\OUT",
                                           "FORWARDDIR C:\\FWD",
                                           "FORWARDMSG FWD.MSG",
                                           "FORWARD *.ZIP 2/5",
                                           "GETFILE FILES 2/7 MONDAY",
                                           "MATRIX C:\\NET",
                                           "AREAMAINT",
                                           "PASSWORD 2/9 SECRET",
                                           "LOGLIB DAILY BINKLEY BT.LOG",
                                           "LOGLIBDIR C:\\LIB"}));
  memory.PutFile("C:\\FLSEARCH.CTL", CrLf({"C:\\FILES 1 UPLOADS"}));
  memory.PutFile("C:\\FILES\\OLD.ZIP", std::string(2048, 'o'), At(10, 1, 10));
  memory.PutFile("C:\\FILES\\NEW.ZIP", std::string(1024, 'n'), At(12, 3, 10));
  memory.PutFile("C:\\FILES\\FILES.BBS",
                 CrLf({"OLD.ZIP      [12] an old file", "NEW.ZIP      [3] a new file"}));
  memory.PutFile("C:\\USERS.BBS", testing_users::UsersFile({{"Ann Smith", "12-01-89"},
                                                            {"John Doe", "12-01-89"},
                                                            {"Silent Caller", "09-01-89"}}));
  memory.PutFile("C:\\WELCOME.TXT", CrLf({"Hello $uf, welcome."}));
  memory.PutFile("C:\\THANKS.TXT", CrLf({"Thank you for $fl."}));
  memory.PutFile(
      "C:\\SYSTEM.LOG",
      CrLf({"03-Dec-89 20:00  John Doe on-line at 2400 baud", "03-Dec-89 20:05  John Doe off-line",
            "04-Dec-89 08:00  Ann Smith on-line at 9600 baud",
            "04-Dec-89 08:00  Name not in user file!", "04-Dec-89 08:01  Yes, a new user",
            "04-Dec-89 08:20  John Doe on-line at 2400 baud",
            "04-Dec-89 08:21  Uploaded C:\\FILES\\NEW.ZIP"}));
  memory.PutFile("C:\\BT.LOG", CrLf({"+ 03 Dec 23:10:00 BINK Begin, BinkleyTerm 2.40",
                                     ": 04 Dec 03:00:00 BINK Calling 2/9"}));
  memory.PutDir("C:\\LIB");
  memory.PutDir("C:\\OUT");
  testing_msgbase::BaseBuilder base;
  base.Add({.board = 5,
            .attributes = 0x18,
            .posted_date = "11-20-89",
            .blocks = {"Welcome\r\n\r\n--- Quorvane 1.0\r\n"}});
  base.Add({.board = 2, .posted_date = "11-21-89", .blocks = {"first\r\n"}});
  base.Add({.board = 2, .posted_date = "11-22-89", .blocks = {"second\r\n"}});
  base.Install(memory);
  memory.PutFile("C:\\FWD.MSG", CrLf({"$fl is on its way."}));
  memory.PutFile("C:\\FWD\\SEND.ZIP", "send!", At(12, 4, 7));
  memory.PutFile("C:\\AREAS.BBS", CrLf({"My BBS 2/1", "1 FILES_ECHO 2/5", "2 CHAT 2/9"}));

  memory.PutDir("C:\\NET");
  PutRequest(memory, "C:\\NET\\1.MSG", {.subject = "secret", .lines = {"+files_echo"}});
}

struct Job {
  const char* name;
  void (*run)(RunContext&);
};

// The jobs of a full run in their order; every one is configured here.
constexpr Job kJobs[] = {
    {"file lists", RunFileListJobs}, {"log analysis", AnalyseSystemLog},
    {"file robot", RunFileRobot},    {"area manager", RunAreaManager},
    {"run state", WriteRunState},    {"cleanup", CleanMessageBase},
    {"log library", LogLibrary},
};

TEST(WholeRun, EveryJobIsPlannedAndRunsCleanly) {
  MemoryPlatform memory;
  PutWholeBbs(memory);
  ASSERT_EQ(RunQuorvane(memory, {}), 0);
  const std::string& console = memory.console();
  // The last line of each job shows that it ran.
  for (const char* line : {"Purging User List", "Sending messages to uploaders",
                           "Requesting \"FILES\" from node 2/7", "Writing maintained AREAS.BBS",
                           "Analysing contents of message-base", "Cutting out part of BT.LOG"}) {
    EXPECT_NE(console.find(line), std::string::npos) << line << "\n" << console;
  }
  EXPECT_EQ(console.find("COULD NOT"), std::string::npos) << console;
  EXPECT_EQ(memory.OpenHandles(), 0u);
  EXPECT_FALSE(memory.Exists("C:\\QUORVANE.$$$"));
}

// Runs the jobs as the run sequence calls them and checks that after each one
// no file error is left for the next. The log library is last: what it
// leaves is for nobody.
void RunJobsExpectingCleanHandOver(Platform& platform, const std::string& what) {
  Dos dos(platform);
  RunContext run(dos);
  run.VersionText = "1.0";
  run.run_date = {1989, 12, 4, 1};
  try {
    ReadRunState(run);
    ReadControlFile(run, {});
  } catch (const FatalStop&) {
    return;  // refused before any job, as the control file's checks say
  }
  dos.CreateText(run.report, "REPORT.TXT");
  DropIoError(run, "the report of the test run is no job's");
  try {
    for (const Job& job : kJobs) {
      job.run(run);
      if (&job == &kJobs[std::size(kJobs) - 1]) break;
      EXPECT_EQ(dos.file_error(), kNoError) << job.name << " left a code; " << what;
      EXPECT_EQ(run.PendingIoError, kNoError) << job.name << " left a noted code; " << what;
      DropIoError(run, "each job is judged on its own");
    }
  } catch (const FatalStop&) {
  }
  if (run.report.is_open()) dos.Close(run.report);
}

int OperationsOfAWholeRun() {
  MemoryPlatform memory;
  PutWholeBbs(memory);
  FaultPlatform counter(memory);
  RunQuorvane(counter, {});
  return counter.operation_count();
}

TEST(WholeRun, NoJobLeavesAFileErrorForTheNext) {
  const int operations = OperationsOfAWholeRun();
  ASSERT_GT(operations, 100);
  for (int k = 1; k <= operations; ++k) {
    MemoryPlatform memory;
    PutWholeBbs(memory);
    FaultPlatform faults(memory);
    faults.FailFrom(k);
    RunJobsExpectingCleanHandOver(faults, "failed operation " + std::to_string(k));
  }
}

TEST(WholeRun, NoJobLeavesTheErrorOfAMissingFileForTheNext) {
  MemoryPlatform clean;
  PutWholeBbs(clean);
  for (const std::string& path : clean.Files()) {
    MemoryPlatform memory;
    PutWholeBbs(memory);
    ASSERT_EQ(memory.Erase(path), 0) << path;
    RunJobsExpectingCleanHandOver(memory, "missing " + path);
  }
}

// Whatever operation fails, the run ends with exit code 0, its report keeps
// the header, and no handle is left open.
TEST(WholeRun, AFailureAnywhereEndsTheRunNormally) {
  const int operations = OperationsOfAWholeRun();
  for (int k = 1; k <= operations; ++k) {
    MemoryPlatform memory;
    PutWholeBbs(memory);
    FaultPlatform faults(memory);
    faults.FailFrom(k);
    EXPECT_EQ(RunQuorvane(faults, {}), 0) << k;
    EXPECT_EQ(memory.OpenHandles(), 0u) << "failed operation " << k;
    // The last two operations are the report's own write and close.
    if (k <= operations - 2 && memory.console().find("Memory left : ") != std::string::npos &&
        memory.console().find("THE LOGFILE COULD NOT BE MADE") == std::string::npos) {
      std::string report = memory.Contents("C:\\REPORT.TXT");
      EXPECT_TRUE(report.starts_with("Report for 04/12-1989\r\n\r\n"))
          << "failed operation " << k << ": " << report;
    }
  }
}

using testing_platform::Difference;
using testing_platform::DriveState;
using testing_platform::StateOf;

// The report tells of recoveries and failures: the other files must match.
DriveState WithoutReport(DriveState state) {
  state.erase("C:\\REPORT.TXT");
  return state;
}

// One whole run that nothing stops: what it leaves, and what it did.
struct CleanWholeRun {
  DriveState files;  // the report aside
  int changing_operations = 0;
  std::vector<uint64_t> growth_totals;
};

CleanWholeRun RunCleanWholeRun() {
  MemoryPlatform clean;
  PutWholeBbs(clean);
  FaultPlatform counting(clean);
  EXPECT_EQ(RunQuorvane(counting, {}), 0);
  return {WithoutReport(StateOf(clean)), counting.changing_operations(), counting.growth_totals()};
}

// A run stopped at any changing operation, as a killed process or by a power
// cut, and the next run leave what one run never stopped leaves: no greeting,
// forwarded file or request goes out twice, and nothing is lost. Only the
// report differs, which tells of the recovery.
TEST(WholeRun, AStoppedRunAndTheNextLeaveWhatOneRunLeaves) {
  const CleanWholeRun clean = RunCleanWholeRun();
  const int total = clean.changing_operations;
  const DriveState& want = clean.files;
  for (int k = 1; k <= total; ++k) {
    for (bool power_cut : {false, true}) {
      MemoryPlatform memory;
      PutWholeBbs(memory);
      memory.SettleSetUp();
      FaultPlatform faults(memory);
      faults.CrashAt(k);
      try {
        RunQuorvane(faults, {});
      } catch (const SimulatedCrash&) {
      }
      if (power_cut)
        memory.PowerCut();
      else
        memory.DropHandles();
      // A dead run's busy flags are the mailer's to clear (binkd's
      // kill-old-bsy); left, they hold the node's changes back on purpose.
      for (const std::string& path : memory.Files()) {
        if (path.ends_with(".BSY")) memory.Erase(path);
      }
      ASSERT_EQ(RunQuorvane(memory, {}), 0);
      const DriveState got = WithoutReport(StateOf(memory));
      EXPECT_TRUE(got == want) << "stopped at " << k << " of " << total
                               << (power_cut ? " (power cut)" : " (killed)") << ":"
                               << Difference(got, want);
    }
  }
}

// A disk that fills up anywhere in a run, and a next run once there is room
// again, leave what one run on a roomy disk leaves. The room runs out at each
// write that grows a file in turn, while smaller writes after it may still
// fit: a job the full disk stopped must not be taken for done by a later
// write (its stamp stored), or its work is lost. And a stop is never silent.
TEST(WholeRun, ARunOnADiskThatFillsUpAndTheNextLeaveWhatOneRunLeaves) {
  const CleanWholeRun clean = RunCleanWholeRun();
  const std::vector<uint64_t>& totals = clean.growth_totals;
  ASSERT_GT(totals.size(), 30u);
  const DriveState& want = clean.files;
  for (uint64_t total : totals) {
    const uint64_t room = total - 1;  // the write that reaches total does not fit
    MemoryPlatform memory;
    PutWholeBbs(memory);
    FaultPlatform full(memory);
    full.LimitFreeSpace(room);
    ASSERT_EQ(RunQuorvane(full, {}), 0);
    const std::string& console = memory.console();
    const bool named = console.find("COULD NOT") != std::string::npos ||
                       console.find("could not") != std::string::npos ||
                       console.find("ERROR") != std::string::npos;
    EXPECT_TRUE(named || WithoutReport(StateOf(memory)) == want)
        << room << " bytes free, and not a word of what was not done:\n"
        << console;
    ASSERT_EQ(RunQuorvane(memory, {}), 0);
    const DriveState got = WithoutReport(StateOf(memory));
    EXPECT_TRUE(got == want) << room << " bytes free of the " << totals.back()
                             << " a run takes:" << Difference(got, want);
  }
}

// A second request of 2/9 that asks for a rescan of CHAT.
void PutRescanRequest(MemoryPlatform& memory) {
  PutRequest(memory, "C:\\NET\\5.MSG",
             {.subject = "secret", .lines = {"RESCAN CHAT 1"}, .date_time = ""});
}

// A job that must stop the run does so with its own message; the report
// keeps the lines the jobs before it wrote, the exit code is 0, and the run
// state is written only as far as the greetings sent before the stop, so
// that the next run does not send them again.
TEST(WholeRun, AFatalErrorInAJobKeepsTheReportLinesBeforeIt) {
  struct Case {
    const char* job;
    void (*spoil)(MemoryPlatform&);
    const char* message;
    const char* last_report_line;  // written by the job before, or by this one
  } cases[] = {
      {"user tools", [](MemoryPlatform& m) { m.Erase("C:\\USERS.BBS"); },
       "THE USERFILE COULD NOT BE FOUND",
       "The top list of most downloaded files has been created."},
      {"greetings", [](MemoryPlatform& m) { m.PutDir("C:\\QUORVANE.$$$"); },
       "ERROR WRITING TEMPORARY FILE", "NEW.ZIP By JOHN DOE "},
      {"file robot",
       [](MemoryPlatform& m) {
         std::string ctl = m.Contents("C:\\QUORVANE.CTL");
         ctl.replace(ctl.find("FORWARD *.ZIP 2/5"), 17, "FORWARD *.ZIP X/5");
         m.PutFile("C:\\QUORVANE.CTL", ctl);
       },
       "THE SPECIFIED NET \"X\" IS INVALID", "NEW.ZIP By JOHN DOE "},
      {"area manager",
       [](MemoryPlatform& m) {
         m.Erase("C:\\MSGINFO.BBS");
         PutRescanRequest(m);
       },
       "MSGINFO.BBS NOT FOUND", "Requested FILES from 2/7"},
  };
  for (const Case& c : cases) {
    MemoryPlatform memory;
    PutWholeBbs(memory);
    c.spoil(memory);
    EXPECT_EQ(RunQuorvane(memory, {}), 0) << c.job;
    const std::string& console = memory.console();
    EXPECT_TRUE(console.ends_with(std::string("\n") + c.message + "\n")) << c.job << "\n"
                                                                         << console;
    std::string report = memory.Contents("C:\\REPORT.TXT");
    EXPECT_TRUE(report.starts_with("Report for 04/12-1989\r\n\r\nI've found 3 Kilobytes"))
        << c.job << "\n"
        << report;
    EXPECT_NE(report.find(std::string(c.last_report_line) + "\r\n"), std::string::npos)
        << c.job << "\n"
        << report;
    EXPECT_EQ(report.find(c.message), std::string::npos) << c.job;
    const bool greeted =
        std::string_view(c.job) == "file robot" || std::string_view(c.job) == "area manager";
    EXPECT_EQ(memory.Exists("C:\\QUORVANE.DAT"), greeted) << c.job;
    if (greeted) {  // the log's stamp, after its length byte
      EXPECT_EQ(memory.Contents("C:\\QUORVANE.DAT").substr(1, 15), "04-Dec-89 08:21") << c.job;
    }
    EXPECT_EQ(memory.OpenHandles(), 0u) << c.job;
  }
}

}  // namespace
}  // namespace quorvane
