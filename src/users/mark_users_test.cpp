/*
 * Runs MarkAndListUsers over user files held in memory and compares the resulting file, console
 * and report with exact expected contents. A table drives the marking rules with one user per
 * case; the other tests cover the pass over several records, the wording for lists and purge, and
 * what happens around the open of the user file. The fixtures encode users into record bytes, for
 * the input as well as for the expected file.
 */
#include "users/mark_users.h"

#include <gtest/gtest.h>

#include <vector>

#include "users/testing/user_fixtures.h"

namespace quorvane {
namespace {

using testing_users::FixtureUser;
using testing_users::UserBytes;
using testing_users::UsersFile;
using testing_users::UserToolsRun;

// A marking rule without its cut-off date, which the pass works out from the run date.
struct Rule {
  int16_t days, highest, new_level;
};

void SetRules(RunContext& run, const std::vector<Rule>& rules) {
  for (const Rule& r : rules) {
    // The empty CutoffDate is filled in by MarkAndListUsers before it reads the first record.
    run.settings.MarkUserRules.push_back({r.days, r.highest, r.new_level, ""});
  }
}

// Run date 4 December 1989: 90 days back is 5 September, 70 days 25 September.
TEST(MarkAndListUsers, MarkingRules) {
  // The user is given as name, last call (month-day-year), level and flags. want_marks counts rule
  // hits, not users: in the chained case the 30-day rule lowers 10 to 5, then the 60-day rule,
  // whose cut-off is 5 October, deletes the same user, so the name appears twice. A last call on 6
  // October misses that second cut-off by a day. Where the level is raised to 20, the second rule
  // no longer applies, as its highest level is 10.
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    FixtureUser user;
    int16_t want_level;
    uint8_t want_flags;
    int want_marks;
  } cases[] = {
      {"90 days, any level: deleted", {{90, 32767, -1}}, {"A", "09-05-89", 10, 0}, 10, 0x01, 1},
      {"one day short of 90", {{90, 32767, -1}}, {"A", "09-06-89", 10, 0}, 10, 0x00, 0},
      {"lowered to new level", {{90, 10, 5}}, {"A", "01-01-89", 10, 0}, 5, 0x00, 1},
      {"above highest level", {{90, 10, 5}}, {"A", "01-01-89", 11, 0}, 11, 0x00, 0},
      {"already at new level", {{90, 10, 5}}, {"A", "01-01-89", 5, 0}, 5, 0x00, 0},
      {"protected", {{90, 32767, -1}}, {"A", "01-01-89", 10, 0x10}, 10, 0x10, 0},
      {"already deleted", {{90, 32767, 20}}, {"A", "01-01-89", 10, 0x01}, 10, 0x01, 0},
      {"other flag bits kept", {{90, 32767, -1}}, {"A", "01-01-89", 10, 0x84}, 10, 0x85, 1},
      {"year 88 is 2088", {{90, 32767, -1}}, {"A", "06-30-88", 10, 0}, 10, 0x00, 0},
      {"year 89 is 1989", {{90, 32767, -1}}, {"A", "06-30-89", 10, 0}, 10, 0x01, 1},
      {"chained: lowered, then deleted",
       {{30, 10, 5}, {60, 5, -1}},
       {"A", "09-25-89", 10, 0},
       5,
       0x01,
       2},
      {"chained, second rule not yet due",
       {{30, 10, 5}, {60, 5, -1}},
       {"A", "10-06-89", 10, 0},
       5,
       0x00,
       1},
      {"raised level leaves the second rule",
       {{30, 10, 20}, {30, 10, 5}},
       {"A", "01-01-89", 10, 0},
       20,
       0x00,
       1},
      {"0 days: today is due", {{0, 32767, -1}}, {"A", "12-04-89", 10, 0}, 10, 0x01, 1},
      {"negative days: cut-off is today", {{-3, 32767, -1}}, {"A", "12-05-89", 10, 0}, 10, 0x00, 0},
      {"negative level is below 10", {{90, 10, 1}}, {"A", "01-01-89", -32767, 0}, 1, 0x00, 1},
  };
  // Dates compare as year-first text, so a last call in 2088 lies after every cut-off here and is
  // not due. With -3 days the loop that steps back never runs: the cut-off stays at today, 4
  // December, and a call on the 5th is later than that.
  for (const Case& c : cases) {
    UserToolsRun t;
    SetRules(t.run, c.rules);
    t.platform.PutFile("C:\\USERS.BBS", UserBytes(c.user, 4));
    t.OpenReport();
    MarkAndListUsers(t.run);
    // Only level and flags may differ from the input record. Marking sets one bit and keeps the
    // others: 0x84 becomes 0x85.
    FixtureUser want = c.user;
    want.level = c.want_level;
    want.flags = c.want_flags;
    EXPECT_EQ(t.platform.Contents("C:\\USERS.BBS"), UserBytes(want, 4)) << c.what;
    std::string console = "Flagging old users for deletion\n";
    std::string report = "The following user(s) has been marked due to inactivity:\r\n";
    for (int i = 0; i < c.want_marks; ++i) {
      console += "Marking user : A\n";
      report += "A\r\n";
    }
    // The NONE line stands for a pass that marked nobody, whether through dates, levels or a flag
    // that exempts the user.
    if (c.want_marks == 0) report += "   <<< NONE >>>\r\n";
    EXPECT_EQ(t.platform.console(), console) << c.what;
    EXPECT_EQ(t.Report(), report) << c.what;
    // The pass must not leave the user file open, whatever the rules did.
    EXPECT_EQ(t.platform.OpenHandles(), 0u) << c.what;
  }
}

// After each read the position is one past the record, so a mark seeks back by one and writes.
// That leaves the position at the next record, and the pass goes on to "Recent Too" and "Old Two"
// without skipping or repeating any.
TEST(MarkAndListUsers, RewritesOnlyTheMarkedRecordsAndKeepsAPartialOne) {
  UserToolsRun t;
  SetRules(t.run, {{90, 32767, -1}});
  std::vector<FixtureUser> users = {{"Recent", "12-01-89"},
                                    {"Old One", "01-01-89"},
                                    {"Recent Too", "11-30-89"},
                                    {"Old Two", "02-02-89"}};
  // Its last call is old enough for the rule, but the pass counts whole records only, so these 100
  // bytes are neither read as a user nor changed.
  std::string partial = UserBytes({"Old Partial", "01-01-89"}, 9).substr(0, 100);
  t.platform.PutFile("C:\\USERS.BBS", UsersFile(users) + partial);
  MarkAndListUsers(t.run);
  users[1].flags = users[3].flags = kUserDeletedBit;
  EXPECT_EQ(t.platform.Contents("C:\\USERS.BBS"), UsersFile(users) + partial);
  EXPECT_EQ(t.platform.console(),
            "Flagging old users for deletion\nMarking user : Old One\nMarking user : Old Two\n");
  // 90 days before 4 December 1989; the date stays in the rule after the pass.
  EXPECT_EQ(t.run.settings.MarkUserRules[0].CutoffDate, "19890905");
}

TEST(MarkAndListUsers, ReportLinesWithListsAndPurge) {
  UserToolsRun t;
  t.run.settings.SpecialLists = {{10, "L10.TXT", ""}, {20, "L20.TXT", ""}};
  // In this call the setting only adds a report line; the records themselves are removed by
  // PurgeUsers, which does not run here.
  t.run.settings.PURGEUSER = true;
  t.platform.PutFile("C:\\USERS.BBS", UsersFile({{"Ann", "01-01-89", 10}}));
  t.OpenReport();
  MarkAndListUsers(t.run);
  // Without a MARKUSER rule "<<< NONE >>>" stands without its heading.
  EXPECT_EQ(t.Report(),
            "   <<< NONE >>>\r\n"
            "Your special user lists has been created.\r\n"
            "Your userlist has been purged.\r\n");
  EXPECT_EQ(t.platform.console(), "Creating special user lists\n");
  // Ann has level 10, so the list for level 20 gets no caller and no file, though the report still
  // speaks of both lists.
  EXPECT_TRUE(t.platform.Exists("C:\\L10.TXT"));
  EXPECT_FALSE(t.platform.Exists("C:\\L20.TXT"));
}

TEST(MarkAndListUsers, OneListIsNamedInTheSingular) {
  UserToolsRun t;
  t.run.settings.SpecialLists = {{10, "L10.TXT", ""}};
  SetRules(t.run, {{90, 32767, -1}});
  t.platform.PutFile("C:\\USERS.BBS", UsersFile({{"Ann", "01-01-89", 10}}));
  t.OpenReport();
  MarkAndListUsers(t.run);
  // Ann was marked, so the heading is followed by her name and there is no NONE line.
  EXPECT_EQ(t.Report(),
            "The following user(s) has been marked due to inactivity:\r\n"
            "Ann\r\n"
            "Your special user list has been created.\r\n");
  EXPECT_EQ(t.platform.console(),
            "Flagging old users for deletion\nCreating special user list\nMarking user : Ann\n");
  // Marked in this pass: no longer listed, and the list was never created.
  EXPECT_FALSE(t.platform.Exists("C:\\L10.TXT"));
}

TEST(MarkAndListUsers, MissingUserFileEndsThePassAfterErasingTheLists) {
  UserToolsRun t;
  SetRules(t.run, {{90, 32767, -1}});
  t.run.settings.SpecialLists = {{10, "L10.TXT", ""}};
  t.run.settings.PURGEUSER = true;
  // The lists are erased before the user file is opened, so this old list goes even though no new
  // one can be made.
  t.platform.PutFile("C:\\L10.TXT", "old list\r\n");
  t.OpenReport();
  MarkAndListUsers(t.run);
  EXPECT_EQ(t.platform.console(),
            "Flagging old users for deletion\nCreating special user list\n"
            "THE USERFILE COULD NOT BE FUOND\n");
  // The early return skips the NONE, list and purge lines, so the report ends with its heading.
  EXPECT_EQ(t.Report(), "The following user(s) has been marked due to inactivity:\r\n");
  EXPECT_FALSE(t.platform.Exists("C:\\L10.TXT"));
  // The open for reading and writing must not leave an empty user file behind.
  EXPECT_FALSE(t.platform.Exists("C:\\USERS.BBS"));
}

TEST(MarkAndListUsers, AnEarlierFileErrorIsNotTakenForAMissingUserFile) {
  UserToolsRun t;
  SetRules(t.run, {{90, 32767, -1}});
  t.platform.PutFile("C:\\USERS.BBS", UsersFile({{"Old One", "01-01-89"}}));
  // Going by the error code after the open would take this for a failed open. The pass drops the
  // code and asks whether the file is open instead.
  t.dos.RecordFileError(kAccessDenied);  // left by an earlier job
  MarkAndListUsers(t.run);
  EXPECT_EQ(t.platform.console(), "Flagging old users for deletion\nMarking user : Old One\n");
}

}  // namespace
}  // namespace quorvane
