// The run sequence: start-up, the jobs in their fixed order under their
// guards, and the end of run. Returns the process's exit code, always 0.
#ifndef QUORVANE_DRIVER_RUN_H_
#define QUORVANE_DRIVER_RUN_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "run/settings.h"

namespace quorvane {

// Which jobs a run does, from its action words and settings.
struct JobPlan {
  bool file_lists = false;
  bool log_analysis = false;
  bool file_robot = false;
  bool area_manager = false;
  bool run_state = false;
  bool message_cleanup = false;
  bool log_library = false;
};

JobPlan PlanJobs(std::string_view action_text, const Settings& settings);

struct RunContext;

// The file lists, the download top list from their scan, then the user jobs
// that the control file configures: marking, special lists, the purge.
void RunFileListJobs(RunContext& run);

int RunQuorvane(Platform& platform, const std::vector<std::string>& args);

}  // namespace quorvane

#endif  // QUORVANE_DRIVER_RUN_H_
