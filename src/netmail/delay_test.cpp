#include "netmail/delay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/memory_platform.h"
#include "platform/testing/real_time_ticks.h"

namespace quorvane {
namespace {

using testing_platform::RealTimeTicks;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ticks scripted by the number of reads: the value is reads / reads_per_tick,
// or frozen once freeze_after reads have been made.
class ScriptedTicks : public MemoryPlatform {
 public:
  ScriptedTicks(uint32_t reads_per_tick, uint32_t freeze_after = UINT32_MAX)
      : reads_per_tick_(reads_per_tick), freeze_after_(freeze_after) {}
  uint16_t TimerTicks() override {
    const uint32_t reads = reads_ < freeze_after_ ? reads_ : freeze_after_;
    ++reads_;
    return static_cast<uint16_t>(reads / reads_per_tick_);
  }

 private:
  uint32_t reads_per_tick_;
  uint32_t freeze_after_;
  uint32_t reads_ = 0;
};

TEST(DelayTest, CountsRunsBetweenTwoTicks) {
  struct Case { uint32_t reads_per_tick; int16_t want; };
  // One tick spans reads_per_tick reads; the first read of a tick only sees
  // it change, every later one is followed by a run.
  const Case cases[] = {{101, 100}, {2, 1}, {1, 1},  // no run at all still gives 1
                        {32768, 32767}, {40000, 32767}};
  for (const Case& c : cases) {
    ScriptedTicks platform(c.reads_per_tick);
    Dos dos(platform);
    EXPECT_EQ(CalibrateDelay(dos).DelayCount, c.want) << "reads per tick " << c.reads_per_tick;
  }
}

// Ticks of the given lengths, in reads, one after another; the last lasts.
class UnevenTicks : public MemoryPlatform {
 public:
  explicit UnevenTicks(std::vector<uint32_t> lengths) : lengths_(std::move(lengths)) {}
  uint16_t TimerTicks() override {
    while (tick_ + 1 < lengths_.size() && reads_in_tick_ == lengths_[tick_]) {
      ++tick_;
      reads_in_tick_ = 0;
    }
    ++reads_in_tick_;
    return static_cast<uint16_t>(tick_);
  }

 private:
  std::vector<uint32_t> lengths_;
  size_t tick_ = 0;
  uint32_t reads_in_tick_ = 0;
};

TEST(DelayTest, KeepsTheLongerOfTwoTicksInARow) {
  // A cut tick (the scheduler took the processor) must not lower the count;
  // the tick after the two counted ones is never looked at.
  struct Case { std::vector<uint32_t> lengths; int16_t want; };
  const Case cases[] = {{{5, 31, 80, 500, 1}, 79}, {{5, 80, 31, 500, 1}, 79}};
  for (const Case& c : cases) {
    UnevenTicks platform(c.lengths);
    Dos dos(platform);
    EXPECT_EQ(CalibrateDelay(dos).DelayCount, c.want) << c.lengths[1] << ", " << c.lengths[2];
  }
}

TEST(DelayTest, FrozenClockFallsBack) {
  struct Case { const char* what; uint32_t reads_per_tick, freeze_after; };
  const Case cases[] = {{"never ticks", 10, 0}, {"ticks once, then stops", 10, 15}};
  for (const Case& c : cases) {
    ScriptedTicks platform(c.reads_per_tick, c.freeze_after);
    Dos dos(platform);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(CalibrateDelay(dos).DelayCount, kFallbackDelayCount) << c.what;
    EXPECT_LT(SecondsSince(start), 2.0) << c.what;
  }
}

TEST(DelayTest, NoCountWaitsNothing) {
  const DelayCalibration slowest{32767};
  for (int32_t count : {0, -1, -1000}) {
    const Clock::time_point start = Clock::now();
    DelayMs(slowest, count);
    // A single millisecond at this count would be 1000 runs of 32767 steps,
    // some 30 ms or more; the bound leaves room for a busy machine's scheduler.
    EXPECT_LT(SecondsSince(start), 0.02) << "count " << count;
  }
}

TEST(DelayTest, CalibratedSecondOnHostPace) {
  RealTimeTicks platform;
  Dos dos(platform);
  const Clock::time_point calibration_start = Clock::now();
  const DelayCalibration delay = CalibrateDelay(dos);
  EXPECT_LT(SecondsSince(calibration_start), 0.1);
  EXPECT_GE(delay.DelayCount, 1);

  const Clock::time_point start = Clock::now();
  DelayMs(delay, 1000);
  const double seconds = SecondsSince(start);
  EXPECT_GT(seconds, 0.3) << "DelayCount " << delay.DelayCount;
  EXPECT_LT(seconds, 5.0) << "DelayCount " << delay.DelayCount;
}

}  // namespace
}  // namespace quorvane
