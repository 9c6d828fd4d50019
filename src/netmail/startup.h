// The netmail unit's start-up: calibrates the millisecond wait and, on one
// date only, shows the unit's own banner.
#ifndef QUORVANE_NETMAIL_STARTUP_H_
#define QUORVANE_NETMAIL_STARTUP_H_

#include "netmail/delay.h"

namespace quorvane {

struct RunContext;

// CalibrateDelay, then DatedBanner with that calibration.
void HarbecStartup(RunContext& run);

// Clears PendingIoError; on 4 April 1988 prints the banner and waits a second.
void DatedBanner(RunContext& run, const DelayCalibration& delay);

}  // namespace quorvane

#endif  // QUORVANE_NETMAIL_STARTUP_H_
