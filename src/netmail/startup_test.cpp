/*
 * Checks that the netmail banner appears on 4 April 1988 and on no other date tried, and that its
 * wait has the right length. The date comes from the platform's set clock, while the wait is
 * measured with the host's steady clock, so the first test really takes about a second.
 * PendingIoError starts nonzero in the HarbecStartup tests to show that it is cleared whether or
 * not the banner is shown.
 */
#include "netmail/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/memory_platform.h"
#include "platform/testing/real_time_ticks.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

using testing_platform::RealTimeTicks;

using Clock = std::chrono::steady_clock;

// Blank lines are kept, but the last line feed starts no further line, so the banner's five
// ConsoleLine calls give five entries.
std::vector<std::string> Lines(const std::string& console) {
  std::vector<std::string> lines;
  std::istringstream in(console);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(StartupTest, BannerOnlyOnFourthOfApril1988) {
  RealTimeTicks platform;
  platform.SetClock({1988, 4, 4, 1, 23, 59, 30, 0});
  Dos dos(platform);
  RunContext run(dos);
  run.PendingIoError = 5;

  const Clock::time_point start = Clock::now();
  HarbecStartup(run);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  // The fourth line comes from UnscrambledLine, one character for each of the 41 bytes in its
  // table; table and text must change together.
  EXPECT_EQ(platform.console(),
            "\nHarbec Version 1.02 For OPUS V1.0x (CTL-Version 14)\n\n"
            "Netmail unit for Quorvane, OPUS interface\n\n");
  const std::vector<std::string> lines = Lines(platform.console());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3].size(), 41u);
  EXPECT_EQ(run.PendingIoError, kNoError);
  // The banner stays on screen for a second of the real clock.
  EXPECT_GT(seconds, 0.999);
  // The measured time includes the calibration, which has to fit into the tenth of a second left
  // over.
  EXPECT_LT(seconds, 1.1);
}

TEST(StartupTest, NothingOnOtherDates) {
  // Apart from 4 December 1989, these dates miss the banner's day in just one of year, month and
  // day, so dropping one of the three comparisons would show.
  const ClockReading dates[] = {
      {1988, 4, 3, 0, 0, 0, 0, 0},  {1988, 4, 5, 2, 0, 0, 0, 0},  {1988, 5, 4, 3, 9, 5, 7, 0},
      {1989, 4, 4, 2, 9, 5, 7, 0},  {1987, 4, 4, 6, 12, 0, 0, 0}, {1989, 12, 4, 1, 12, 0, 0, 0},
      {2026, 4, 4, 6, 12, 0, 0, 0}, {1988, 3, 4, 5, 12, 0, 0, 0},
  };
  for (const ClockReading& date : dates) {
    RealTimeTicks platform;
    platform.SetClock(date);
    Dos dos(platform);
    RunContext run(dos);
    run.PendingIoError = 2;

    const Clock::time_point start = Clock::now();
    HarbecStartup(run);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    const std::string when = std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
                             std::to_string(date.day);
    EXPECT_EQ(platform.console(), "") << when;
    EXPECT_EQ(run.PendingIoError, kNoError) << when;
    EXPECT_LT(seconds, 0.2) << when;  // no wait
    // HarbecStartup assigns run.delay only after the date test, so the fallback count must still
    // be there.
    EXPECT_EQ(run.delay.DelayCount, kFallbackDelayCount) << when;  // and no calibration
  }
}

TEST(StartupTest, BannerUsesTheGivenCalibration) {
  MemoryPlatform platform;
  platform.SetClock({1988, 4, 4, 1, 9, 0, 0, 0});
  Dos dos(platform);
  RunContext run(dos);
  // The in-memory counter moves every few reads and the loop is the
  // shortest: the second of waiting costs next to nothing here.
  const Clock::time_point start = Clock::now();
  // DatedBanner does not calibrate; it hands the given count straight on to the wait.
  DatedBanner(run, DelayCalibration{1});
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.3);
  EXPECT_EQ(Lines(platform.console()).size(), 5u);
}

}  // namespace
}  // namespace quorvane
