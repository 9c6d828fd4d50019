/*
 * Reads the next block and maps its line breaks, until input ends or fails.
 */
#include "logscan/log_lines.h"

namespace quorvane {

bool LogLines::Fill() {
  if (ended_) return false;
  size_ = dos_.ReadBlock(file_, block_);
  if (size_ == 0 || dos_.file_error() != kNoError) {
    ended_ = true;
    // A later MarkPairs then has nothing to mark.
    size_ = 0;
    return false;
  }
  breaks_.Mark(block_.data(), size_, true,
               with_pairs_ ? pairs_ : std::span<const BytePair>());
  return true;
}

}  // namespace quorvane
