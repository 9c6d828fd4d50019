// The log cut's journal, QUORVANE.CUT in the current directory: how far a cut
// of one log has come, so that a run after a crash neither copies a period
// into its library file a second time nor loses one.
//
// A cut moves a group of periods (up to 32 library files) at a time, and
// each group is a unit: the group's library files are written as pending
// replacements; before any of them takes its place, the journal is replaced
// (synced, then renamed) with the log's offset up to which every line lies in
// committed library files, and what undoing each of the group's files needs
// (its size and where the new lines start, or that it did not exist). The
// next group's journal commits the group before; before the log itself is
// replaced the journal is written once more without files, and it is erased
// at the end. A group costs one sync of the journal, not one per period.
//
// A run that finds a journal for a log first undoes the unfinished group's
// files. If the log still begins with the bytes the journal names (the BBS
// only appends to it), the cut goes on from the journal's offset; otherwise
// the log was already replaced and there is nothing to resume.
//
// Text lines, CR LF:
//   QUORVANE LOG CUT
//   LOG <the log's name as configured>
//   HEAD <the log's first 16 bytes (fewer in a shorter log), in hex>
//   DONE <byte offset in the log>
//   FILE <library file name>            (a pair for each file of the group)
//   OLD <size> <keep> | OLD NONE          (its size and where new lines start)
#ifndef QUORVANE_LOGLIB_CUT_JOURNAL_H_
#define QUORVANE_LOGLIB_CUT_JOURNAL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace quorvane {

inline constexpr char kCutJournalFile[] = "QUORVANE.CUT";
inline constexpr size_t kCutJournalHeadBytes = 16;

// What undoing a period needs of its library file.
struct LibraryBefore {
  std::string name;
  bool existed = false;
  uint64_t size = 0;  // the file's size, end mark included
  uint64_t keep = 0;  // where the new lines start: the size less the end mark
};

struct CutJournal {
  std::string log;
  std::string head;  // the log's first bytes
  uint64_t done = 0;
  std::vector<LibraryBefore> files;  // of the group in hand
};

// The journal, when there is a readable one.
std::optional<CutJournal> ReadCutJournal(Dos& dos);
// Replaces the journal (synced, then renamed); the failure is recorded in the Dos.
void WriteCutJournal(Dos& dos, const CutJournal& journal);
void EraseCutJournal(Dos& dos);

// The library file's state now, as a period about to be cut into it finds it.
LibraryBefore InspectLibrary(Dos& dos, const std::string& name);
// Puts the file back as it was before the period; the failure is recorded.
void UndoLibrary(Dos& dos, const LibraryBefore& before);

}  // namespace quorvane

#endif  // QUORVANE_LOGLIB_CUT_JOURNAL_H_
