// The netmail unit's start-up: on one date only, shows the unit's own banner
// and waits a calibrated second.
#ifndef QUORVANE_NETMAIL_STARTUP_H_
#define QUORVANE_NETMAIL_STARTUP_H_

#include "netmail/delay.h"

namespace quorvane {

struct RunContext;

// On the banner's day CalibrateDelay; then DatedBanner with the calibration.
void HarbecStartup(RunContext& run);

// Clears PendingIoError; on 4 April 1988 prints the banner and waits a second.
void DatedBanner(RunContext& run, const DelayCalibration& delay);

}  // namespace quorvane

#endif  // QUORVANE_NETMAIL_STARTUP_H_
