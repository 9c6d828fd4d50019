#include "netmail/netmail_name.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "run/run_context.h"
#include "platform/dos.h"
#include "util/text.h"

namespace quorvane {

namespace {

// The decimal number before the first dot; 0 when that part is no number.
int64_t MessageNumber(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  if (stem.empty()) return 0;
  int64_t number = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
    if (number > std::numeric_limits<int32_t>::max()) return 0;
  }
  return number;
}

}  // namespace

std::string NextNetmailName(RunContext& run, std::string_view folder) {
  std::string prefix(folder);
  if (!prefix.empty() && prefix.back() != '\\') prefix.push_back('\\');
  // 1 is the high-water mark of Linux tossers, which never send it.
  int64_t candidate = 2;
  std::vector<DirEntry> entries;
  int16_t code = run.dos.FindFiles(prefix + "*.msg", kAttrAnyFile, &entries);
  for (const DirEntry& entry : entries) {
    int64_t number = MessageNumber(entry.name);
    if (number >= candidate) candidate = number + 1;
  }
  if (code != kNoError && code != kFileNotFound && code != kNoMoreFiles &&
      run.PendingIoError == kNoError) {
    run.PendingIoError = code;
  }
  return (prefix + std::to_string(candidate) + ".MSG").substr(0, kMaxText);
}

}  // namespace quorvane
