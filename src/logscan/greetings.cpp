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

// A line as WriteLine writes it: a CR or LF of its own (from a user record)
// would end it early for every reader.
void AddTextLine(std::string* text, std::string_view line) {
  const size_t at = text->size();
  text->append(line);
  for (size_t i = at; i < text->size(); ++i) {
    if ((*text)[i] == '\r' || (*text)[i] == '\n') (*text)[i] = ' ';
  }
  text->append("\r\n");
}

void SendGreeting(RunContext& run, std::string_view name, Greeting kind,
                  std::vector<std::string>* upload_entries, GreetingUsers* users,
                  GreetingTexts* shared_texts) {
  Dos& dos = run.dos;
  const std::string caller_name = PrepareCallerName(name);
  const std::string search_name = UpperText(caller_name);
  UserRecord user;
  // Fatal when USERS.BBS is missing.
  if (users != nullptr ? !users->Find(run, search_name, &user)
                       : !FindUser(run, search_name, &user)) {
    return;
  }

  GreetingTexts own_texts;
  GreetingTexts& texts = shared_texts != nullptr ? *shared_texts : own_texts;
  const std::vector<std::string>* lines = texts.Prepare(
      run, kind == Greeting::kWelcome ? run.settings.WELCOMEMSG : run.settings.UPLOADMSG);
  // One check for both: a template gone since the control file was read
  // stops the run here too, rather than posting a message without text.
  if (TakeIoError(run) != kNoError || lines == nullptr)
    FatalError(run, "ERROR WRITING TEMPORARY FILE");

  std::string uploaded_files;
  if (kind == Greeting::kThanks) uploaded_files = TakeUploadedFiles(search_name, *upload_entries);

  std::string text;
  for (const std::string& template_line : *lines) {
    std::string line = template_line;
    ExpandMacros(&line, caller_name, user, run.bbs_config.SysopName);
    if (kind == Greeting::kThanks) ReplaceMacro(&line, "$fl", uploaded_files);
    for (const std::string& piece : WrapGreetingLine(std::move(line))) AddTextLine(&text, piece);
  }
  AddTextLine(&text, "");
  AddTextLine(&text, "--- Quorvane " + run.VersionText);
  texts.Write(run, text);

  // A failed write stays recorded, so that the post refuses the text and
  // says so instead of storing half a message.
  MessageHeader header = GreetingHeader(run, user, kind);
  PostMessage(run, header, kGreetingTextFile);
  if (shared_texts != nullptr) return;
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

const std::vector<std::string>* GreetingTexts::Prepare(RunContext& run,
                                                       const std::string& template_name) {
  Dos& dos = run.dos;
  auto known = templates_.find(template_name);
  if (known == templates_.end()) {
    TextFile file;
    dos.OpenText(file, template_name);
    if (!file.is_open()) return nullptr;
    std::vector<std::string> lines;
    std::string line;
    while (dos.ReadLine(file, &line)) lines.push_back(line);
    dos.Close(file);
    if (dos.file_error() != kNoError) return nullptr;
    known = templates_.emplace(template_name, std::move(lines)).first;
  }
  if (!made_) {
    // Erased after posting: made once, never synced.
    RecordFile file;
    dos.OpenRecords(file, kGreetingTextFile, 1, OpenMode::kScratch);
    if (!file.is_open()) return nullptr;
    dos.Close(file);
    made_ = true;
    size_ = 0;
  }
  return &known->second;
}

void GreetingTexts::Open(RunContext& run) {
  Dos& dos = run.dos;
  RecordFile made;
  dos.OpenRecords(made, kGreetingTextFile, 1, OpenMode::kScratch);
  if (made.is_open()) dos.Close(made);
  if (dos.file_error() == kNoError)
    dos.OpenRecords(file_, kGreetingTextFile, 1, OpenMode::kReadWrite);
  made_ = file_.is_open();
  size_ = 0;
  DropIoError(run, "a text file that cannot be made is told at the first greeting");
}

void GreetingTexts::Write(RunContext& run, std::string_view text) {
  Dos& dos = run.dos;
  RecordFile own;
  RecordFile& file = file_.is_open() ? file_ : own;
  if (!file.is_open()) dos.OpenRecords(file, kGreetingTextFile, 1, OpenMode::kReadWrite);
  dos.Seek(file, 0);
  dos.WriteBlock(file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  // Cut to a shorter length, never to nothing: only bytes past the text go.
  if (text.size() < size_) dos.Truncate(file);
  if (own.is_open()) {
    dos.Close(own);
  } else {
    dos.Flush(file);
  }
  size_ = text.size();
}

void GreetingTexts::Finish(RunContext& run) {
  if (file_.is_open()) run.dos.Close(file_);
  run.dos.Erase(kGreetingTextFile);
}

std::string GreetingSearchName(std::string_view name) { return UpperText(PrepareCallerName(name)); }

void SendWelcome(RunContext& run, std::string_view new_caller, GreetingUsers* users,
                 GreetingTexts* texts) {
  SendGreeting(run, new_caller, Greeting::kWelcome, nullptr, users, texts);
}

void SendThanks(RunContext& run, std::string_view uploader,
                std::vector<std::string>& upload_entries, GreetingUsers* users,
                GreetingTexts* texts) {
  SendGreeting(run, uploader, Greeting::kThanks, &upload_entries, users, texts);
}

}  // namespace quorvane
