// The user purge: removes callers marked for deletion from USERS.BBS, and
// from LASTREAD.BBS in step when the BBS keeps last-read pointers.
#ifndef QUORVANE_USERS_PURGE_H_
#define QUORVANE_USERS_PURGE_H_

#include "run/run_context.h"

namespace quorvane {

// Compacts both files in place in one pass; a failed read or write stops it
// before either file is shortened, so no kept record is lost. False when it
// stopped so after the files were opened.
bool PurgeUsers(RunContext& run);

// The marking and listing pass (when mark) and the purge (when purge) as one
// unit of work: after a crash the next run finds both or neither.
void RunUserJobs(RunContext& run, bool mark, bool purge);

}  // namespace quorvane

#endif  // QUORVANE_USERS_PURGE_H_
