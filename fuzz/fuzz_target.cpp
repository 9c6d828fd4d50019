// One libFuzzer target; which one is chosen when it is built.
#include <cstddef>
#include <cstdint>

#include "fuzz_bbs.h"

// A run allocates thousands of times. Recording each allocation's call stack
// took a fifth to a third of the time: only a report's "allocated by" and
// "freed by" stacks are left out, which tools/fuzz.sh gets back by running a
// finding again with ASAN_OPTIONS=malloc_context_size=30 (the environment wins
// over these). Freed memory stays poisoned for the next 16 MB freed, some
// eight times what a whole run allocates; the default 256 MB made every
// allocation a cache miss and cost a tenth to a third of the speed.
extern "C" const char* __asan_default_options() {
  return "malloc_context_size=0:quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const quorvane::fuzz::Target& target = quorvane::fuzz::TargetNamed(QUORVANE_FUZZ_TARGET);
  quorvane::fuzz::RunTarget(target, {data, size});
  return 0;
}
