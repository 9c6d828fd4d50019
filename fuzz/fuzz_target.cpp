// One libFuzzer target; which one is chosen when it is built.
#include <cstddef>
#include <cstdint>

#include "fuzz_bbs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const quorvane::fuzz::Target& target = quorvane::fuzz::TargetNamed(QUORVANE_FUZZ_TARGET);
  quorvane::fuzz::RunTarget(target, {data, size});
  return 0;
}
