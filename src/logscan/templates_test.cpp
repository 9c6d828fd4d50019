/*
 * Checks how macros in template lines are filled in, from tables that pair a line with the exact
 * text wanted. User records are encoded to bytes by the fixture and decoded again, so the
 * ExpandMacros cases also depend on the field offsets. ReplaceMacro, which handles one macro, is
 * tested on plain strings.
 */
#include "logscan/templates.h"

#include <gtest/gtest.h>

#include "logscan/testing/logscan_fixture.h"

namespace quorvane {
namespace {

using testing_logscan::Caller;
using testing_logscan::CallerBytes;

UserRecord RecordOf(const Caller& caller) {
  std::string bytes = CallerBytes(caller, 1);
  return DecodeUserRecord(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ExpandMacros, ReplacesEachMacroInItsOrder) {
  Caller john{"John Doe"};
  Caller zorro{"Zorro"};
  Caller city_macro{"John Doe", "$uc"};
  Caller city_sysop{"John Doe", "near $s"};
  Caller big_kb{"John Doe"};
  // As an int16_t this is 40000 - 65536 = -25536, the number the "$uuk Kb" case wants.
  big_kb.upload_kb = static_cast<int16_t>(40000);  // stored as 40000
  struct Case {
    std::string line;
    // Passed apart from the record: the last case gives "$u" beside John Doe's record, and "$u" is
    // what comes out.
    std::string caller_name;
    const Caller* user;
    std::string want;
  } cases[] = {
      {"Dear $uf, you uploaded $uuf files ($uuk Kb).", "John Doe", &john,
       "Dear John, you uploaded 3 files (120 Kb)."},
      {"[$uf] [$ul]", "Zorro", &zorro, "[] [Zorro]"},
      {"$usx", "John Doe", &john, "20x"},
      {"$uuf/$udf/$uuk/$udk", "John Doe", &john, "3/7/120/450"},
      {"$uc $uh $ud", "John Doe", &john, "Oslo 22-111111 22-222222"},
      {"Hello $u!", "John Doe", &john, "Hello John Doe!"},
      {"$sf/$sl/$s", "John Doe", &john, "Erik/Hansen/Erik Hansen"},
      {"$uuk Kb", "John Doe", &big_kb, "-25536 Kb"},
      {"$fl and $U $S $", "John Doe", &john, "$fl and $U $S $"},
      // A city of "$uc" is not expanded again by "$uc", but "$u" still applies.
      {"$uc$uc", "John Doe", &city_macro,
       "John Doec"
       "John Doec"},
      {"From $uc", "John Doe", &city_sysop, "From near Erik Hansen"},
      {"$u$u", "$u", &john, "$u$u"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    ExpandMacros(&line, c.caller_name, RecordOf(*c.user), "Erik Hansen");
    EXPECT_EQ(line, c.want) << c.line;
  }
}

TEST(ExpandMacros, CutsAGrowingLineAt255) {
  // 254 characters, so the limit is only passed by expanding: the first "$s" makes it 250 + 11 + 2
  // = 263, and the cut at 255 keeps "Erik " and drops the second macro.
  std::string line = std::string(250, 'x') + "$s$s";
  ExpandMacros(&line, "John Doe", RecordOf({"John Doe"}), "Erik Hansen");
  EXPECT_EQ(line, std::string(250, 'x') + "Erik ");
}

// In "$f$fll" the macro is found at index 2; removing it joins "$f" and "l" to a new "$fl" that
// starts before the place where the search goes on.
TEST(ReplaceMacro, SearchesOnBehindTheInsertedText) {
  struct Case {
    std::string line, macro, value, want;
  } cases[] = {
      {"$fl", "$fl", "A.ZIP, B.ARC", "A.ZIP, B.ARC"},
      {"$fl$fl", "$fl", "$fl", "$fl$fl"},
      {"$f$fll", "$fl", "", "$fl"},  // the text left behind is not searched again
      {"none", "$fl", "x", "none"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    ReplaceMacro(&line, c.macro, c.value);
    EXPECT_EQ(line, c.want) << c.line;
  }
}

}  // namespace
}  // namespace quorvane
