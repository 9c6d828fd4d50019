#include "netmail/delay.h"

#include "platform/dos.h"

namespace quorvane {

namespace {

// Steps of one busy-loop run while calibrating.
constexpr int16_t kCalibrationSteps = 55;

// The host's tick comes every 55 microseconds, a thousandth of the BIOS tick
// that DOS counts, so a calibrated run lasts about a microsecond instead of a
// millisecond.
constexpr int32_t kHostTickMicroseconds = 55;

// A wait whose counter has not moved for this many runs, a thousand ticks at
// the calibrated pace and dozens at the fastest, takes the counter as stopped.
constexpr int32_t kMaxStillRuns = 55000;

// Runs between two reads of the tick counter. DOS reads its counter with one
// memory access; the host's is a clock call that costs about a fifth of a
// run, and read after every run it made each counted run look that much
// longer and the wait about a third short.
constexpr int32_t kRunsPerRead = 16;

// Ticks counted per round: a round ends at the first read after its last
// tick, up to kRunsPerRead runs late, and over four ticks that is some 1 %.
constexpr int32_t kTicksPerRound = 4;

// Bounds on the calibration waits, so a tick counter that never moves (a
// frozen test clock) cannot hang the start-up. A round of more runs could only
// give a count above the largest, so it is taken as a frozen counter.
constexpr int32_t kMaxTickPolls = 1000000;
constexpr int32_t kMaxRoundRuns = 1 << 18;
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
  // lowers a count: measure two rounds and keep the larger.
  int32_t best = 0;
  const uint16_t start = dos.TimerTicks();
  int32_t polls = 0;
  uint16_t tick = start;
  while (tick == start) {
    if (++polls > kMaxTickPolls) return calibration;
    tick = dos.TimerTicks();
  }
  // The rounds are counted back to back: the read that ends one starts the next.
  for (int round = 0; round < kCalibrationRounds; ++round) {
    int32_t runs = 0;
    uint16_t ticks = 0;
    while (ticks < kTicksPerRound) {
      for (int32_t i = 0; i < kRunsPerRead; ++i) BusyRun(kCalibrationSteps);
      runs += kRunsPerRead;
      if (runs > kMaxRoundRuns) return calibration;
      ticks = static_cast<uint16_t>(dos.TimerTicks() - tick);
    }
    tick = static_cast<uint16_t>(tick + ticks);
    const int32_t per_tick = runs / ticks;
    if (per_tick > best) best = per_tick;
  }
  if (best < 1) best = 1;
  if (best > INT16_MAX) best = INT16_MAX;
  calibration.DelayCount = static_cast<int16_t>(best);
  return calibration;
}

void DelayMs(Dos& dos, const DelayCalibration& delay, int32_t count) {
  if (count <= 0) return;
  // The calibrated runs pace the wait and the tick counter ends it: on a
  // shared host the loop's speed follows the load from one moment to the
  // next, so a count taken once can be a third off when it is used.
  const int64_t ticks_wanted =
      (int64_t{count} * 1000 + kHostTickMicroseconds - 1) / kHostTickMicroseconds;
  uint16_t last = dos.TimerTicks();
  int64_t elapsed = 0;
  int32_t still_runs = 0;  // runs since the counter last moved
  while (elapsed < ticks_wanted && still_runs < kMaxStillRuns) {
    BusyRun(delay.DelayCount);
    // Summed tick by tick, so the 16-bit counter may wrap during a long wait.
    const uint16_t now = dos.TimerTicks();
    elapsed += static_cast<uint16_t>(now - last);
    still_runs = now == last ? still_runs + 1 : 0;
    last = now;
  }
}

}  // namespace quorvane
