// Posting one message into the Hudson message base of the current directory.
#ifndef QUORVANE_MSGBASE_POST_H_
#define QUORVANE_MSGBASE_POST_H_

#include <string_view>

#include "msgbase/records.h"
#include "run/run_context.h"

namespace quorvane {

// Appends the message: the next number, the counters, both index files, the
// lines of the text file (each ending in CR LF, in blocks of 255 characters)
// and header last, whose Number, FirstBlock and BlockCount it fills. A post
// that cannot complete leaves all five files as they were and shows
// ERROR READING "text_file_name" on the console.
void PostMessage(RunContext& run, MessageHeader& header, std::string_view text_file_name);

}  // namespace quorvane

#endif  // QUORVANE_MSGBASE_POST_H_
