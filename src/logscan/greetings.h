// Private messages on the FOLDER board: a greeting to each new caller and a
// thank-you to each uploader, built from the WELCOMEMSG and UPLOADMSG
// templates and posted through the message base. The text goes through the
// temporary file QUORVANE.$$$ and ends in the tear line "--- Quorvane 1.0",
// by which the cleanup knows these messages once they are received.
#ifndef QUORVANE_LOGSCAN_GREETINGS_H_
#define QUORVANE_LOGSCAN_GREETINGS_H_

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "run/run_context.h"
#include "users/user_record.h"

namespace quorvane {

inline constexpr char kGreetingTextFile[] = "QUORVANE.$$$";
inline constexpr size_t kGreetingLineWidth = 78;

// Breaks a template line at its last blank within the first 79 columns, the
// blank dropped, until what is left fits in 78; a piece with no blank there
// stays whole.
std::vector<std::string> WrapGreetingLine(std::string line);

// The USERS.BBS records of the callers one run greets, read in a single
// pass at the first look-up instead of one pass per greeting. Look-ups give
// what FindUser gives for the same name.
class GreetingUsers {
 public:
  // The names as handed over: new callers, and uploaders from their entries.
  explicit GreetingUsers(const std::vector<std::string>& names);
  // False when no record bears the name; fatal when USERS.BBS cannot be opened.
  bool Find(RunContext& run, std::string_view search_name, UserRecord* user);

 private:
  std::set<std::string> wanted_;
  bool read_ = false;
  std::map<std::string, UserRecord, std::less<>> found_;
};

// What the greetings of one run share: each template, read at its first use,
// and the text file QUORVANE.$$$, made at the first greeting and rewritten
// in place for each one after it: emptying a file to nothing and writing it
// again makes the host write it out and free its blocks on every greeting.
// Open before a unit, the file takes the rewrites at once instead of holding
// them for the unit's commit, which would sync a file erased right after.
class GreetingTexts {
 public:
  GreetingTexts() = default;
  GreetingTexts(const GreetingTexts&) = delete;
  GreetingTexts& operator=(const GreetingTexts&) = delete;
  // The template's lines, and the text file open; null when either failed
  // (the failure recorded in the Dos).
  const std::vector<std::string>* Prepare(RunContext& run, const std::string& template_name);
  // Makes the text file and keeps it open; a failure is left for Prepare.
  void Open(RunContext& run);
  // The text file holds text and nothing else; a failed write stays recorded.
  void Write(RunContext& run, std::string_view text);
  // Closes the file kept open by Open and erases it: it serves one run's
  // greetings, also when they end in a fatal error.
  void Finish(RunContext& run);

 private:
  std::map<std::string, std::vector<std::string>> templates_;
  bool made_ = false;
  RecordFile file_;    // kept open from Open on
  uint64_t size_ = 0;  // of the text in the file
};

// The name a greeting searches USERS.BBS for: the caller's name of the log
// ("JOHN DOE "), cut to 35, trimmed, capitals first, then upper-cased.
std::string GreetingSearchName(std::string_view name);

// Greets one name of the new callers ("JOHN DOE "). A caller missing from
// USERS.BBS gets nothing; a USERS.BBS that cannot be opened, or a text file
// that cannot be created, ends the run. Without users, USERS.BBS is searched
// for this one name; without texts, the templates and the text file are
// the greeting's own, and the text file is erased after it outside a unit.
void SendWelcome(RunContext& run, std::string_view new_caller, GreetingUsers* users = nullptr,
                 GreetingTexts* texts = nullptr);

// Thanks one uploader (an entry's text after " By ") for every upload entry
// that is his, and empties those entries, so that each uploader gets one
// message listing all his files.
void SendThanks(RunContext& run, std::string_view uploader,
                std::vector<std::string>& upload_entries, GreetingUsers* users = nullptr,
                GreetingTexts* texts = nullptr);

}  // namespace quorvane

#endif  // QUORVANE_LOGSCAN_GREETINGS_H_
