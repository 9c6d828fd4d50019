#include "robot/file_robot.h"

#include "platform/dos.h"
#include "robot/forward_steps.h"
#include "robot/forwarding.h"
#include "robot/inbound.h"
#include "robot/requests.h"
#include "robot/robot_names.h"
#include "run/run_context.h"
#include "run/run_state.h"

namespace quorvane {

namespace {

// A file mask such as ..\*.ZIP would search another directory while the
// paths queued and moved still name the forwarding and inbound ones.
void RefusePathSpecs(RunContext& run) {
  for (const ForwardEntry& forward : run.settings.ForwardList) {
    if (IsBareFileMask(forward.FileSpec)) continue;
    run.dos.ConsoleLine("THE FORWARD FILE MASK \"" + Printable(forward.FileSpec) +
                        "\" MAY NOT NAME A DIRECTORY");
  }
}

bool SameDate(const RunStamp& stamp, const RunDate& date) {
  return stamp.Year == date.Year && stamp.Month == date.Month && stamp.Day == date.Day;
}

}  // namespace

void RunFileRobot(RunContext& run) {
  RefusePathSpecs(run);
  // Moved files are forwarded by name; their stamp, a step before now, stays
  // below the cut-off this run leaves, so the next run does not queue them again.
  ForwardRun state;
  LoadPendingChanges(run, &state.Queue);  // what a busy node kept from the last run
  if (!run.settings.INBOUND.empty()) {
    MoveInboundFiles(run, StepsAt(run.dos.ReadClock()).MovedStamp, &state.Moved);
  }
  // The notices and the outbound changes they announce are one unit: after
  // a crash the next run finds both or neither, and forwards the files again.
  run.dos.BeginUnit("forwarding");
  run.dos.ClearRefusedWrite();
  try {
    ForwardNewFiles(run, &state);
    // Requests and sends go out once a day: on the first robot run of it.
    if (!SameDate(DayOfRunStamp(run.run_state.LastRunStamp), run.run_date)) {
      RequestFiles(run, &state.Queue);
      SendTimedFiles(run, &state.Queue);
    }
    ApplyOutboundChanges(run, state.Queue);
  } catch (const FatalStop&) {
    run.dos.AbandonUnit();  // nothing was queued: no notice goes out either
    throw;
  }
  // The cut-off goes with the queued files, and the day's requests with it:
  // a run stopped after them must not queue and announce them again.
  RunState done = run.run_state;
  done.LastRunStamp = done.NextCutoff;
  StoreRunState(run, done);
  DropIoError(run, "a run state the unit could not take is named below, as refused");
  // A flow file or notice that could not be written keeps the whole unit
  // back (a file queued without its notice, or announced and not queued,
  // would stay so), and so does a commit that fails: the run state written
  // at the end keeps the last cut-off, and the next run forwards, announces
  // and requests it all again.
  if (!CommitWholeUnit(run, "THE FORWARDING IS LEFT FOR THE NEXT RUN")) {
    run.run_state.NextCutoff = run.run_state.LastRunStamp;
    run.run_state.HasNextCutoff = true;
  }
}

}  // namespace quorvane
