// A node's busy flag in the mailer's outbound directory (FTS-5005):
// NNNNnnnn.bsy, in lower case as binkd makes it. Whoever creates it first
// may change the node's flow files, request list and packets until it is
// removed; the mailer holds it for the length of a session with the node.
#ifndef QUORVANE_NETMAIL_BUSY_FLAG_H_
#define QUORVANE_NETMAIL_BUSY_FLAG_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace quorvane {

struct RunContext;

inline constexpr int kBusyLooks = 61;  // one look every half second for 30 s
inline constexpr uint32_t kBusyLookEveryMs = 500;
inline constexpr int64_t kStaleBusySeconds = 3600;  // older: left by a program that died

// OUTBOUND\nnnnnnnnn.bsy.
std::string BusyFlagName(const RunContext& run, int16_t net, int16_t node);

// Holds the node's flag from construction to destruction, so that no path
// out of a job, a fatal error included, leaves it behind. Construction takes
// it by exclusive creation; while another program holds it, it looks again
// every half second for up to 30 s; a flag older than an hour is removed and
// taken. taken() tells whether the node's files may be changed; refused()
// gives the code when the flag could not be made although none stands
// there (a read-only or missing outbound directory): no other program holds
// the node then, and nothing of it could be written either.
class NodeBusyFlag {
 public:
  NodeBusyFlag(RunContext& run, int16_t net, int16_t node);
  ~NodeBusyFlag();
  NodeBusyFlag(const NodeBusyFlag&) = delete;
  NodeBusyFlag& operator=(const NodeBusyFlag&) = delete;

  bool taken() const { return taken_; }
  int16_t refused() const { return refused_; }
  const std::string& name() const { return name_; }

 private:
  RunContext& run_;
  std::string name_;
  bool taken_ = false;
  int16_t refused_ = kNoError;
};

// What to tell when the flag was not taken, for the node's what ("request",
// "outbound files") left for the next run: that the node is busy, or that
// its flag could not be written.
std::string NotTakenLine(const NodeBusyFlag& flag, const std::string& node,
                         const std::string& what);
// The first of these: the node is busy.
std::string BusyNodeLine(const std::string& node, const std::string& what);

}  // namespace quorvane

#endif  // QUORVANE_NETMAIL_BUSY_FLAG_H_
