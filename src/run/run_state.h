// QUORVANE.DAT: how far the system log was analysed and when the robot last
// ran. One record of 28 bytes:
//   0  1  length of LastLogStamp (0-15)
//   1  15 its characters, zero-filled behind the length
//   16 2  LastRunStamp Year, then Month 18, Day 20, Hour 22, Minute 24, Second 26
#ifndef QUORVANE_RUN_RUN_STATE_H_
#define QUORVANE_RUN_RUN_STATE_H_

#include <array>
#include <cstdint>
#include <string>

namespace quorvane {

struct RunContext;

inline constexpr size_t kRunStateSize = 28;
inline constexpr char kRunStateFile[] = "QUORVANE.DAT";
inline constexpr char kDefaultLogStamp[] = "01-JAN-80 00:00";

struct RunStamp {
  uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  bool operator==(const RunStamp&) const = default;
};

struct RunState {
  std::string LastLogStamp = kDefaultLogStamp;  // DD-MMM-YY HH:MM, at most 15
  RunStamp LastRunStamp;
  // Not stored: set by a robot run, the stamp to write in place of the clock
  // (the cut-off of the next run's forwarding scan).
  bool HasNextCutoff = false;
  RunStamp NextCutoff;
};

RunState DecodeRunState(const std::array<uint8_t, kRunStateSize>& bytes);
std::array<uint8_t, kRunStateSize> EncodeRunState(const RunState& state);

// A missing file, or one shorter than a record, leaves the defaults.
void ReadRunState(RunContext& run);
// Stamps the robot's cut-off, or else the current clock time, and replaces the
// file; the outcome is not tested.
void WriteRunState(RunContext& run);
// Replaces the file with state as it stands. A unit whose work the next run
// must not do again (greetings, forwarding) stores it with its changes.
void StoreRunState(RunContext& run, const RunState& state);

}  // namespace quorvane

#endif  // QUORVANE_RUN_RUN_STATE_H_
