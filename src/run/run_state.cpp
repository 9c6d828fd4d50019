#include "run/run_state.h"

#include <algorithm>

#include "run/run_context.h"
#include "util/coding.h"

namespace quorvane {

namespace {

constexpr size_t kStampLengthOffset = 0;
constexpr size_t kStampTextOffset = 1;
constexpr size_t kStampTextWidth = 15;
constexpr size_t kRunStampOffset = 16;  // six 16-bit words: Y, M, D, h, m, s

}  // namespace

RunState DecodeRunState(const std::array<uint8_t, kRunStateSize>& bytes) {
  RunState state;
  size_t length = std::min<size_t>(bytes[kStampLengthOffset], kStampTextWidth);
  state.LastLogStamp.assign(reinterpret_cast<const char*>(bytes.data() + kStampTextOffset), length);
  RunStamp& s = state.LastRunStamp;
  uint16_t* fields[] = {&s.Year, &s.Month, &s.Day, &s.Hour, &s.Minute, &s.Second};
  for (size_t i = 0; i < 6; ++i) *fields[i] = DecodeU16(bytes.data() + kRunStampOffset + 2 * i);
  return state;
}

std::array<uint8_t, kRunStateSize> EncodeRunState(const RunState& state) {
  std::array<uint8_t, kRunStateSize> bytes{};
  size_t length = std::min(state.LastLogStamp.size(), kStampTextWidth);
  bytes[kStampLengthOffset] = static_cast<uint8_t>(length);
  std::copy_n(state.LastLogStamp.begin(), length, bytes.begin() + kStampTextOffset);
  const RunStamp& s = state.LastRunStamp;
  const uint16_t fields[] = {s.Year, s.Month, s.Day, s.Hour, s.Minute, s.Second};
  for (size_t i = 0; i < 6; ++i) EncodeU16(bytes.data() + kRunStampOffset + 2 * i, fields[i]);
  return bytes;
}

void ReadRunState(RunContext& run) {
  run.run_state = RunState{};
  RecordFile file;
  run.dos.OpenRecords(file, kRunStateFile, kRunStateSize, OpenMode::kRead);
  std::array<uint8_t, kRunStateSize> bytes{};
  // A file shorter than one record is no run state: keep the defaults.
  bool read = file.is_open() && run.dos.ReadRecord(file, bytes);
  if (file.is_open()) run.dos.Close(file);
  if (TakeIoError(run) == kNoError && read) run.run_state = DecodeRunState(bytes);
}

void WriteRunState(RunContext& run) {
  if (run.run_state.HasNextCutoff) {
    run.run_state.LastRunStamp = run.run_state.NextCutoff;
  } else {
    ClockReading now = run.dos.ReadClock();
    run.run_state.LastRunStamp = {now.year, now.month, now.day, now.hour, now.minute, now.second};
  }
  StoreRunState(run, run.run_state);
  // Not stored, it sends the next run back to the log's and the robot's last
  // stored stamps: a failure is named, and goes no further.
  if (int16_t code = TakeIoError(run); code != kNoError) {
    std::string line = std::string("COULD NOT WRITE ") + std::string(kRunStateFile) + " (ERROR " +
                       std::to_string(code) + ")";
    run.dos.ConsoleLine(line);
    ReportLine(run, line);
  }
}

void StoreRunState(RunContext& run, const RunState& state) {
  RecordFile file;
  run.dos.OpenRecords(file, kRunStateFile, kRunStateSize, OpenMode::kReplace);
  if (!file.is_open()) return;  // the open's code says why
  run.dos.WriteRecord(file, EncodeRunState(state));
  run.dos.Close(file);
}

}  // namespace quorvane
