// The file lists job: the download list of every file area up to MAXLEVEL,
// the OK file, the new-files list and the download top list, then the user
// jobs that the control file configures.
#ifndef QUORVANE_FILELISTS_FILE_LISTS_H_
#define QUORVANE_FILELISTS_FILE_LISTS_H_

namespace quorvane {

struct RunContext;

// Fatal when the OK file, the new-files list, its header file or the top
// list cannot be opened; every other trouble is shown or skipped.
void MakeFileLists(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_FILELISTS_FILE_LISTS_H_
