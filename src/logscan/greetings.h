// Private messages on the FOLDER board: a greeting to each new caller and a
// thank-you to each uploader, built from the WELCOMEMSG and UPLOADMSG
// templates and posted through the message base. The text goes through the
// temporary file QUORVANE.$$$ and ends in the tear line "--- Quorvane 1.0",
// by which the cleanup knows these messages once they are received.
#ifndef QUORVANE_LOGSCAN_GREETINGS_H_
#define QUORVANE_LOGSCAN_GREETINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "run/run_context.h"

namespace quorvane {

inline constexpr char kGreetingTextFile[] = "QUORVANE.$$$";
inline constexpr size_t kGreetingLineWidth = 78;

// Breaks a template line at its last blank within the first 79 columns, the
// blank dropped, until what is left fits in 78; a piece with no blank there
// stays whole.
std::vector<std::string> WrapGreetingLine(std::string line);

// Greets one name of the new callers ("JOHN DOE "). A caller missing from
// USERS.BBS gets nothing; a USERS.BBS that cannot be opened, or a text file
// that cannot be created, ends the run.
void SendWelcome(RunContext& run, std::string_view new_caller);

// Thanks one uploader (an entry's text after " By ") for every upload entry
// that contains his name, and empties those entries, so that each uploader
// gets one message listing all his files.
void SendThanks(RunContext& run, std::string_view uploader,
                std::vector<std::string>& upload_entries);

}  // namespace quorvane

#endif  // QUORVANE_LOGSCAN_GREETINGS_H_
