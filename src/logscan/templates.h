// The macros of the greeting and thank-you templates: "$" codes that stand
// for facts about the addressed caller and the SysOp, replaced line by line.
#ifndef QUORVANE_LOGSCAN_TEMPLATES_H_
#define QUORVANE_LOGSCAN_TEMPLATES_H_

#include <string>
#include <string_view>

#include "users/user_record.h"

namespace quorvane {

// Replaces every occurrence of macro, searching on behind each inserted value
// so that a value is never searched again for the same macro (a City of
// "$uc" neither loops nor expands twice). The line is cut at 255 characters.
// Matching is exact and case-sensitive.
void ReplaceMacro(std::string* line, std::string_view macro, std::string_view value);

// Expands the caller and SysOp macros of one template line, longer macros
// before the shorter ones they begin with ("$uuk" before "$u"). Numbers are
// the record's signed 16-bit values. "$fl" is left for the caller.
void ExpandMacros(std::string* line, std::string_view caller_name, const UserRecord& user,
                  std::string_view sysop_name);

}  // namespace quorvane

#endif  // QUORVANE_LOGSCAN_TEMPLATES_H_
