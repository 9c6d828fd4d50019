// The password table of the control file's PASSWORD lines, by which the
// area manager tells authorised nodes from others, and the rewriting of
// changed passwords into the control file.
#ifndef QUORVANE_AREAMGR_PASSWORDS_H_
#define QUORVANE_AREAMGR_PASSWORDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "run/settings.h"

namespace quorvane {

struct RunContext;

// Some entry has exactly this node text and a password equal to the subject,
// both upper-cased. An entry with an empty password authorises nobody.
bool PasswordMatches(const std::vector<PasswordEntry>& table, std::string_view node_text,
                     std::string_view subject);

// The password of the first entry for node_text, cut to a subject's 71
// characters; empty when there is none.
std::string LinkPassword(const std::vector<PasswordEntry>& table, std::string_view node_text);

// The name equals one of the NOENTER conferences exactly.
bool IsNoEnter(const Settings& settings, std::string_view name);

// A password that reads back from a control-file line as the same one word:
// not empty, no blank and no control character.
bool IsSafePassword(std::string_view password);

// Rewrites every PASSWORD line of the control file from the table: the n-th
// line for a node gets the n-th entry for it. The file is replaced whole or,
// on any failure, not at all.
void RewritePasswordLines(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_AREAMGR_PASSWORDS_H_
