// The keyword tables of the control file and the value forms their handlers
// share. A handler gets the ValueText of its line: empty, or ending in one
// blank, never starting with one and never holding two in a row.
#ifndef QUORVANE_CONFIG_KEYWORDS_H_
#define QUORVANE_CONFIG_KEYWORDS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvane {

struct RunContext;

using KeywordHandler = void (*)(RunContext& run, std::string* value_text);

struct Keyword {
  std::string_view name;
  KeywordHandler handle;
};

// The file area lists and the report (keywords_filelists.cpp).
std::span<const Keyword> FileListKeywords();
// Users, greetings, message base and log library (keywords_jobs.cpp).
std::span<const Keyword> JobKeywords();
// The forwarding and area maintenance robots (robot_keywords.cpp).
std::span<const Keyword> RobotKeywords();

// The remaining ValueText less its final blank; empty stays empty. Also the
// form of a file name taken from the rest.
std::string RestWithoutLast(const std::string& value_text);
// text cut to width characters.
std::string Cut(std::string_view text, size_t width);
// Whether the file opens for reading; it is closed again. An empty name never opens.
bool FileOpens(RunContext& run, const std::string& name);
// The run date stepped back one day days times (none for days below 1).
std::string DaysBeforeRunDate(const RunContext& run, int16_t days);

}  // namespace quorvane

#endif  // QUORVANE_CONFIG_KEYWORDS_H_
