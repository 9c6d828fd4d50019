#include "logscan/templates.h"

#include <string>

#include "util/text.h"

namespace quorvane {

namespace {

// The text before the first blank; empty for a name of one word.
std::string_view FirstName(std::string_view name) {
  size_t blank = name.find(' ');
  return blank == std::string_view::npos ? std::string_view() : name.substr(0, blank);
}

// The text after the first blank; the whole name for a name of one word.
std::string_view LastName(std::string_view name) {
  size_t blank = name.find(' ');
  return blank == std::string_view::npos ? name : name.substr(blank + 1);
}

}  // namespace

void ReplaceMacro(std::string* line, std::string_view macro, std::string_view value) {
  if (macro.empty()) return;
  size_t from = 0;
  for (size_t pos; (pos = line->find(macro, from)) != std::string::npos;) {
    line->replace(pos, macro.size(), value);
    from = pos + value.size();
    if (line->size() > kMaxText) line->resize(kMaxText);
  }
}

void ExpandMacros(std::string* line, std::string_view caller_name, const UserRecord& user,
                  std::string_view sysop_name) {
  struct Macro {
    std::string_view code;
    std::string value;
  };
  // The order of replacement.
  const Macro macros[] = {
      {"$uuk", std::to_string(user.UploadKb)},
      {"$udk", std::to_string(user.DownloadKb)},
      {"$uuf", std::to_string(user.Uploads)},
      {"$udf", std::to_string(user.Downloads)},
      {"$uf", std::string(FirstName(caller_name))},
      {"$ul", std::string(LastName(caller_name))},
      {"$uc", user.City},
      {"$uh", user.HomePhone},
      {"$ud", user.DataPhone},
      {"$us", std::to_string(user.SecurityLevel)},
      {"$u", std::string(caller_name)},
      {"$sf", std::string(FirstName(sysop_name))},
      {"$sl", std::string(LastName(sysop_name))},
      {"$s", std::string(sysop_name)},
  };
  for (const Macro& macro : macros) ReplaceMacro(line, macro.code, macro.value);
}

}  // namespace quorvane
