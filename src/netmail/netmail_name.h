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
// when none is pending (3 for a missing folder); the name then ends in 1.MSG.
std::string NextNetmailName(RunContext& run, std::string_view folder);

}  // namespace quorvane

#endif  // QUORVANE_NETMAIL_NETMAIL_NAME_H_
