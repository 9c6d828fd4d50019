/*
 * Converts USERS.BBS records between their stored bytes and UserRecord, and finds callers by name.
 * Decoding keeps the complete record in raw, and encoding starts from that copy, so bytes without
 * a named field survive a round trip. FindUser and FindUsers each open, scan and close the file
 * themselves; a file that cannot be opened is fatal, while a read error just ends the search.
 */
#include "users/user_record.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "util/coding.h"
#include "util/text.h"

namespace quorvane {

namespace {

// Writes a text field only when it no longer reads as raw holds it.
void EncodeTextField(std::span<uint8_t> bytes, const UserRecord& user, size_t offset, size_t width,
                     const std::string& value) {
  // Leaving an unchanged field alone keeps the stored bytes behind a short text, which rewriting
  // it could alter. This relies on bytes already holding a copy of raw.
  if (DecodePascalText(user.raw.data() + offset, width) == value) return;
  EncodePascalText(bytes.data() + offset, width, value);
}

}  // namespace

UserRecord DecodeUserRecord(std::span<const uint8_t> bytes) {
  UserRecord user;
  // The span must hold at least a full record, since copy_n does not check its length.
  std::copy_n(bytes.begin(), kUserRecordSize, user.raw.begin());
  const uint8_t* p = user.raw.data();
  user.Name = DecodePascalText(p + kNameOffset, kNameWidth);
  user.City = DecodePascalText(p + kCityOffset, kCityWidth);
  user.DataPhone = DecodePascalText(p + kDataPhoneOffset, kPhoneWidth);
  user.HomePhone = DecodePascalText(p + kHomePhoneOffset, kPhoneWidth);
  user.LastDate = DecodePascalText(p + kLastDateOffset, kLastDateWidth);
  user.UserFlags = p[kUserFlagsOffset];
  user.SecurityLevel = DecodeI16(p + kSecurityLevelOffset);
  user.Uploads = DecodeI16(p + kUploadsOffset);
  user.Downloads = DecodeI16(p + kDownloadsOffset);
  user.UploadKb = DecodeI16(p + kUploadKbOffset);
  user.DownloadKb = DecodeI16(p + kDownloadKbOffset);
  return user;
}

void EncodeUserRecord(const UserRecord& user, std::span<uint8_t> bytes) {
  // This copy has to come first: the text fields below may be skipped as unchanged, and the
  // unnamed bytes are not written anywhere else.
  std::copy(user.raw.begin(), user.raw.end(), bytes.begin());
  EncodeTextField(bytes, user, kNameOffset, kNameWidth, user.Name);
  EncodeTextField(bytes, user, kCityOffset, kCityWidth, user.City);
  EncodeTextField(bytes, user, kDataPhoneOffset, kPhoneWidth, user.DataPhone);
  EncodeTextField(bytes, user, kHomePhoneOffset, kPhoneWidth, user.HomePhone);
  EncodeTextField(bytes, user, kLastDateOffset, kLastDateWidth, user.LastDate);
  bytes[kUserFlagsOffset] = user.UserFlags;
  EncodeI16(bytes.data() + kSecurityLevelOffset, user.SecurityLevel);
  EncodeI16(bytes.data() + kUploadsOffset, user.Uploads);
  EncodeI16(bytes.data() + kDownloadsOffset, user.Downloads);
  EncodeI16(bytes.data() + kUploadKbOffset, user.UploadKb);
  EncodeI16(bytes.data() + kDownloadKbOffset, user.DownloadKb);
}

// Encodes first so that a LastDate changed since decoding counts, and so that both overloads read
// the date from the same storage.
std::string UserLastCallDate(const UserRecord& user) {
  std::array<uint8_t, kUserRecordSize> bytes;
  EncodeUserRecord(user, bytes);
  return UserLastCallDate(bytes);
}

std::string UserLastCallDate(std::span<const uint8_t> bytes) {
  // Characters 1-8 of MM-DD-YY, read from the field's storage.
  const char* c = reinterpret_cast<const char*>(bytes.data() + kLastDateOffset + 1);
  std::string year(c + 6, 2);
  // Two-digit years cover 1989 to 2088: "12-01-89" becomes "19891201" and "01-05-88" becomes
  // "20880105". The year-first order lets results be compared as text. Nothing checks for digits,
  // so a damaged field gives a string that is no date.
  std::string result = year <= "88" ? "20" : "19";
  result += year;
  result.append(c, 2);
  result.append(c + 3, 2);
  return result;
}

// upper_name must already be in upper case, as only the stored name is converted. The first match
// in file order wins, and *user is left as it was when there is none.
bool FindUser(RunContext& run, std::string_view upper_name, UserRecord* user) {
  RecordFile file;
  run.dos.OpenRecords(file, kUsersFile, kUserRecordSize, OpenMode::kRead);
  if (!file.is_open()) FatalError(run, "THE USERFILE COULD NOT BE FOUND");
  bool found = false;
  std::array<uint8_t, kUserRecordSize> bytes;
  uint64_t count = run.dos.RecordCount(file);
  while (!found && run.dos.Position(file) < count && run.dos.ReadRecord(file, bytes)) {
    UserRecord candidate = DecodeUserRecord(bytes);
    if (UpperText(candidate.Name) == upper_name) {
      *user = std::move(candidate);
      found = true;
    }
  }
  run.dos.Close(file);
  DropIoError(run, "a read error only ends the search");
  return found;
}

// Gives the same answers as calling FindUser for each name, but in one pass that ends once all are
// found. Names without a caller are simply absent from the map. An empty set reads no records, yet
// the file must still open.
std::map<std::string, UserRecord, std::less<>> FindUsers(RunContext& run,
                                                         const std::set<std::string>& upper_names) {
  std::map<std::string, UserRecord, std::less<>> found;
  RecordFile file;
  run.dos.OpenRecords(file, kUsersFile, kUserRecordSize, OpenMode::kRead);
  if (!file.is_open()) FatalError(run, "THE USERFILE COULD NOT BE FOUND");
  // Whole windows of records at a time; only the name of each is looked at
  // until it is one of those sought.
  std::vector<uint8_t> block(kUserRecordSize * (kRecordWindowSize / kUserRecordSize));
  while (found.size() < upper_names.size()) {
    size_t records = run.dos.ReadBlock(file, block);
    // Zero records means the end of the file or a failed read; either way the names found so far
    // are returned.
    if (records == 0) break;
    for (size_t r = 0; r < records; ++r) {
      std::span<const uint8_t> bytes(block.data() + r * kUserRecordSize, kUserRecordSize);
      // The name as DecodeUserRecord gives it, which FindUser compares.
      std::string upper = UpperText(DecodePascalText(bytes.data() + kNameOffset, kNameWidth));
      // Skipping a name already found keeps the earliest record when two callers share a name.
      if (upper_names.count(upper) == 0 || found.count(upper) != 0) continue;
      found.emplace(std::move(upper), DecodeUserRecord(bytes));
    }
  }
  run.dos.Close(file);
  DropIoError(run, "a read error only ends the search");
  return found;
}

}  // namespace quorvane
