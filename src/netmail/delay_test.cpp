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

TEST(DelayTest, CountsRunsPerTick) {
  struct Case {
    uint32_t reads_per_tick;
    int16_t want;
  };
  // One tick spans reads_per_tick reads, and the counter is read after
  // every 16 runs, so a tick holds 16 runs per read.
  const Case cases[] = {{1, 16},
                        {101, 1616},
                        {2047, 32752},
                        {2048, 32767},
                        {4000, 32767},                 // more than a count can hold
                        {5000, kFallbackDelayCount}};  // so slow it is taken as stopped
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

TEST(DelayTest, KeepsTheLongerOfTwoRoundsInARow) {
  // A round is four ticks; one cut short (the scheduler took the processor)
  // must not lower the count. The tick before the rounds only starts them,
  // the one after them is never looked at. Runs per tick: 16 per read, so a
  // round of 80 reads gives 320.
  struct Case {
    std::vector<uint32_t> lengths;
    int16_t want;
  };
  const Case cases[] = {{{5, 20, 20, 5, 20, 20, 20, 20, 20, 1}, 320},
                        {{5, 20, 20, 20, 20, 20, 5, 20, 20, 1}, 320},
                        {{5, 10, 10, 10, 10, 10, 10, 10, 11, 1}, 164}};
  for (const Case& c : cases) {
    UnevenTicks platform(c.lengths);
    Dos dos(platform);
    EXPECT_EQ(CalibrateDelay(dos).DelayCount, c.want) << testing::PrintToString(c.lengths);
  }
}

TEST(DelayTest, FrozenClockFallsBack) {
  struct Case {
    const char* what;
    uint32_t reads_per_tick, freeze_after;
  };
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
    RealTimeTicks platform;
    Dos dos(platform);
    const Clock::time_point start = Clock::now();
    DelayMs(dos, slowest, count);
    // A single run at this count is some 30 microseconds or more; the bound
    // leaves room for a busy machine's scheduler.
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
  DelayMs(dos, delay, 1000);
  const double seconds = SecondsSince(start);
  // Never short; long only by what the scheduler takes at the end.
  EXPECT_GT(seconds, 0.999) << "DelayCount " << delay.DelayCount;
  EXPECT_LT(seconds, 1.1) << "DelayCount " << delay.DelayCount;
}

TEST(DelayTest, TheCounterEndsTheWaitWhateverTheLoopsPace) {
  // A count far too small or far too large for this machine, as a load that
  // changed after the calibration gives: the wait still lasts its time.
  for (int16_t count : {int16_t{1}, int16_t{32767}}) {
    RealTimeTicks platform;
    Dos dos(platform);
    const Clock::time_point start = Clock::now();
    DelayMs(dos, DelayCalibration{count}, 200);
    const double seconds = SecondsSince(start);
    EXPECT_GT(seconds, 0.199) << "DelayCount " << count;
    EXPECT_LT(seconds, 0.3) << "DelayCount " << count;
  }
}

TEST(DelayTest, ACounterThatStopsCannotHoldTheWait) {
  ScriptedTicks platform(10, 3);
  Dos dos(platform);
  const Clock::time_point start = Clock::now();
  DelayMs(dos, DelayCalibration{1}, 100);
  EXPECT_LT(SecondsSince(start), 2.0);
}

}  // namespace
}  // namespace quorvane
