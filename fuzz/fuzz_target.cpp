// One libFuzzer target; which one is chosen when it is built.
#include <cstddef>
#include <cstdint>

#include "fuzz_bbs.h"

// A run allocates thousands of times, and recording each allocation's call
// stack took a fifth to a third of the time. What is checked stays the same;
// only a report's "allocated by" and "freed by" stacks are left out, which
// tools/fuzz.sh gets back by running a finding again with
// ASAN_OPTIONS=malloc_context_size=30 (the environment wins over this).
extern "C" const char* __asan_default_options() { return "malloc_context_size=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const quorvane::fuzz::Target& target = quorvane::fuzz::TargetNamed(QUORVANE_FUZZ_TARGET);
  quorvane::fuzz::RunTarget(target, {data, size});
  return 0;
}
