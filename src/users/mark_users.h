// Inactivity marking and the special user lists: run at the end of the file
// lists job when a MARKUSER rule or a special list is configured.
#ifndef QUORVANE_USERS_MARK_USERS_H_
#define QUORVANE_USERS_MARK_USERS_H_

#include "run/run_context.h"

namespace quorvane {

// Marks or demotes callers who have not called within the configured days,
// rewriting only changed records, and writes the special user lists.
void MarkAndListUsers(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_USERS_MARK_USERS_H_
