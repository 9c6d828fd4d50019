// Sending the last messages of echomail boards again: they are packed into
// the requesting node's mail packet in the outbound directory.
#ifndef QUORVANE_MSGBASE_RESCAN_H_
#define QUORVANE_MSGBASE_RESCAN_H_

#include <array>
#include <cstdint>
#include <string>

#include "msgbase/records.h"

namespace quorvane {

struct NetmailMessage;
struct RunContext;

struct RescanEntry {
  std::string AreaName;  // 20, as it goes into the AREA: line
  bool Requested = false;
  int16_t SkipCount = 0;  // the board's messages still to pass over
};

// One entry per board; board b is RescanTable[b - 1].
using RescanTable = std::array<RescanEntry, kLastBoard>;

// Appends every wanted message of the requested boards to the packet
// OUTBOUND\<requester>.OUT, creating it with a fresh header when needed.
// SkipCount is counted down as the headers pass.
void RescanExport(RunContext& run, const NetmailMessage& request, RescanTable& table);

}  // namespace quorvane

#endif  // QUORVANE_MSGBASE_RESCAN_H_
