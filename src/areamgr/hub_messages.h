// The netmail exchange between area managers about a conference that a
// system does not carry: orders climb from node to hub with a return path,
// answers come back down it. Lines 6 and 7 of such a message are the order
// (^AQVREQ:name, ^AQVLINK: name or ^AQVFAIL: name) and the path
// (^AQVPATH: addresses, the next hop last).
#ifndef QUORVANE_AREAMGR_HUB_MESSAGES_H_
#define QUORVANE_AREAMGR_HUB_MESSAGES_H_

#include <memory>
#include <string_view>

#include "areamgr/session.h"
#include "netmail/netmail.h"

namespace quorvane {

struct RunContext;

// From and to "Quorvane", the hub password as subject, the date and the five
// lines for a human reader; addresses and the control lines are the caller's.
std::unique_ptr<NetmailMessage> HubHeader(RunContext& run, std::string_view name);

// Handles an accepted message from another area manager (the session's
// request). Messages of any other form, answers from any system but the hub,
// and orders whose conference name is not one printable word are ignored;
// nothing goes to a malformed address. A NOENTER conference is refused.
void HubMessage(AreaSession& session);

// A conference name that may go into an AREAS.BBS line: one word of
// printable characters, at most 20 of them.
bool IsSafeAreaName(std::string_view name);

}  // namespace quorvane

#endif  // QUORVANE_AREAMGR_HUB_MESSAGES_H_
