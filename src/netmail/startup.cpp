#include "netmail/startup.h"

#include <array>
#include <cstdint>
#include <string>

#include "netmail/stamps.h"
#include "run/run_context.h"

namespace quorvane {

namespace {

// The banner's last line, kept out of plain sight in the program: each byte
// is the character's code plus its position, counted from 1.
constexpr std::array<uint8_t, 41> kScrambledLine = {
    0x4F, 0x67, 0x77, 0x71, 0x66, 0x6F, 0x73, 0x28, 0x7E, 0x78, 0x74, 0x80, 0x2D, 0x74,
    0x7E, 0x82, 0x31, 0x63, 0x88, 0x83, 0x87, 0x8C, 0x78, 0x86, 0x7E, 0x46, 0x3B, 0x6B,
    0x6D, 0x73, 0x72, 0x40, 0x8A, 0x90, 0x97, 0x89, 0x97, 0x8C, 0x88, 0x8B, 0x8E,
};

std::string UnscrambledLine() {
  std::string line;
  for (size_t i = 0; i < kScrambledLine.size(); ++i) {
    line += static_cast<char>(kScrambledLine[i] - (i + 1));
  }
  return line;
}

bool IsBannerDay(const DateTimeStamp& today) {
  return today.Year == 1988 && today.Month == 4 && today.Day == 4;
}

void ShowBanner(RunContext& run, const DelayCalibration& delay) {
  run.dos.ConsoleLine("");
  run.dos.ConsoleLine(std::string("Harbec Version ") + "1.02" + " For OPUS V1.0x (CTL-Version " +
                      std::to_string(14) + ")");
  run.dos.ConsoleLine("");
  run.dos.ConsoleLine(UnscrambledLine());
  run.dos.ConsoleLine("");
  DelayMs(run.dos, delay, 1000);
}

}  // namespace

void HarbecStartup(RunContext& run) {
  // Only the banner waits, so only its day calibrates the wait: counting the
  // timer's ticks took half a millisecond, a seventh of every run's start.
  run.PendingIoError = kNoError;  // the banner opens the run: nothing before it is pending
  if (!IsBannerDay(ReadClock(run.dos))) return;
  run.delay = CalibrateDelay(run.dos);
  ShowBanner(run, run.delay);
}

void DatedBanner(RunContext& run, const DelayCalibration& delay) {
  run.PendingIoError = kNoError;
  if (IsBannerDay(ReadClock(run.dos))) ShowBanner(run, delay);
}

}  // namespace quorvane
