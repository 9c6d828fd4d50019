// The message base cleanup: received greetings on the FOLDER board, and the
// KILLBYAGE and KILLBYNUM rules per board. Deleting only marks a message:
// DeletedBit in its header, -1 in its index entry, the counters lowered.
#ifndef QUORVANE_MSGBASE_CLEANUP_H_
#define QUORVANE_MSGBASE_CLEANUP_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "msgbase/records.h"
#include "platform/dos.h"
#include "run/run_context.h"

namespace quorvane {

// Finds a line starting "--- Quorvane" in a message text fed in pieces (its
// blocks). CR ends a line; SoftCr bytes before a CR and LF bytes after one
// are dropped; every other byte belongs to the line.
class TearLineScanner {
 public:
  // True once the tear line has been seen, in this piece or an earlier one.
  bool Feed(std::string_view text);

 private:
  void AddToLine(uint8_t c);

  size_t line_length_ = 0;  // characters of the line so far, counted up to 12
  bool prefix_matches_ = true;
  bool after_cr_ = false;
  size_t held_soft_crs_ = 0;  // dropped if a CR follows, else part of the line
  bool found_ = false;
};

struct Deletion {
  uint32_t Record = 0;  // in MSGHDR.BBS
  int16_t Number = 0;   // the header's, shown in the progress
  uint8_t Board = 0;
};

struct DeletionPlan {
  // Rules 1 and 2 in file order, then rule 3 in file order: the progress order.
  std::vector<Deletion> DeleteList;
  int16_t LastNumberRead = 0;  // Number of the file's last header
  // A header or text could not be read: nothing is listed, and the marks
  // already made were taken off again.
  bool ReadFailed = false;
};

// Reads the headers once, last to first (so a board's kept messages beyond
// the newest MaxMessages are known as they come), lists the messages the
// three rules delete and marks their headers. Boards outside 1-200 are never
// listed or counted.
DeletionPlan SelectForDeletion(RunContext& run, RecordFile& headers, RecordFile& texts);

// Completes the listed deletions: index entries, the counters of info and,
// when any were listed, MSGINFO.BBS replaced once headers and index are out.
// Reports the count, or "No messages deleted". True when it replaced MSGINFO.BBS.
bool ApplyDeletions(RunContext& run, const DeletionPlan& plan, RecordFile& headers,
                    RecordFile& index, MessageInfo& info);

// The job, on the base of the current directory. A file that cannot be
// opened ends it silently with nothing changed.
void CleanMessageBase(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_MSGBASE_CLEANUP_H_
