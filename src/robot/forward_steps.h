// The 2-second steps of DOS file stamps and the robot's run stamp. A file
// stamp says only in which 2-second step a file was written, so each step is
// given to exactly one robot run: a run forwards the steps that ended before
// its scan began and leaves the steps the scan ran in to the next run, whose
// cut-off (the stamp this run leaves, the last second before them) lets them in.
#ifndef QUORVANE_ROBOT_FORWARD_STEPS_H_
#define QUORVANE_ROBOT_FORWARD_STEPS_H_

#include <cstdint>

#include "platform/platform.h"
#include "run/run_state.h"

namespace quorvane {

struct ForwardSteps {
  uint32_t ScanStep = 0;    // packed DOS time of the step the clock is in
  uint32_t MovedStamp = 0;  // packed DOS time of the step before it
  RunStamp NextCutoff;      // the last second before ScanStep
};

ForwardSteps StepsAt(const ClockReading& now);

// The day a run stamp stands for: that of the second after it, since a
// stamp left by a run whose scan began at midnight is the previous day's
// last second.
RunStamp DayOfRunStamp(const RunStamp& stamp);

}  // namespace quorvane

#endif  // QUORVANE_ROBOT_FORWARD_STEPS_H_
