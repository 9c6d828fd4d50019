/*
 * Checks that a USERS.BBS record survives decoding and encoding byte for byte, and that last-call
 * dates and name searches give the promised results. Records are built as strings by the fixture
 * helpers, some bytes are then overwritten at their offsets, and Bytes hands them to the decoder.
 * The search tests put a whole USERS.BBS on the test platform and look at its operation log as
 * well as at the records found, so an unwanted write, a second open or a handle left open fails
 * them too.
 */
#include "users/user_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "users/testing/user_fixtures.h"

namespace quorvane {
namespace {

using testing_users::FixtureUser;
using testing_users::UserBytes;
using testing_users::UsersFile;
using testing_users::UserToolsRun;

// Views the string's bytes without copying them, so the result is good only while s lives. A
// temporary may be passed when the decoding ends within the same expression, because a UserRecord
// holds its own copies.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(UserRecord, DecodesEveryFieldAtItsOffset) {
  std::string r = UserBytes({"John Doe", "06-30-89", 0, 0}, 3);
  testing_users::PutText(r, kDataPhoneOffset, "47-555-0101");
  testing_users::PutText(r, kHomePhoneOffset, "47-555-0202");
  r[kUserFlagsOffset] = static_cast<char>(0x91);
  // 0x8001 stored: compares and prints as a negative level.
  r[kSecurityLevelOffset] = 0x01;
  // The low byte comes first: 0x01 and then 0x80 make 0x8001, which as a signed 16-bit value is
  // 32769 - 65536 = -32767.
  r[kSecurityLevelOffset + 1] = static_cast<char>(0x80);
  testing_users::PutI16(r, kUploadsOffset, 12);
  testing_users::PutI16(r, kDownloadsOffset, 345);
  testing_users::PutI16(r, kUploadKbOffset, 6789);
  testing_users::PutI16(r, kDownloadKbOffset, -2);
  UserRecord u = DecodeUserRecord(Bytes(r));
  EXPECT_EQ(u.Name, "John Doe");
  EXPECT_EQ(u.City, "Oslo");
  EXPECT_EQ(u.DataPhone, "47-555-0101");
  EXPECT_EQ(u.HomePhone, "47-555-0202");
  EXPECT_EQ(u.LastDate, "06-30-89");
  EXPECT_EQ(u.UserFlags, 0x91);
  EXPECT_EQ(u.SecurityLevel, -32767);
  EXPECT_EQ(u.Uploads, 12);
  EXPECT_EQ(u.Downloads, 345);
  EXPECT_EQ(u.UploadKb, 6789);
  EXPECT_EQ(u.DownloadKb, -2);
}

// The seed is fixed, so a failing round can be repeated. A name length byte of 200, for example,
// decodes to at most 35 characters; encoding must put the 200 back and not 35, which works only
// because an unchanged text is left as raw has it.
TEST(UserRecord, EncodingAnUnchangedRecordGivesItsBytesBack) {
  // Random bytes include length bytes beyond their field's width.
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> in(kUserRecordSize);
    for (uint8_t& b : in) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> out(kUserRecordSize);
    EncodeUserRecord(DecodeUserRecord(in), out);
    ASSERT_EQ(in, out) << "round " << round;
  }
}

