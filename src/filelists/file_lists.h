// The file lists job: the download list of every file area up to MAXLEVEL,
// the OK file and the new-files list. The run then writes the download top
// list from what the scan counted, and after it the user jobs.
#ifndef QUORVANE_FILELISTS_FILE_LISTS_H_
#define QUORVANE_FILELISTS_FILE_LISTS_H_

#include <optional>

#include "filelists/top_list.h"

namespace quorvane {

struct RunContext;

// Fatal when the OK file, the new-files list or its header file cannot be
// opened; every other trouble is shown or skipped. Gives the table of the
// most downloaded files when DOWNLOADTOP is set, for WriteDownloadTop.
[[nodiscard]] std::optional<TopTable> MakeFileLists(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_FILELISTS_FILE_LISTS_H_
