// The name for a new netmail message file: the highest message number in the
// folder plus one.
#ifndef QUORVANE_NETMAIL_NETMAIL_NAME_H_
#define QUORVANE_NETMAIL_NETMAIL_NAME_H_

#include <string>
#include <string_view>

namespace quorvane {

struct RunContext;

// Folder (empty for the current directory, with or without a trailing
// backslash) + "\" + (highest number of any *.msg entry, of any case and kind,
// plus one) + ".MSG"; names that are no number count as 0. The name is not
// reserved. A failed search other than "no files" is kept in PendingIoError
// when none is pending (3 for a missing folder); the name then ends in 2.MSG.
std::string NextNetmailName(RunContext& run, std::string_view folder);

// As NextNetmailName, for a message that follows one the same unit numbered
// in that folder: once that one was written the count goes on in memory,
// without asking the host whether a file of the next number has come since.
// The unit's files are created only at its commit, so that look could not
// keep a later file out of the way anyway; a pass's notices cost no look-up.
std::string FollowingNetmailName(RunContext& run, std::string_view folder);

}  // namespace quorvane

#endif  // QUORVANE_NETMAIL_NETMAIL_NAME_H_
