// An in-memory drive whose timer ticks at the host platform's pace, one tick
// per 55 microseconds of real time, for tests of the calibrated delay.
#ifndef QUORVANE_PLATFORM_TESTING_REAL_TIME_TICKS_H_
#define QUORVANE_PLATFORM_TESTING_REAL_TIME_TICKS_H_

#include <chrono>
#include <cstdint>

#include "platform/memory_platform.h"

namespace quorvane::testing_platform {

class RealTimeTicks : public MemoryPlatform {
 public:
  uint16_t TimerTicks() override {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start_);
    return static_cast<uint16_t>(elapsed.count() / 55);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace quorvane::testing_platform

#endif  // QUORVANE_PLATFORM_TESTING_REAL_TIME_TICKS_H_
