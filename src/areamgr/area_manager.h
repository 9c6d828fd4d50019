// The area maintenance robot: answers every netmail request to "Quorvane" in
// the MATRIX folder (join, leave, password, area list, rescan), handles the
// messages of other area managers, and saves AREAS.BBS and changed passwords.
#ifndef QUORVANE_AREAMGR_AREA_MANAGER_H_
#define QUORVANE_AREAMGR_AREA_MANAGER_H_

namespace quorvane {

struct NetmailMessage;
struct RunContext;

// Addressed to QUORVANE at this system's net and node, received bit clear.
bool IsRequest(const RunContext& run, const NetmailMessage& msg);

void RunAreaManager(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_AREAMGR_AREA_MANAGER_H_