TEST(UserRecord, ChangedFieldsAreTheOnlyChangedBytes) {
  std::string before = UserBytes({"Ann Berg", "01-02-89", 20, 0x10}, 9);
  UserRecord u = DecodeUserRecord(Bytes(before));
  // Both bytes of the level change: 20 is stored as 14 00 and 0x0105 as 05 01, so swapped or
  // half-written bytes would show.
  u.SecurityLevel = 0x0105;
  u.UserFlags |= kUserDeletedBit;
  // The target starts as zeros, not as a copy of before, so each byte that matches below must have
  // been written by the encoder.
  std::string after(kUserRecordSize, '\0');
  EncodeUserRecord(u, {reinterpret_cast<uint8_t*>(after.data()), after.size()});
  for (size_t i = 0; i < kUserRecordSize; ++i) {
    if (i == kUserFlagsOffset) {
      EXPECT_EQ(static_cast<uint8_t>(after[i]), 0x11);
    } else if (i == kSecurityLevelOffset) {
      EXPECT_EQ(after[i], 0x05);
    } else if (i == kSecurityLevelOffset + 1) {
      EXPECT_EQ(after[i], 0x01);
    } else {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  // A shorter name keeps the old characters behind its length byte.
  u.Name = "Ann";
  // u.raw still holds "Ann Berg", so only the length byte goes from 8 to 3 and " Berg" stays
  // behind the new end.
  EncodeUserRecord(u, {reinterpret_cast<uint8_t*>(after.data()), after.size()});
  EXPECT_EQ(after[kNameOffset], 3);
  EXPECT_EQ(after.substr(1, 35), before.substr(1, 35));
}

// The year is compared as text with "88": "88" itself gives 2088, "89" gives 1989, and "9A" sorts
// after "88" and so gets 19 in front.
TEST(UserLastCallDate, PivotsTwoDigitYearsAt89) {
  struct Case {
    const char* last_date;
    const char* want;
  } cases[] = {
      {"12-31-88", "20881231"}, {"01-15-89", "19890115"}, {"06-30-88", "20880630"},
      {"06-30-89", "19890630"}, {"12-04-99", "19991204"}, {"01-01-00", "20000101"},
      {"02-29-9A", "199A0229"},  // malformed, still 8 characters, compared as text
  };
  for (const Case& c : cases) {
    UserRecord u = DecodeUserRecord(Bytes(UserBytes({"X", c.last_date}, 1)));
    EXPECT_EQ(UserLastCallDate(u), c.want) << c.last_date;
  }
}

TEST(UserLastCallDate, ReadsTheStoredCharactersWhateverTheLength) {
  std::string r = UserBytes({"X", "07-04-90"}, 1);
  // With a length byte of 0 the decoded LastDate has no characters, so the expected date can come
  // only from the bytes kept in raw.
  r[kLastDateOffset] = 0;
  EXPECT_EQ(UserLastCallDate(DecodeUserRecord(Bytes(r))), "19900704");
}

// The file ends in 7 bytes that are too few for a record; they must neither match nor leave an I/O
// error behind. Two records share the name JOHN DOE once upper-cased, and their levels 10 and 20
// tell which one was taken.
TEST(FindUser, MatchesTheUpperCasedNameAndTakesTheFirst) {
  UserToolsRun t;
  t.platform.PutFile("C:\\USERS.BBS", UsersFile({{"Kari Nordmann", "01-01-89", 5},
                                                 {"John Doe", "01-01-89", 10},
                                                 {"JOHN DOE", "01-01-89", 20},
                                                 {"P\x86l", "01-01-89", 30}}) +
                                          "partial");
  t.platform.ClearLog();
  UserRecord u;
  ASSERT_TRUE(FindUser(t.run, "JOHN DOE", &u));
  EXPECT_EQ(u.Name, "John Doe");
  EXPECT_EQ(u.SecurityLevel, 10);
  ASSERT_TRUE(FindUser(t.run, "P\x8fL", &u));  // code page 865 a-ring
  EXPECT_EQ(u.SecurityLevel, 30);
  UserRecord untouched;
  untouched.Name = "kept";
  // "JOHN" is only the beginning of a stored name: the whole name has to match, and a failed
  // search must leave the caller's record as it was.
  EXPECT_FALSE(FindUser(t.run, "JOHN", &untouched));
  EXPECT_EQ(untouched.Name, "kept");
  for (const std::string& line : t.platform.log()) EXPECT_FALSE(line.starts_with("write")) << line;
  EXPECT_EQ(t.platform.OpenHandles(), 0u);
  EXPECT_EQ(TakeIoError(t.run), kNoError);
}

TEST(FindUser, AMissingUserFileIsFatal) {
  UserToolsRun t;
  UserRecord u;
  try {
    FindUser(t.run, "JOHN DOE", &u);
    // FAIL records the failure and returns from the test without throwing, so the handler below
    // sees only what the search threw.
    FAIL() << "no fatal error";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, "THE USERFILE COULD NOT BE FOUND");
  }
  try {
    FindUsers(t.run, {"JOHN DOE"});
    FAIL() << "no fatal error";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, "THE USERFILE COULD NOT BE FOUND");
  }
}

TEST(FindUsers, GivesWhatFindUserGivesForEachNameInOnePass) {
  UserToolsRun t;
  // Over two read windows, with the sought names late in the file.
  std::vector<testing_users::FixtureUser> users;
  // The 903 records take 903 * 158 = 142,674 bytes, and the names sought at the end lie beyond 900
  // * 158 = 142,200, apart from CALLER 899 just before them.
  for (int i = 0; i < 900; ++i) users.push_back({"Caller " + std::to_string(i), "01-01-89", 1});
  users.push_back({"John Doe", "01-01-89", 10});
  users.push_back({"JOHN DOE", "01-01-89", 20});
  users.push_back({"P\x86l", "01-01-89", 30});
  t.platform.PutFile("C:\\USERS.BBS", UsersFile(users) + "partial");
  // "CALLER 9" must find that caller and not 90 or 899, and NOBODY must be absent from the result,
  // which leaves four entries for five names.
  const std::set<std::string> names = {"JOHN DOE", "P\x8fL", "CALLER 899", "NOBODY", "CALLER 9"};
  t.platform.ClearLog();
  auto found = FindUsers(t.run, names);
  int opens = 0;
  // The log is read before the FindUser calls further down, whose own opens would otherwise be
  // counted.
  for (const std::string& line : t.platform.log()) {
    EXPECT_FALSE(line.starts_with("write")) << line;
    opens += line.starts_with("open");
  }
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(found.size(), 4u);
  for (const std::string& name : names) {
    UserRecord one;
    bool alone = FindUser(t.run, name, &one);
    ASSERT_EQ(found.count(name) == 1, alone) << name;
    if (alone) {
      // Comparing raw covers the whole record, so taking the second JOHN DOE would show by its
      // level bytes.
      EXPECT_EQ(found.at(name).raw, one.raw) << name;
    }
  }
  EXPECT_EQ(found.at("JOHN DOE").SecurityLevel, 10);  // the first of two
  EXPECT_EQ(t.platform.OpenHandles(), 0u);
  EXPECT_EQ(TakeIoError(t.run), 0);
}

}  // namespace
}  // namespace quorvane
