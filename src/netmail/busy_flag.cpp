#include "netmail/busy_flag.h"

#include "netmail/outbound.h"
#include "platform/dos_names.h"
#include "run/run_context.h"

namespace quorvane {

namespace {

int64_t SecondsOfClock(const ClockReading& c) {
  return CalendarSeconds(DosDateTime{c.year, c.month, c.day, c.hour, c.minute, c.second});
}

bool IsStale(Platform& platform, const std::string& name) {
  uint32_t stamp = 0;
  if (platform.GetFileTime(name, &stamp) != kNoError) return false;
  const int64_t age = SecondsOfClock(platform.ReadClock()) - CalendarSeconds(UnpackDosTime(stamp));
  return age > kStaleBusySeconds;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

std::string LeftLine(const std::string& what) {
  return std::string(what.ends_with('s') ? " are" : " is") + " left for the next run";
}

}  // namespace

std::string BusyFlagName(const RunContext& run, int16_t net, int16_t node) {
  return run.settings.OUTBOUND + "\\" + LowerAscii(OutboundName(net, node)) + ".bsy";
}

NodeBusyFlag::NodeBusyFlag(RunContext& run, int16_t net, int16_t node)
    : run_(run), name_(BusyFlagName(run, net, node)) {
  Platform& platform = run_.dos.platform();
  bool stale_removed = false;
  bool refused_once = false;
  for (int look = 1;; ++look) {
    const int16_t code = platform.CreateExclusive(name_);
    if (code == kNoError) {
      taken_ = true;
      return;
    }
    // Anything but "it exists" (no outbound directory, say): nothing of the
    // node could be written either. A flag refused where none stands (a
    // read-only directory) is no other program's: waiting would not help.
    // One that went between the two looks is looked for again.
    uint32_t stamp = 0;
    if (code != kAccessDenied || platform.GetFileTime(name_, &stamp) != kNoError) {
      if (code == kAccessDenied && !refused_once) {
        refused_once = true;
        continue;
      }
      refused_ = code;
      return;
    }
    if (!stale_removed && IsStale(platform, name_)) {
      stale_removed = true;
      if (platform.Erase(name_) == kNoError) continue;
    }
    if (look >= kBusyLooks) return;
    platform.Sleep(kBusyLookEveryMs);
  }
}

std::string BusyNodeLine(const std::string& node, const std::string& what) {
  return "Node " + node + " is busy: its " + what + LeftLine(what);
}

std::string NotTakenLine(const NodeBusyFlag& flag, const std::string& node,
                         const std::string& what) {
  if (flag.refused() == kNoError) return BusyNodeLine(node, what);
  return "COULD NOT WRITE " + flag.name() + " (ERROR " + std::to_string(flag.refused()) +
         "): " + UpperAscii("the " + what + " of " + node + LeftLine(what));
}

NodeBusyFlag::~NodeBusyFlag() {
  if (taken_) run_.dos.platform().Erase(name_);  // a flag that cannot go turns stale in an hour
}

}  // namespace quorvane
