/*
 * Runs ParseCommandLine over a table of word lists and compares the action, the what-if flag and
 * the remaining DOS words with those expected.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Words = std::vector<std::string>;

TEST(ParseCommandLine, TakesOnlyTheLinuxOptionsAndKeepsTheDosWordsInOrder) {
  using A = CommandLine::Action;
  struct Case {
    Words args;
    A action;
    bool what_if;
    // Collected whatever the action is: "ROBOT --version" still yields ROBOT, though main then
    // starts no run.
    Words dos_words;
  } cases[] = {
      {{}, A::kRun, false, {}},
      {{"robot", "-ALT.CTL", "MAINT"}, A::kRun, false, {"robot", "-ALT.CTL", "MAINT"}},
      {{"--help"}, A::kHelp, false, {}},
      {{"ROBOT", "--version"}, A::kVersion, false, {"ROBOT"}},
      {{"--version", "--help"}, A::kHelp, false, {}},
      {{"--what-if"}, A::kRun, true, {}},
      {{"MAINT", "--what-if", "-X.CTL"}, A::kRun, true, {"MAINT", "-X.CTL"}},
      // Anything else stays a DOS word: "--HELP" names the control file "-HELP".
      {{"--HELP", "--whatif", "-"}, A::kRun, false, {"--HELP", "--whatif", "-"}},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    // Names the failing case by its first word; front() must not be called on the empty list,
    // hence the fixed label.
    std::string label = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(line.action, c.action) << label;
    EXPECT_EQ(line.what_if, c.what_if) << label;
    EXPECT_EQ(line.dos_words, c.dos_words) << label;
  }
}

}  // namespace
}  // namespace quorvane
