#include "robot/file_copy.h"

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "run/run_context.h"

namespace quorvane {

CopyStatus CopyFile(RunContext& run, std::string_view source, std::string_view target) {
  Platform& platform = run.dos.platform();
  HostHandle in = -1;
  if (platform.Open(source, OpenMode::kRead, &in) != kNoError) return SourceNotOpened;
  // A replacement is written beside the target and renamed over it on Close;
  // a new target is named as given, as the file it copies.
  HostHandle out = -1;
  if (platform.Open(target, OpenMode::kReplaceAsNamed, &out) != kNoError) {
    platform.Close(in);
    return TargetNotCreated;
  }

  std::vector<uint8_t> buffer(kCopyBufferSize);
  uint64_t offset = 0;
  CopyStatus status = CopyOk;
  while (status == CopyOk) {
    size_t got = 0;
    if (platform.ReadAt(in, offset, buffer, &got) != kNoError) {
      status = ReadFailed;
      break;
    }
    if (got == 0) break;
    if (platform.WriteAt(out, offset, std::span<const uint8_t>(buffer.data(), got)) != kNoError) {
      status = WriteFailed;
      break;
    }
    offset += got;
  }

  uint32_t source_time = 0;
  bool have_time = status == CopyOk && platform.GetFileTime(source, &source_time) == kNoError;
  platform.Close(in);
  if (status != CopyOk) {
    platform.Abandon(out);
    return status;
  }
  // Only a committed replacement counts: a failed Close leaves the old target.
  if (platform.Close(out) != kNoError) return WriteFailed;
  if (have_time) platform.SetFileTime(target, source_time);
  return CopyOk;
}

}  // namespace quorvane
