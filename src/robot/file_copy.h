// The program's file copy, used when a received file cannot simply be renamed
// into the forwarding directory.
#ifndef QUORVANE_ROBOT_FILE_COPY_H_
#define QUORVANE_ROBOT_FILE_COPY_H_

#include <cstddef>
#include <string_view>

namespace quorvane {

struct RunContext;

enum CopyStatus {
  CopyOk = 0,
  SourceNotOpened = 1,
  TargetNotCreated = 2,
  ReadFailed = 3,
  WriteFailed = 4,
};

inline constexpr size_t kCopyBufferSize = 10000;

// Copies source over target in blocks of 10,000 bytes and gives the target the
// source's DOS date and time. The new target takes the old one's place only
// after the last block is written, so a failed copy leaves the old target (or
// none) and never a partial file. Records no file error for later tests.
CopyStatus CopyFile(RunContext& run, std::string_view source, std::string_view target);

}  // namespace quorvane

#endif  // QUORVANE_ROBOT_FILE_COPY_H_
