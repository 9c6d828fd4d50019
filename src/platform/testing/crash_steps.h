// Crash-at-every-step checking for units of work, on the in-memory drive.
// A job is run once cleanly to learn the drive before and after it and how
// many changing operations it makes; then, for every k, on a fresh drive it
// is stopped at its k-th changing operation, once as a kill (the drive keeps
// what was written, the process state is gone) and once as a power cut (it
// keeps only what was synced), a new run starts on what survived and puts
// back or finishes the unit, and every file must then equal one of the clean
// states. Tests only.
#ifndef QUORVANE_PLATFORM_TESTING_CRASH_STEPS_H_
#define QUORVANE_PLATFORM_TESTING_CRASH_STEPS_H_

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"

namespace quorvane::testing_platform {

using DriveState = std::map<std::string, std::string>;  // canonical path -> contents

// An empty journal, as a run leaves it between units, holds nothing of the
// files' state.
inline DriveState StateOf(const MemoryPlatform& memory) {
  DriveState state;
  for (const std::string& path : memory.Files()) {
    std::string bytes = memory.Contents(path);
    if (bytes.empty() && path.ends_with("QUORVANE.JNL")) continue;
    state[path] = std::move(bytes);
  }
  return state;
}

// What differs between two states, for a failure message.
inline std::string Difference(const DriveState& got, const DriveState& want) {
  std::string out;
  for (const auto& [path, bytes] : got) {
    auto it = want.find(path);
    if (it == want.end())
      out += " extra " + path + ";";
    else if (it->second != bytes)
      out += " changed " + path + ";";
  }
  for (const auto& [path, bytes] : want) {
    if (got.count(path) == 0) out += " missing " + path + ";";
  }
  return out;
}

struct CrashSteps {
  std::function<void(MemoryPlatform&)> make_drive;  // the fixture
  std::function<void(Platform&)> job;               // runs the units on this platform
  // The states a crash may leave once recovered; the clean before and after
  // are always among them.
  std::vector<DriveState> extra_states;
  // Files a killed process leaves by design (busy flags): not compared.
  std::string ignored_extension;
};

inline DriveState StateWithout(const MemoryPlatform& memory, const std::string& extension) {
  DriveState state = StateOf(memory);
  if (extension.empty()) return state;
  std::erase_if(state, [&](const auto& file) { return file.first.ends_with(extension); });
  return state;
}

// The number of changing operations of the clean run; fails the test when a
// crash leaves a state that is not one of the allowed.
// Each step is stopped twice: as a killed process (the drive keeps what was
// written) and as a power cut (it keeps only what was synced).
inline int CheckEveryStep(const CrashSteps& steps, bool torn = false) {
  MemoryPlatform clean;
  steps.make_drive(clean);
  clean.SettleSetUp();
  DriveState before = StateOf(clean);
  FaultPlatform counting(clean);
  steps.job(counting);
  DriveState after = StateOf(clean);
  EXPECT_NE(before, after) << "the job changed nothing: the test shows nothing";
  const int total = counting.changing_operations();
  std::vector<DriveState> allowed = steps.extra_states;
  allowed.push_back(before);
  allowed.push_back(after);
  for (int k = 1; k <= total; ++k) {
    for (bool power_cut : {false, true}) {
      MemoryPlatform memory;
      steps.make_drive(memory);
      memory.SettleSetUp();
      FaultPlatform faults(memory);
      faults.CrashAt(k, torn);
      bool crashed = false;
      try {
        steps.job(faults);
      } catch (const SimulatedCrash&) {
        crashed = true;
      }
      EXPECT_TRUE(crashed) << "no crash at step " << k;
      if (power_cut)
        memory.PowerCut();
      else
        memory.DropHandles();
      Dos next_run(memory);
      Recovery recovery = next_run.RecoverUnit();
      const char* how = power_cut ? " (power cut)" : " (killed)";
      EXPECT_NE(recovery.result, RecoveryResult::kFailed)
          << "step " << k << how << ": " << recovery.failed_path;
      DriveState state = StateWithout(memory, steps.ignored_extension);
      bool known = false;
      for (const DriveState& candidate : allowed) known = known || state == candidate;
      EXPECT_TRUE(known) << "crash at step " << k << " of " << total << how
                         << " left a state of its own; against the clean result:"
                         << Difference(state, after)
                         << " against the start:" << Difference(state, before);
    }
  }
  return total;
}

}  // namespace quorvane::testing_platform

#endif  // QUORVANE_PLATFORM_TESTING_CRASH_STEPS_H_
