#include "netmail/netmail_name.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/dos.h"
#include "run/run_context.h"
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

// follows: the message is one more of a unit that numbered the one before.
std::string NetmailName(RunContext& run, std::string_view folder, bool follows) {
  std::string prefix(folder);
  if (!prefix.empty() && prefix.back() != '\\') prefix.push_back('\\');
  auto name_of = [&](int64_t number) {
    return (prefix + std::to_string(number) + ".MSG").substr(0, kMaxText);
  };
  std::string key = UpperText(prefix);
  if (key.find(':') == std::string::npos) key = UpperText(run.dos.CurrentDir()) + "|" + key;
  std::vector<DirEntry> entries;
  enum class Probe { kFree, kTaken, kFailed };
  auto probe = [&](int64_t number) {
    // A file time is looked up by name, where a search would match the
    // pattern against every name of the folder; other entries (a directory
    // on some drives) and failures are left to the search.
    uint32_t time = 0;
    int16_t code = run.dos.GetFileTime(name_of(number), &time);
    if (code == kNoError) return Probe::kTaken;
    if (code == kFileNotFound) return Probe::kFree;
    code = run.dos.FindFiles(name_of(number), kAttrAnyFile, &entries);
    if (code == kNoError && !entries.empty()) return Probe::kTaken;
    return code == kNoError || code == kFileNotFound || code == kNoMoreFiles ? Probe::kFree
                                                                             : Probe::kFailed;
  };
  // The number given last is free again when its message was not written,
  // else the next one is the answer, unless a file of that number has come;
  // the names the folder held before are in the listing that started the
  // count. Inside a unit the message given last is one of the unit's files,
  // so that look asks no host. A failed search lists the folder again, which
  // reports it.
  if (auto last = run.NetmailNumbers.find(key); last != run.NetmailNumbers.end()) {
    Probe given = probe(last->second);
    if (given == Probe::kFree) return name_of(last->second);
    if (given == Probe::kTaken && (follows || probe(last->second + 1) == Probe::kFree)) {
      return name_of(++last->second);
    }
  }
  // 1 is the high-water mark of Linux tossers, which never send it.
  int64_t candidate = 2;
  int16_t code = run.dos.FindFiles(prefix + "*.msg", kAttrAnyFile, &entries);
  for (const DirEntry& entry : entries) {
    int64_t number = MessageNumber(entry.name);
    if (number >= candidate) candidate = number + 1;
  }
  if (code != kNoError && code != kFileNotFound && code != kNoMoreFiles) {
    if (run.PendingIoError == kNoError) run.PendingIoError = code;
  } else {
    run.NetmailNumbers[key] = candidate;
  }
  return name_of(candidate);
}

}  // namespace

std::string NextNetmailName(RunContext& run, std::string_view folder) {
  return NetmailName(run, folder, false);
}

std::string FollowingNetmailName(RunContext& run, std::string_view folder) {
  return NetmailName(run, folder, true);
}

}  // namespace quorvane
