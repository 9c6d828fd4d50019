// The log library: every finished period of SYSTEM.LOG and of the mailer's
// log moves into a library file of its own; the unfinished period stays in
// the log.
#ifndef QUORVANE_LOGLIB_LOG_LIBRARY_H_
#define QUORVANE_LOGLIB_LOG_LIBRARY_H_

#include <string_view>

#include "loglib/log_period.h"
#include "run/run_context.h"

namespace quorvane {

// Cuts one log. Lines reach a library file before they leave the log: the
// log is replaced (or erased, when nothing of it is left) only once every
// library file before the kept part is complete. A library file of the same
// name keeps its lines and gets the new ones after them. After a failure the
// log keeps every line that is not in a complete library file, and the code
// stays noted for the run.
void CutLog(RunContext& run, LogType type, std::string_view log_name);

// The job: SYSTEM.LOG of the current directory, then the mailer's log when
// LOGLIB names a mailer.
void LogLibrary(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_LOGLIB_LOG_LIBRARY_H_
