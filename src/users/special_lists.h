// The special user lists: one text file per SPECLIST entry naming every
// caller of its level, optionally with the caller's sections of a user-info
// file. Used by the marking pass, which walks USERS.BBS once for both.
#ifndef QUORVANE_USERS_SPECIAL_LISTS_H_
#define QUORVANE_USERS_SPECIAL_LISTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/run_context.h"
#include "run/settings.h"
#include "users/user_record.h"

namespace quorvane {

// Erases every entry's list file; a file that does not exist is no error.
void EraseSpecialLists(RunContext& run);

// Appends the caller (user number, 1-based) to the entry's list, creating the
// list with its header first when it does not exist. A list that can be
// neither appended to nor created is fatal.
void ListCaller(RunContext& run, const SpecialListEntry& entry, uint64_t number,
                const UserRecord& user);

// The name a user-info header line stands for: a line starting with "**"
// names the text from its 4th character up to two before its first
// "answered". Nothing for other lines and for headers without "answered".
std::optional<std::string> InfoSectionName(std::string_view line);

}  // namespace quorvane

#endif  // QUORVANE_USERS_SPECIAL_LISTS_H_
