// Quorvane: batch maintenance for a single-line DOS BBS in FidoNet.
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/host_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto platform = quorvane::HostPlatformFromEnvironment();
  return quorvane::RunQuorvane(*platform, args);
}
