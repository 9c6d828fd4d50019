// The calibration of the millisecond wait, kept in the run context: how many
// steps of the busy loop make one run of it. Measured by the netmail unit's
// start-up (netmail/delay.h), which also runs the wait.
#ifndef QUORVANE_RUN_DELAY_CALIBRATION_H_
#define QUORVANE_RUN_DELAY_CALIBRATION_H_

#include <cstdint>

namespace quorvane {

// Used when the tick counter does not move during calibration.
inline constexpr int16_t kFallbackDelayCount = 500;

struct DelayCalibration {
  int16_t DelayCount = kFallbackDelayCount;  // steps of one busy-loop run, 1..32767
};

}  // namespace quorvane

#endif  // QUORVANE_RUN_DELAY_CALIBRATION_H_
