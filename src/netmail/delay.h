// The calibrated millisecond wait: a busy loop timed against the platform's
// tick counter once at start-up, then run until the counter shows the wait.
#ifndef QUORVANE_NETMAIL_DELAY_H_
#define QUORVANE_NETMAIL_DELAY_H_

#include <cstdint>

#include "run/delay_calibration.h"

namespace quorvane {

class Dos;

// Counts how many 55-step runs of the busy loop fit into one timer tick.
DelayCalibration CalibrateDelay(Dos& dos);

// Waits count milliseconds of the platform's tick counter, in runs of the
// calibrated loop; nothing for 0 or less.
void DelayMs(Dos& dos, const DelayCalibration& delay, int32_t count);

}  // namespace quorvane

#endif  // QUORVANE_NETMAIL_DELAY_H_
