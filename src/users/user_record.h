// The records of USERS.BBS and LASTREAD.BBS, which belong to the BBS. Fields
// are coded at their offsets; every byte a field does not cover is carried
// through unchanged, so a record written back differs only where a field did.
#ifndef QUORVANE_USERS_USER_RECORD_H_
#define QUORVANE_USERS_USER_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "run/run_context.h"

namespace quorvane {

inline constexpr char kUsersFile[] = "USERS.BBS";
inline constexpr char kLastReadFile[] = "LASTREAD.BBS";

inline constexpr size_t kUserRecordSize = 158;
inline constexpr size_t kLastReadRecordSize = 400;

// USERS.BBS layout: offsets of the fields this program names. Texts are a
// length byte and their declared width of characters; the rest is reserved.
inline constexpr size_t kNameOffset = 0;         // text 35
inline constexpr size_t kCityOffset = 36;        // text 25
inline constexpr size_t kDataPhoneOffset = 78;   // text 12
inline constexpr size_t kHomePhoneOffset = 91;   // text 12
inline constexpr size_t kLastDateOffset = 110;   // text 8, MM-DD-YY
inline constexpr size_t kUserFlagsOffset = 119;  // 8 flag bits
inline constexpr size_t kSecurityLevelOffset = 132;
inline constexpr size_t kUploadsOffset = 136;
inline constexpr size_t kDownloadsOffset = 138;
inline constexpr size_t kUploadKbOffset = 140;
inline constexpr size_t kDownloadKbOffset = 142;

inline constexpr size_t kNameWidth = 35;
inline constexpr size_t kCityWidth = 25;
inline constexpr size_t kPhoneWidth = 12;
inline constexpr size_t kLastDateWidth = 8;

inline constexpr uint8_t kUserDeletedBit = 0x01;  // marked for removal
inline constexpr uint8_t kProtectedBit = 0x10;    // never marked for inactivity

// One USERS.BBS record: the named fields, and the bytes as read, from which
// every unnamed byte (reserved areas, filler behind texts) is written back.
struct UserRecord {
  std::string Name;
  std::string City;
  std::string DataPhone;
  std::string HomePhone;
  std::string LastDate;
  uint8_t UserFlags = 0;
  int16_t SecurityLevel = 0;
  int16_t Uploads = 0;
  int16_t Downloads = 0;
  int16_t UploadKb = 0;
  int16_t DownloadKb = 0;
  std::array<uint8_t, kUserRecordSize> raw{};
};

// A LASTREAD.BBS record is never looked into, only moved whole.
struct LastReadRecord {
  std::array<uint8_t, kLastReadRecordSize> raw{};
};

// bytes must hold kUserRecordSize bytes.
UserRecord DecodeUserRecord(std::span<const uint8_t> bytes);
// Writes raw with the fields over it. A text field whose value still equals
// what raw holds is left as raw has it, a malformed length byte included.
void EncodeUserRecord(const UserRecord& user, std::span<uint8_t> bytes);

// LastDate MM-DD-YY as YYYYMMDD; two-digit years up to "88" (as text) are
// 20xx, the rest 19xx. The digits are taken from the field's character bytes
// whatever its length byte says, so every record yields 8 characters.
std::string UserLastCallDate(const UserRecord& user);
// The same from a record's bytes (kUserRecordSize of them), without decoding it.
std::string UserLastCallDate(std::span<const uint8_t> bytes);

// Reads USERS.BBS from the start for the first record whose upper-cased Name
// equals upper_name. False when none does; a USERS.BBS that cannot be opened
// is fatal ("THE USERFILE COULD NOT BE FOUND"). Nothing is written.
bool FindUser(RunContext& run, std::string_view upper_name, UserRecord* user);

// FindUser for many names in one pass over USERS.BBS: for each upper-cased
// name that some record bears, the first such record. The same fatal error
// when USERS.BBS cannot be opened; nothing is written.
std::map<std::string, UserRecord, std::less<>> FindUsers(RunContext& run,
                                                         const std::set<std::string>& upper_names);

}  // namespace quorvane

#endif  // QUORVANE_USERS_USER_RECORD_H_
