#include "logscan/greetings.h"

#include <string>

#include "logscan/system_log.h"
#include "logscan/templates.h"
#include "msgbase/post.h"
#include "msgbase/records.h"
#include "netmail/stamps.h"
#include "platform/dos.h"
#include "users/user_record.h"
#include "util/text.h"

namespace quorvane {

namespace {

enum class Greeting { kWelcome, kThanks };

// The name as log lines give it, trimmed and put in capitals-first form.
std::string PrepareCallerName(std::string_view name) {
  std::string trimmed(name.substr(0, kMaxCallerName));
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  return ProperName(trimmed);
}

// The uploader of an entry: its text after " By ", without trailing blanks.
std::string_view EntryUploader(std::string_view entry) {
  constexpr std::string_view kBy = " By ";
  size_t by = entry.find(kBy);
  if (by == std::string_view::npos) return {};
  std::string_view name = entry.substr(by + kBy.size());
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// The first word of each entry whose uploader is the searched caller, joined
// by ", "; the entries taken are emptied. The whole name must match: AL X
// does not take the files of AL XAVIER.
std::string TakeUploadedFiles(std::string_view search_name,
                              std::vector<std::string>& upload_entries) {
  std::string files;
  for (std::string& entry : upload_entries) {
    if (entry.empty() || search_name.empty() || UpperText(EntryUploader(entry)) != search_name) {
      continue;
    }
    if (!files.empty()) files += ", ";
    files += entry.substr(0, entry.find(' '));
    entry.clear();
  }
  if (files.size() > kMaxText) files.resize(kMaxText);
  return files;
}

MessageHeader GreetingHeader(RunContext& run, const UserRecord& user, Greeting kind) {
  ClockReading now = run.dos.ReadClock();
  const RunDate& today = run.run_date;
  MessageHeader header;
  header.ToName = user.Name;
  header.FromName = run.bbs_config.SysopName;  // cut to 35 when stored
  header.Board = static_cast<uint8_t>(run.settings.FOLDER);
  header.PostedTime =
      ZeroPad2(static_cast<int16_t>(now.hour)) + ":" + ZeroPad2(static_cast<int16_t>(now.minute));
  header.PostedDate = ZeroPad2(static_cast<int16_t>(today.Month)) + "-" +
                      ZeroPad2(static_cast<int16_t>(today.Day)) + "-" +
                      ZeroPad2(static_cast<int16_t>(today.Year % 100));
  header.Attributes = kPrivateBit;
  header.Subject =
      kind == Greeting::kWelcome ? run.settings.WelcomeSubject : run.settings.UploadSubject;
  return header;
}

void SendGreeting(RunContext& run, std::string_view name, Greeting kind,
                  std::vector<std::string>* upload_entries, GreetingUsers* users) {
  Dos& dos = run.dos;
  const std::string caller_name = PrepareCallerName(name);
  const std::string search_name = UpperText(caller_name);
  UserRecord user;
  // Fatal when USERS.BBS is missing.
  if (users != nullptr ? !users->Find(run, search_name, &user)
                       : !FindUser(run, search_name, &user)) {
    return;
  }

  TextFile template_file;
  TextFile text;
  dos.OpenText(template_file,
               kind == Greeting::kWelcome ? run.settings.WELCOMEMSG : run.settings.UPLOADMSG);
  // Erased after posting: written in place, never synced.
  dos.CreateScratchText(text, kGreetingTextFile);
  // One check for both: a template gone since the control file was read
  // stops the run here too, rather than posting a message without text.
  if (TakeIoError(run) != kNoError || !text.is_open())
    FatalError(run, "ERROR WRITING TEMPORARY FILE");

  std::string uploaded_files;
  if (kind == Greeting::kThanks) uploaded_files = TakeUploadedFiles(search_name, *upload_entries);

  std::string line;
  while (dos.ReadLine(template_file, &line)) {
    ExpandMacros(&line, caller_name, user, run.bbs_config.SysopName);
    if (kind == Greeting::kThanks) ReplaceMacro(&line, "$fl", uploaded_files);
    for (const std::string& piece : WrapGreetingLine(std::move(line))) dos.WriteLine(text, piece);
  }
  dos.WriteLine(text, "");
  dos.WriteLine(text, "--- Quorvane " + run.VersionText);
  dos.Close(text);
  if (template_file.is_open()) dos.Close(template_file);

  // A failed write stays recorded, so that the post refuses the text and
  // says so instead of storing half a message.
  MessageHeader header = GreetingHeader(run, user, kind);
  PostMessage(run, header, kGreetingTextFile);
  // Inside the unit of all greetings the erase would wait for its commit,
  // and the next greeting's text could not be read: it is erased after it.
  if (dos.in_unit()) return;
  dos.Erase(kGreetingTextFile);
  DropIoError(run, "an erase that fails leaves only the temporary file");
}

}  // namespace

std::vector<std::string> WrapGreetingLine(std::string line) {
  std::vector<std::string> pieces;
  while (line.size() > kGreetingLineWidth) {
    size_t blank = line.rfind(' ', kGreetingLineWidth);  // column 79 at the latest
    if (blank == std::string::npos) break;
    pieces.push_back(line.substr(0, blank));
    line.erase(0, blank + 1);
  }
  pieces.push_back(std::move(line));
  return pieces;
}

GreetingUsers::GreetingUsers(const std::vector<std::string>& names) {
  for (const std::string& name : names) wanted_.insert(GreetingSearchName(name));
}

bool GreetingUsers::Find(RunContext& run, std::string_view search_name, UserRecord* user) {
  if (!wanted_.contains(std::string(search_name))) return FindUser(run, search_name, user);
  if (!read_) {
    found_ = FindUsers(run, wanted_);
    read_ = true;
  }
  auto it = found_.find(search_name);
  if (it == found_.end()) return false;
  *user = it->second;
  return true;
}

std::string GreetingSearchName(std::string_view name) { return UpperText(PrepareCallerName(name)); }

void SendWelcome(RunContext& run, std::string_view new_caller, GreetingUsers* users) {
  SendGreeting(run, new_caller, Greeting::kWelcome, nullptr, users);
}

void SendThanks(RunContext& run, std::string_view uploader,
                std::vector<std::string>& upload_entries, GreetingUsers* users) {
  SendGreeting(run, uploader, Greeting::kThanks, &upload_entries, users);
}

}  // namespace quorvane
