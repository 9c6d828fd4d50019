// Test fixtures for the user tools: USERS.BBS and LASTREAD.BBS records built
// field by field, with a distinct filler in every unnamed byte so that a test
// sees any byte that a job changes without naming it. Tests only.
#ifndef QUORVANE_USERS_TESTING_USER_FIXTURES_H_
#define QUORVANE_USERS_TESTING_USER_FIXTURES_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"
#include "users/user_record.h"

namespace quorvane::testing_users {

struct FixtureUser {
  std::string name;
  std::string last_date = "12-01-89";  // MM-DD-YY
  int16_t level = 10;
  uint8_t flags = 0;
};

// Filler of byte `offset` in record `seed`: differs between records and offsets.
inline char Filler(int seed, size_t offset) {
  return static_cast<char>(0x41 + (seed * 7 + offset * 13) % 53);
}

inline void PutText(std::string& r, size_t offset, std::string_view text) {
  r[offset] = static_cast<char>(text.size());
  for (size_t i = 0; i < text.size(); ++i) r[offset + 1 + i] = text[i];
}

inline void PutI16(std::string& r, size_t offset, int16_t value) {
  r[offset] = static_cast<char>(static_cast<uint16_t>(value) & 0xFF);
  r[offset + 1] = static_cast<char>(static_cast<uint16_t>(value) >> 8);
}

// One 158-byte record; seed picks the filler of the unnamed bytes.
inline std::string UserBytes(const FixtureUser& u, int seed) {
  std::string r(kUserRecordSize, '\0');
  for (size_t i = 0; i < r.size(); ++i) r[i] = Filler(seed, i);
  PutText(r, kNameOffset, u.name);
  PutText(r, kCityOffset, "Oslo");
  PutText(r, kLastDateOffset, u.last_date);
  r[kUserFlagsOffset] = static_cast<char>(u.flags);
  PutI16(r, kSecurityLevelOffset, u.level);
  return r;
}

inline std::string UsersFile(const std::vector<FixtureUser>& users) {
  std::string file;
  int seed = 1;
  for (const FixtureUser& u : users) file += UserBytes(u, seed++);
  return file;
}

// LASTREAD.BBS record k (1-based): k in its first two bytes, then a pattern
// of k and the offset.
inline std::string LastReadBytes(int k) {
  std::string r(kLastReadRecordSize, '\0');
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>(k * 31 + i);
  PutI16(r, 0, static_cast<int16_t>(k));
  return r;
}

inline std::string LastReadFile(std::initializer_list<int> records) {
  std::string file;
  for (int k : records) file += LastReadBytes(k);
  return file;
}

// A memory drive with a run context on it, dated 4 December 1989.
struct UserToolsRun {
  MemoryPlatform platform;
  Dos dos{platform};
  RunContext run{dos};
  UserToolsRun() { run.run_date = {1989, 12, 4, 1}; }
  void OpenReport() { dos.CreateText(run.report, "REPORT.TXT"); }
  std::string Report() {
    if (run.report.is_open()) dos.Close(run.report);
    return platform.Contents("C:\\REPORT.TXT");
  }
};

}  // namespace quorvane::testing_users

#endif  // QUORVANE_USERS_TESTING_USER_FIXTURES_H_
