#include "driver/run.h"

#include <optional>
#include <string>

#include "areamgr/area_manager.h"
#include "config/control_file.h"
#include "filelists/file_lists.h"
#include "loglib/log_library.h"
#include "logscan/system_log.h"
#include "msgbase/cleanup.h"
#include "netmail/startup.h"
#include "platform/dos.h"
#include "robot/file_robot.h"
#include "run/run_context.h"
#include "run/run_state.h"
#include "users/mark_users.h"
#include "users/purge.h"
#include "util/dates.h"

namespace quorvane {

namespace {

// From project(... VERSION ...); DOS texts give it at most 8 characters.
constexpr char kVersionText[] = QUORVANE_VERSION;
static_assert(sizeof kVersionText - 1 <= 8, "the version text holds at most 8 characters");

void ShowMemory(RunContext& run, std::string_view label) {
  run.dos.ConsoleLine(std::string(label) + std::to_string(run.dos.FreeMemory()) + " bytes");
}

// A unit of work that an earlier run left half done is put back (or
// finished) before anything reads the files it touched.
void RecoverInterruptedUnit(RunContext& run) {
  Recovery recovery = run.dos.RecoverUnit();
  switch (recovery.result) {
    case RecoveryResult::kNone:
      return;
    case RecoveryResult::kRolledBack:
      run.recovery_line = "Interrupted run found: " + recovery.unit + " rolled back";
      break;
    case RecoveryResult::kFinished:
      run.recovery_line = "Interrupted run found: " + recovery.unit + " finished";
      break;
    case RecoveryResult::kFailed:
      FatalError(run, "THE INTERRUPTED RUN COULD NOT BE UNDONE: " + recovery.failed_path +
                          " (ERROR " + std::to_string(recovery.code) + ")");
  }
  run.dos.ConsoleLine(run.recovery_line);
}

void StartRun(RunContext& run, const std::vector<std::string>& args) {
  // The screen is cleared before the date is read, the line ended after.
  run.dos.ConsoleWrite("\x1b[2J");
  ClockReading now = run.dos.ReadClock();
  run.run_date = {now.year, now.month, now.day, now.day_of_week};
  run.dos.ConsoleWrite("\n");
  run.dos.ConsoleLine("Quorvane ver " + run.VersionText);
  // A second run at once would take the first one's commit in progress for
  // an interrupted one and undo it: it waits for the first to end.
  if (run.dos.platform().LockRunDir(false) == kAccessDenied) {
    run.dos.ConsoleLine("Waiting for the other run in this directory to end");
    run.dos.platform().ConsoleFlush();
    run.dos.platform().LockRunDir(true);
  }
  RecoverInterruptedUnit(run);
  run.dos.ConsoleLine("Setting up");
  ShowMemory(run, "Availiable memory : ");
  run.settings = Settings{};
  ReadRunState(run);
  ReadControlFile(run, args);  // ends with the "Memory left : " line
}

void OpenReport(RunContext& run) {
  const std::string& name = run.settings.REPORT;
  if (!run.ActionText.empty()) {
    // A robot run adds to the report of the last full run.
    run.dos.AppendText(run.report, name);
    if (TakeIoError(run) != kNoError) run.dos.CreateText(run.report, name);
  } else {
    run.dos.CreateText(run.report, name);
  }
  if (TakeIoError(run) != kNoError || !run.report.is_open()) {
    FatalError(run, "THE LOGFILE COULD NOT BE MADE");
  }
  std::string today = DateOf(run.run_date.Year, run.run_date.Month, run.run_date.Day);
  ReportLine(run, "Report for " + FormatDate(today, "DD/MM-AAAA"));
  ReportLine(run, "");
  if (!run.recovery_line.empty()) ReportLine(run, run.recovery_line);
}

void RunJobs(RunContext& run) {
  JobPlan plan = PlanJobs(run.ActionText, run.settings);
  if (plan.file_lists) RunFileListJobs(run);     // with the top list and the user jobs
  if (plan.log_analysis) AnalyseSystemLog(run);  // with the greetings
  if (plan.file_robot) RunFileRobot(run);        // inbound moving, forwarding, requests and sends
  if (plan.area_manager) RunAreaManager(run);    // requests, conference changes, rescans
  if (plan.run_state) WriteRunState(run);
  if (plan.message_cleanup) CleanMessageBase(run);
  if (plan.log_library) LogLibrary(run);
}

void CloseReport(RunContext& run) {
  if (!run.report.is_open()) return;
  run.dos.Close(run.report);
  run.dos.DropFileError("the report's close ends the run: nobody is left to tell");
}

}  // namespace

void RunFileListJobs(RunContext& run) {
  {
    // The table goes before the user jobs start, as it always has.
    std::optional<TopTable> top = MakeFileLists(run);
    if (top) WriteDownloadTop(run, *top);
  }
  const Settings& s = run.settings;
  RunUserJobs(run, !s.MarkUserRules.empty() || !s.SpecialLists.empty(), s.PURGEUSER);
}

JobPlan PlanJobs(std::string_view action_text, const Settings& settings) {
  bool no_action = action_text.empty();
  bool robot = action_text.find("ROBOT") != std::string_view::npos;
  bool maint = action_text.find("MAINT") != std::string_view::npos;
  bool robot_work = !settings.ForwardList.empty() || !settings.GetFileList.empty() ||
                    !settings.SendFileList.empty();
  JobPlan plan;
  plan.file_lists = no_action;
  plan.log_analysis = no_action;
  plan.file_robot = robot_work && (no_action || robot);
  plan.area_manager = settings.AREAMAINT && (no_action || maint);
  plan.run_state = no_action || robot;
  plan.message_cleanup = no_action && settings.MessageCleanup;
  plan.log_library = no_action && settings.LogLibPeriod != 0;
  return plan;
}

int RunQuorvane(Platform& platform, const std::vector<std::string>& args) {
  Dos dos(platform);
  RunContext run(dos);
  try {
    HarbecStartup(run);
    run.VersionText = kVersionText;
    StartRun(run, args);
    if (!run.settings.REPORT.empty()) OpenReport(run);
    RunJobs(run);
  } catch (const FatalStop& stop) {
    dos.ConsoleLine(stop.message);
  }
  dos.FinishUnits();
  // Lines already in the report stay there, also after a fatal error.
  CloseReport(run);
  platform.ConsoleFlush();
  return 0;
}

}  // namespace quorvane
