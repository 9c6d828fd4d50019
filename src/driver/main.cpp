// Quorvane: batch maintenance for a single-line DOS BBS in FidoNet.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"
#include "driver/what_if.h"
#include "platform/host_platform.h"
#include "platform/overlay_platform.h"

// Turns the process arguments into one run and gives back its exit code. A help or version request
// is answered with its text and ends there. Otherwise the jobs work on the host platform itself
// or, with --what-if, on an overlay over it, whose collected changes are listed on the host's
// console afterwards.
int main(int argc, char** argv) {
  quorvane::CommandLine line =
      quorvane::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // Answered before anything of the host is looked at.
  if (line.action != quorvane::CommandLine::Action::kRun) {
    const std::string text = line.action == quorvane::CommandLine::Action::kHelp
                                 ? quorvane::UsageText()
                                 : quorvane::VersionText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  auto platform = quorvane::HostPlatformFromEnvironment();
  if (!line.what_if) return quorvane::RunQuorvane(*platform, line.dos_words);

  quorvane::OverlayPlatform overlay(*platform);
  int code = quorvane::RunQuorvane(overlay, line.dos_words);
  // RunQuorvane returns after a fatal error too, so the list then covers what was done up to the
  // stop.
  platform->ConsoleWrite(quorvane::WhatIfReport(overlay.Changes()));
  platform->ConsoleFlush();
  return code;
}
