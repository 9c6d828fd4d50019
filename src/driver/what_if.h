// The listing of a what-if run: per file, what the run would have done to the
// host, with the bytes before and after and, for the record files of the BBS
// and of the run state, how many records would change.
#ifndef QUORVANE_DRIVER_WHAT_IF_H_
#define QUORVANE_DRIVER_WHAT_IF_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/overlay_platform.h"

namespace quorvane {

// The record size of a file by its name (any case, any directory), or 0 for
// a file that is not made of fixed-size records.
size_t RecordSizeOf(std::string_view host_path);

// Records that differ between the two, a record present in only one counting as changed.
size_t ChangedRecords(std::string_view before, std::string_view after, size_t record_size);

// One heading line, then one line per change; LF line ends.
std::string WhatIfReport(const std::vector<FileChange>& changes);

}  // namespace quorvane

#endif  // QUORVANE_DRIVER_WHAT_IF_H_
