/*
 * Checks how passwords are matched, looked up and judged, and how changed ones are written back
 * into the control file. The first tests call the functions on small tables; the rewrite tests put
 * a control file on a memory platform, run RewritePasswordLines and compare the whole file. The
 * last one makes disk operations fail in turn to show that the file is replaced completely or left
 * alone.
 */
#include "areamgr/passwords.h"

#include <gtest/gtest.h>

#include "areamgr/testing/areamgr_fixture.h"
#include "platform/fault_platform.h"

namespace quorvane {
namespace {

using testing_areamgr::AreaManagerFixture;
using testing_areamgr::CrLf;

TEST(PasswordMatchesTest, WholeSubjectOfAnyEntryOfTheNode) {
  const std::vector<PasswordEntry> table = {
      {"2/5", "OLD"}, {"2/5", "OTHER"}, {"12/50", "X"}, {"3/1", ""}};
  struct Case {
    const char* node;
    const char* subject;
    bool matches;
  };
  // Node and subject must both match as a whole: 12/5 does not match the entry for 12/50, and a
  // leading blank or a further word spoils the subject. A node with several entries may use the
  // password of either.
  const Case cases[] = {
      {"2/5", "OLD", true},   {"2/5", "old", true}, {"2/5", "Other", true}, {"2/5", "OLD X", false},
      {"2/5", " OLD", false}, {"2/5", "X", false},  {"12/5", "X", false},   {"12/50", "x", true},
      {"2/50", "X", false},   {"3/1", "", false},  // an entry without a password lets nobody in
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordMatches(table, c.node, c.subject), c.matches) << c.node << " " << c.subject;
  }
  EXPECT_FALSE(PasswordMatches({}, "2/5", ""));
}

TEST(LinkPasswordTest, FirstEntryCutToASubject) {
  const std::vector<PasswordEntry> table = {
      {"2/5", std::string(80, 'A')}, {"2/5", "B"}, {"3/1", "C"}};
  // The first entry wins even though the second would fit without a cut: 80 characters shrink to
  // the 71 of a subject. The text 3/ finds nothing, since a mere beginning of 3/1 is not enough.
  EXPECT_EQ(LinkPassword(table, "2/5"), std::string(71, 'A'));
  EXPECT_EQ(LinkPassword(table, "3/1"), "C");
  EXPECT_EQ(LinkPassword(table, "3/"), "");
}

TEST(IsSafePasswordTest, OneWordOfPrintableCharacters) {
  EXPECT_TRUE(IsSafePassword("NEW-PW_1!"));
  // Bytes above 0x7F pass only because the check compares them as unsigned; as signed characters
  // they would be negative and count as control characters.
  EXPECT_TRUE(IsSafePassword("\x9B\x86"));  // national letters
  for (std::string bad : {"", "A B", "A\x1a", "A\tB", "\x01", "A\x7f"}) {
    EXPECT_FALSE(IsSafePassword(bad)) << bad;
  }
}

class RewriteTest : public AreaManagerFixture {
 protected:
  RewriteTest() { run.settings.ControlFileName = "QUORVANE.CTL"; }
};

// The second line for 2/5 gets the second entry for 2/5, not the first. Spelling and spacing
// before the node stay, while the comment behind the password is dropped. PASSWORDLIKE starts with
// the keyword but has no second word, so it is left alone, and the line of 300 characters must
// survive uncut.
TEST_F(RewriteTest, EachLineKeepsItsNodeAndGetsItsEntry) {
  platform.PutFile("C:\\QUORVANE.CTL",
                   CrLf({"MATRIX C:\\NET", "PASSWORD 2/5 OLD", "Password   12/50 other ; a comment",
                         "PASSWORD 2/5 SECOND", "PASSWORDLIKE", std::string(300, ';')}));
  run.settings.PasswordList = {{"2/5", "NEW"}, {"12/50", "OTHER"}, {"2/5", "SECOND"}};
  RewritePasswordLines(run);
  EXPECT_EQ(platform.Contents("C:\\QUORVANE.CTL"),
            CrLf({"MATRIX C:\\NET", "PASSWORD 2/5 NEW", "Password   12/50 OTHER",
                  "PASSWORD 2/5 SECOND", "PASSWORDLIKE", std::string(300, ';')}));
  EXPECT_EQ(platform.console(), "Updating QUORVANE.CTL PASSWORD ENTRYS\n");
  EXPECT_EQ(platform.OpenHandles(), 0u);
}

// 4/4 has no entry, so even its extra word stays. For 2/5 everything behind the node is replaced,
// A and B alike.
TEST_F(RewriteTest, ALineForAnUnknownNodeStaysAsItWas) {
  platform.PutFile("C:\\QUORVANE.CTL", CrLf({"PASSWORD 4/4 FOUR extra", "PASSWORD 2/5 A B"}));
  run.settings.PasswordList = {{"2/5", "NEW"}};
  RewritePasswordLines(run);
  EXPECT_EQ(platform.Contents("C:\\QUORVANE.CTL"),
            CrLf({"PASSWORD 4/4 FOUR extra", "PASSWORD 2/5 NEW"}));
}

TEST_F(RewriteTest, ControlFileGivenByPathIsReplacedWhereItIs) {
  platform.PutFile("D:\\CFG\\ALT.CTL", CrLf({"PASSWORD 2/5 OLD"}));
  run.settings.ControlFileName = "D:\\CFG\\ALT.CTL";
  run.settings.PasswordList = {{"2/5", "NEW"}};
  RewritePasswordLines(run);
  EXPECT_EQ(platform.Contents("D:\\CFG\\ALT.CTL"), CrLf({"PASSWORD 2/5 NEW"}));
  EXPECT_EQ(platform.console(), "Updating D:\\CFG\\ALT.CTL PASSWORD ENTRYS\n");
}

TEST_F(RewriteTest, MissingControlFileIsReported) {
  run.settings.PasswordList = {{"2/5", "NEW"}};
  RewritePasswordLines(run);
  EXPECT_EQ(platform.console(),
            "Updating QUORVANE.CTL PASSWORD ENTRYS\nQUORVANE.CTL COULD NOT BE READ --- EXITING\n");
  // A failed read must not create an empty control file.
  EXPECT_FALSE(platform.Exists("C:\\QUORVANE.CTL"));
}

TEST(RewriteFaultTest, AnyFailureLeavesTheControlFileAsItWas) {
  const std::string old_text = CrLf({"MAXLEVEL 10", "PASSWORD 2/5 OLD", "PASSWORD 3/1 X"});
  const std::string new_text = CrLf({"MAXLEVEL 10", "PASSWORD 2/5 NEW", "PASSWORD 3/1 X"});
  // Raising k moves the first failure one operation further along the rewrite.
  for (int k = 1; k <= 12; ++k) {
    for (FaultMode mode : {FaultMode::kOnce, FaultMode::kFromThenOn}) {
      MemoryPlatform memory;
      memory.PutFile("C:\\QUORVANE.CTL", old_text);
      FaultPlatform faults(memory);
      faults.FailFrom(k, kDiskWriteError, mode);
      Dos dos(faults);
      RunContext run(dos);
      run.settings.PasswordList = {{"2/5", "NEW"}, {"3/1", "X"}};
      RewritePasswordLines(run);
      // When k lies beyond the operations the rewrite uses, nothing is injected and the new text
      // is expected; otherwise the old text must be intact.
      EXPECT_EQ(memory.Contents("C:\\QUORVANE.CTL"),
                faults.injected_failures() > 0 ? old_text : new_text)
          << "failure at operation " << k;
      EXPECT_EQ(memory.Files().size(), 1u) << "no temporary file is left, k = " << k;
      EXPECT_EQ(memory.OpenHandles(), 0u);
    }
  }
}

}  // namespace
}  // namespace quorvane
