// Joining and leaving conferences on behalf of a request's sender, and the
// order to the hub for a conference this system does not carry.
#ifndef QUORVANE_AREAMGR_CONFERENCES_H_
#define QUORVANE_AREAMGR_CONFERENCES_H_

#include <cstddef>
#include <string_view>

#include "areamgr/session.h"

namespace quorvane {

// One request word "+NAME" or "-NAME" (at most 20 characters with the sign).
void ConferenceCommand(AreaSession& session, std::string_view word);

// Whether a join adds its "added" line to the notification; never while a
// message from another area manager is handled.
enum class JoinNotice { kNotify, kQuiet };

// Links the sender to the conference of AREAS.BBS line number line (1-based),
// in the group of its own net when the line has one.
void JoinNode(AreaSession& session, size_t line, std::string_view name, JoinNotice notice);
// Unlinks the sender; a full entry followed by short ones leaves its net behind.
void LeaveNode(AreaSession& session, size_t line, std::string_view name);

// Asks the hub to link this system to the conference.
void HubRequest(AreaSession& session, std::string_view name);

}  // namespace quorvane

#endif  // QUORVANE_AREAMGR_CONFERENCES_H_
