/*
 * Turns the changes collected by the overlay into the text that a what-if run prints. WhatIfReport
 * writes a line for each change, asks RecordSizeOf whether the name belongs to a record file and,
 * if so, has ChangedRecords compare the contents before and after. Nothing is kept between calls.
 */
#include "driver/what_if.h"

#include <algorithm>

#include "msgbase/records.h"
#include "platform/dos_names.h"
#include "run/run_state.h"
#include "users/user_record.h"

namespace quorvane {

size_t RecordSizeOf(std::string_view host_path) {
  size_t cut = host_path.find_last_of('/');
  const std::string name =
      UpperAscii(cut == std::string_view::npos ? host_path : host_path.substr(cut + 1));
  struct Entry {
    const char* name;
    size_t size;
  } static constexpr kRecordFiles[] = {
      {"USERS.BBS", kUserRecordSize},     {"LASTREAD.BBS", kLastReadRecordSize},
      {"MSGHDR.BBS", kMessageHeaderSize}, {"MSGTXT.BBS", kTextBlockSize},
      {"MSGIDX.BBS", kIndexEntrySize},    {"MSGTOIDX.BBS", kToIndexEntrySize},
      {"MSGINFO.BBS", kMessageInfoSize},  {"QUORVANE.DAT", kRunStateSize},
  };
  for (const Entry& entry : kRecordFiles) {
    if (name == entry.name) return entry.size;
  }
  return 0;
}

// Compares by position, so a record removed in the middle makes those moved up behind it count
// too. record_size must be above 0, being the step of the loop; WhatIfReport calls this only for a
// size other than 0.
size_t ChangedRecords(std::string_view before, std::string_view after, size_t record_size) {
  const size_t longest = std::max(before.size(), after.size());
  size_t changed = 0;
  for (size_t at = 0; at < longest; at += record_size) {
    // Past its end a side counts as empty, and substr is kept from a start beyond the text, where
    // it would throw. With 316 bytes before, 158 after and records of 158, the second round
    // compares a full record with nothing: one change.
    std::string_view a = at < before.size() ? before.substr(at, record_size) : std::string_view();
    std::string_view b = at < after.size() ? after.substr(at, record_size) : std::string_view();
    if (a != b) ++changed;
  }
  return changed;
}

std::string WhatIfReport(const std::vector<FileChange>& changes) {
  std::string text = "What if: ";
  if (changes.empty()) return text + "no file would change\n";
  text += std::to_string(changes.size()) + (changes.size() == 1 ? " change" : " changes") +
          ", none made on the host\n";
  for (const FileChange& change : changes) {
    using Kind = FileChange::Kind;
    switch (change.kind) {
      case Kind::kCreated:
        text += "  created   ";
        break;
      case Kind::kReplaced:
        text += "  replaced  ";
        break;
      case Kind::kAppended:
        text += "  appended  ";
        break;
      case Kind::kErased:
        text += "  erased    ";
        break;
      case Kind::kRenamed:
        // Only the old path goes here; the shared line below the switch adds the new one.
        text += "  renamed   " + change.from_path + " -> ";
        break;
      case Kind::kMadeDir:
        text += "  created   " + change.path + "/ (directory)\n";
        // Goes on with the next change, as a directory has no byte counts or records to list.
        continue;
    }
    text += change.path + "  " + std::to_string(change.before.size()) + " -> " +
            std::to_string(change.after.size()) + " bytes";
    if (size_t size = RecordSizeOf(change.path); size != 0) {
      const size_t n = ChangedRecords(change.before, change.after, size);
      text += ", " + std::to_string(n) + (n == 1 ? " record" : " records") + " of " +
              std::to_string(size) + " bytes changed";
    }
    text += "\n";
  }
  return text;
}

}  // namespace quorvane
