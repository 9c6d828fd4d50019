#include "netmail/delay.h"

#include "platform/dos.h"

namespace quorvane {

namespace {

// Steps of one busy-loop run while calibrating.
constexpr int16_t kCalibrationSteps = 55;

// The host's tick comes every 55 microseconds, a thousandth of the BIOS tick
// that DOS counts, so a calibrated run lasts about a microsecond instead of a
// millisecond, and a millisecond takes this many runs.
constexpr int32_t kRunsPerMs = 1000;

// Bounds on the calibration waits, so a tick counter that never moves (a
// frozen test clock) cannot hang the start-up.
constexpr int32_t kMaxTickPolls = 1000000;
constexpr int32_t kMaxCalibrationRuns = 100000;
constexpr int kCalibrationRounds = 2;

void BusyRun(int16_t steps) {
  // volatile keeps the compiler from dropping the loop.
  volatile int16_t counter = steps;
  while (counter > 0) counter = static_cast<int16_t>(counter - 1);
}

}  // namespace

DelayCalibration CalibrateDelay(Dos& dos) {
  DelayCalibration calibration;
  // A tick this short is easily cut by the host's scheduler, which only ever
  // lowers a count: measure two ticks and keep the larger.
  int32_t best = 0;
  const uint16_t start = dos.TimerTicks();
  int32_t polls = 0;
  uint16_t tick = start;
  while (tick == start) {
    if (++polls > kMaxTickPolls) return calibration;
    tick = dos.TimerTicks();
  }
  // The ticks are counted back to back: the edge that ends one starts the next.
  for (int round = 0; round < kCalibrationRounds; ++round) {
    int32_t runs = 0;
    uint16_t now;
    while ((now = dos.TimerTicks()) == tick) {
      BusyRun(kCalibrationSteps);
      if (++runs > kMaxCalibrationRuns) return calibration;
    }
    tick = now;
    if (runs > best) best = runs;
  }
  if (best < 1) best = 1;
  if (best > INT16_MAX) best = INT16_MAX;
  calibration.DelayCount = static_cast<int16_t>(best);
  return calibration;
}

void DelayMs(const DelayCalibration& delay, int32_t count) {
  if (count <= 0) return;
  const int64_t runs = int64_t{count} * kRunsPerMs;
  for (int64_t i = 0; i < runs; ++i) BusyRun(delay.DelayCount);
}

}  // namespace quorvane
