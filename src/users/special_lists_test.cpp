/*
 * Checks the header parser on its own, then drives the lists through MarkAndListUsers, which
 * erases, walks USERS.BBS and appends in one call. The expected lists are spelled out in full, so
 * blank lines, column widths and the order of callers are all part of what is tested.
 */
#include "users/special_lists.h"

#include <gtest/gtest.h>

#include "users/mark_users.h"
#include "users/testing/user_fixtures.h"

namespace quorvane {
namespace {

using testing_users::UsersFile;
using testing_users::UserToolsRun;

// An empty name and no name are different results: "** answered" gives an empty string, while a
// header lacking the word gives nullopt.
TEST(InfoSectionName, NameStandsBetweenColumnFourAndAnswered) {
  struct Case {
    const char* line;
    std::optional<std::string> want;
  } cases[] = {
      {"** John Doe answered the questionnaire", "John Doe"},
      {"** John Doe answered", "John Doe"},
      {"**XJohn answered", "John"},                    // column 3 is skipped whatever it holds
      {"** Ann answered, and answered again", "Ann"},  // the first "answered" counts
      {"** answered", ""},
      {"**answered", ""},
      {"** John Doe replied", std::nullopt},
      {"* John Doe answered", std::nullopt},
      {" ** John Doe answered", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(InfoSectionName(c.line), c.want) << c.line;
}

// Sections are split and mixed on purpose: John Doe and Kari have two each, the capitals belong to
// someone else because case counts, and the header without "answered" must cut off Kari's first
// section. The preamble stands before any header and belongs to nobody.
constexpr char kInfo[] =
    "preamble line\r\n"
    "** John Doe answered the questionnaire\r\n"
    "Likes: modems\r\n"
    "** John Doe answered again\r\n"
    "Second section\r\n"
    "** JOHN DOE answered in capitals\r\n"
    "not his\r\n"
    "** Kari answered\r\n"
    "Kari line\r\n"
    "**no name here\r\n"
    "after a header that names nobody\r\n"
    "** Kari answered once more\r\n"
    "Kari again\r\n";

// The number in a list is the caller's place in USERS.BBS, not a running count: Per Hansen is 4
// although deleted caller 3 is left out. A protected caller is listed like others.
TEST(SpecialLists, ListsCallersOfTheLevelWithTheirInfoSections) {
  UserToolsRun t;
  t.platform.PutFile("C:\\USERS.BBS", UsersFile({{"John Doe", "01-01-89", 10, 0},
                                                 {"Ann Berg", "01-01-89", 20, 0},
                                                 {"Old One", "01-01-89", 10, kUserDeletedBit},
                                                 {"Per Hansen", "01-01-89", 10, kProtectedBit},
                                                 {"Kari", "01-01-89", 10, 0}}));
  t.platform.PutFile("C:\\INFO.TXT", kInfo);
  // Old text that must be gone afterwards; without the erasing step the new callers would be added
  // below it and no header written.
  t.platform.PutFile("C:\\LISTS\\L10.TXT", "last run's list\r\n");
  t.platform.PutFile("C:\\L30.TXT", "last run's list\r\n");
  // Two entries share level 20, so one caller has to reach both lists.
  t.run.settings.SpecialLists = {{10, "LISTS\\L10.TXT", "INFO.TXT"},
                                 {20, "L20.TXT", "GONE.TXT"},
                                 {30, "L30.TXT", ""},
                                 {20, "L20B.TXT", ""}};
  MarkAndListUsers(t.run);
  EXPECT_EQ(t.platform.Contents("C:\\LISTS\\L10.TXT"),
            "\r\n"
            "Special list of users with security-level    10\r\n"
            "\r\n"
            "NUMBER   NAME\r\n"
            "     1   John Doe\r\n"
            "\r\n"
            "Likes: modems\r\n"
            "Second section\r\n"
            "\r\n"
            "     4   Per Hansen\r\n"
            "\r\n"
            "***** NO INFO ABOUT THIS USER *****\r\n"
            "\r\n"
            "     5   Kari\r\n"
            "\r\n"
            "Kari line\r\n"
            "Kari again\r\n"
            "\r\n");
  // An info file that cannot be opened: no section found.
  EXPECT_EQ(t.platform.Contents("C:\\L20.TXT"),
            "\r\n"
            "Special list of users with security-level    20\r\n"
            "\r\n"
            "NUMBER   NAME\r\n"
            "     2   Ann Berg\r\n"
            "\r\n"
            "***** NO INFO ABOUT THIS USER *****\r\n"
            "\r\n");
  // With no info file named, neither the blank lines nor the no-info line follow the caller.
  EXPECT_EQ(t.platform.Contents("C:\\L20B.TXT"),
            "\r\n"
            "Special list of users with security-level    20\r\n"
            "\r\n"
            "NUMBER   NAME\r\n"
            "     2   Ann Berg\r\n");
  // Erased at the start, and nobody of level 30 to create it again.
  EXPECT_FALSE(t.platform.Exists("C:\\L30.TXT"));
  EXPECT_EQ(t.platform.console(), "Creating special user lists\n");
  EXPECT_EQ(t.platform.OpenHandles(), 0u);
}

TEST(SpecialLists, NegativeLevelsAndTwoDigitNumbersAlign) {
  UserToolsRun t;
  // Ten fillers of another level push Low to number 11, which gives the number column two digits.
  std::vector<testing_users::FixtureUser> users(10, {"Filler", "01-01-89", 1, 0});
  users.push_back({"Low", "01-01-89", -5, 0});
  t.platform.PutFile("C:\\USERS.BBS", UsersFile(users));
  t.run.settings.SpecialLists = {{-5, "NEG.TXT", ""}};
  MarkAndListUsers(t.run);
  EXPECT_EQ(t.platform.Contents("C:\\NEG.TXT"),
            "\r\n"
            "Special list of users with security-level    -5\r\n"
            "\r\n"
            "NUMBER   NAME\r\n"
            "    11   Low\r\n");
}

// The CR and the LF each become one blank in the list, while control characters such as 08 and 09
// come through unchanged.
TEST(SpecialLists, ANameHoldingLineEndsStaysOnItsLine) {
  // Found by fuzzing the user file: the name's own CR and LF split the list.
  UserToolsRun t;
  t.platform.PutFile("C:\\USERS.BBS", UsersFile({{"\x08\x09\x0A\x0BAl\rX", "01-01-89", 0, 0}}));
  t.run.settings.SpecialLists = {{0, "ALL.TXT", ""}};
  MarkAndListUsers(t.run);
  EXPECT_EQ(t.platform.Contents("C:\\ALL.TXT"),
            "\r\n"
            "Special list of users with security-level     0\r\n"
            "\r\n"
            "NUMBER   NAME\r\n"
            "     1   \x08\x09 \x0BAl X\r\n");
}

// Ann starts at level 10 and reaches the level 5 list only through the rule, so the list is chosen
// by the level the marking has just set.
TEST(SpecialLists, AListThatCannotBeCreatedIsFatalAndKeepsTheMarksMade) {
  UserToolsRun t;
  t.platform.PutFile("C:\\USERS.BBS", UsersFile({{"Ann", "01-01-89", 10, 0}}));
  t.run.settings.MarkUserRules = {{90, 32767, 5, ""}};
  // The drive has no NODIR directory, so the list can be neither appended to nor created.
  t.run.settings.SpecialLists = {{5, "NODIR\\L5.TXT", ""}};
  try {
    MarkAndListUsers(t.run);
    FAIL() << "no fatal error";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, "THE SPECIAL LIST NAME \"NODIR\\L5.TXT\" IS NOT A LEGAL FILENAME");
  }
  // Ann was lowered to 5 before her list failed; the change is in the file.
  EXPECT_EQ(t.platform.Contents("C:\\USERS.BBS"), UsersFile({{"Ann", "01-01-89", 5, 0}}));
  // The user file must be closed even though the fatal stop leaves the pass halfway by exception.
  EXPECT_EQ(t.platform.OpenHandles(), 0u);
}

}  // namespace
}  // namespace quorvane
