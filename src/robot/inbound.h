// Moving received files that a FORWARD entry names from the mailer's inbound
// directory into the forwarding directory. The forwarding scan of the same run
// queues them by name; their stamp keeps the next run from queuing them again.
#ifndef QUORVANE_ROBOT_INBOUND_H_
#define QUORVANE_ROBOT_INBOUND_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace quorvane {

struct RunContext;

// For every FORWARD entry in order, every plain file of INBOUND matching its
// file mask is renamed into FORWARDDIR, or copied and erased once the copy
// is complete; a file that cannot be moved stays in INBOUND. With FORWARDADOPT
// each moved file not yet listed is added to FORWARDDIR's FILES.BBS. A target
// that cannot be written ends the run (FatalError). Each moved file gets the
// DOS time stamp, and its name, upper case, goes into *moved.
void MoveInboundFiles(RunContext& run, uint32_t stamp, std::set<std::string>* moved);

// The FILES.BBS line of an adopted file: the name, blanks up to column 13
// (at least one), and the description.
std::string AdoptedCatalogueLine(std::string_view name, std::string_view description);

// Whether a FILES.BBS line lists the name: its first characters, as many as
// the name has, equal the name without regard to case.
bool CatalogueLineLists(std::string_view line, std::string_view name);

}  // namespace quorvane

#endif  // QUORVANE_ROBOT_INBOUND_H_
