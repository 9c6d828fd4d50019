#include "logscan/system_log.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "logscan/greetings.h"
#include "logscan/new_part.h"
#include "platform/dos.h"
#include "run/run_state.h"
#include "util/dates.h"
#include "util/text.h"

namespace quorvane {

namespace {

// Columns first..first+count-1 (1-based), as far as the text reaches.
std::string_view Columns(std::string_view text, size_t first, size_t count) {
  if (first - 1 >= text.size()) return {};
  return text.substr(first - 1, count);
}

// The text behind its first word; a word runs to and includes the next blank,
// or to the end of the text when no blank follows.
std::string_view AfterWord(std::string_view text) {
  size_t blank = text.find(' ');
  return blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
}

std::string Plural(int count, std::string_view singular) {
  std::string text(singular);
  if (count != 1) text += "s";
  return text;
}

// False when greetings were due and none could be stored.
bool SendGreetings(RunContext& run, LogFindings& findings) {
  constexpr std::string_view kBy = " By ";
  const bool welcome = !findings.NewCallers.empty() && !run.settings.WELCOMEMSG.empty();
  const bool thanks = !findings.UploadEntries.empty() && !run.settings.UPLOADMSG.empty();
  // Every caller to be greeted is looked up in one pass over USERS.BBS.
  std::vector<std::string> names;
  if (welcome) names = findings.NewCallers;
  for (const std::string& entry : findings.UploadEntries) {
    size_t by = entry.find(kBy);
    if (thanks && by != std::string::npos) names.push_back(entry.substr(by + kBy.size()));
  }
  GreetingUsers users(names);
  GreetingTexts texts;
  if (welcome || thanks) texts.Open(run);
  // All greetings of a run reach the message base together, at one commit:
  // one sync for them all, and a crash leaves none of them, to be sent again
  // by the next run, which reads the log from the same stamp.
  run.dos.BeginUnit("the greetings of this run");
  run.dos.ClearRefusedWrite();
  try {
    if (welcome) {
      run.dos.ConsoleLine("Sending messages to new users");
      for (const std::string& name : findings.NewCallers) SendWelcome(run, name, &users, &texts);
    }
    if (thanks) {
      run.dos.ConsoleLine("Sending messages to uploaders");
      for (size_t i = 0; i < findings.UploadEntries.size(); ++i) {
        // A thank-you empties every entry it covers, this one included.
        const std::string& entry = findings.UploadEntries[i];
        if (entry.empty()) continue;
        size_t by = entry.find(kBy);
        std::string uploader = by == std::string::npos ? "" : entry.substr(by + kBy.size());
        SendThanks(run, uploader, findings.UploadEntries, &users, &texts);
      }
    }
  } catch (const FatalStop&) {
    // None of the greetings is stored (the next run sends them), and the
    // text file made for them, outside the unit, goes too.
    run.dos.AbandonUnit();
    texts.Finish(run);
    throw;
  }
  // A file of the base that is there but cannot be written (read-only)
  // keeps every greeting back for the next run, which reads the log from the
  // same stamp; a post the base cannot take (it is full) is dropped, as the
  // next run would drop it again.
  if (RefusedThoughThere(run)) {
    AbandonRefusedUnit(run, "THE GREETINGS ARE LEFT FOR THE NEXT RUN");
    texts.Finish(run);
    DropIoError(run, "the failure is named above");
    return false;
  }
  // How far the log was read goes with the greetings: a run stopped after
  // them, or by a later job's fatal error, must not send them again.
  if (welcome || thanks) StoreRunState(run, run.run_state);
  const bool stored = CommitUnit(run);  // a failure is named on the console and in the report
  texts.Finish(run);
  DropIoError(run, "there is no text file when nobody was greeted");
  return stored;
}

}  // namespace

int32_t StampKey(std::string_view stamp) {
  auto number = [&](size_t first) { return ReadWholeNumber(Columns(stamp, first, 2)); };
  std::optional<int32_t> year = number(8), day = number(1), hours = number(11),
                         minutes = number(14);
  if (!year || !day || !hours || !minutes) return 0;
  int32_t month = MonthNumber(Columns(stamp, 4, 3));
  return *year * 600000 + month * 50000 + *day * 1440 + *hours * 60 + *minutes;
}

std::string PrepareEvent(std::string_view text) {
  // Equal to replacing two blanks by one until none are left, in one pass.
  std::string single;
  single.reserve(text.size());
  for (char c : text) {
    if (c == ' ' && !single.empty() && single.back() == ' ') continue;
    single.push_back(c);
  }
  return UpperText(single);
}

std::string UploadedFileName(std::string_view path) {
  size_t directory_end = path.find_last_of("\\:");
  std::string_view name =
      directory_end == std::string_view::npos ? path : path.substr(directory_end + 1);
  size_t dot = name.find('.');
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
  std::string result(name.substr(0, std::min<size_t>(dot, 8)));
  result += extension.substr(0, 4);
  return result;
}

void ExamineEvent(std::string_view event, std::string_view next1, std::string_view next2,
                  LogFindings* findings) {
  std::string_view rest = AfterWord(AfterWord(event));
  if (rest.starts_with(kOnLine)) {
    // rest is not empty, so both words end in a blank.
    size_t name_end = event.size() - rest.size();
    findings->CurrentCaller = std::string(event.substr(0, std::min(name_end, kMaxCallerName)));
    bool not_in_user_file = next1 == kNameNotInUserFile;
    // A caller who retyped his name is counted at his next log-on.
    if (not_in_user_file && next2 == kReenteringName) return;
    if (not_in_user_file) findings->NewCallers.push_back(findings->CurrentCaller);
    ++findings->CallCount;
    return;
  }
  size_t blank = event.find(' ');
  if (blank == std::string_view::npos) return;
  std::string_view word = event.substr(0, blank);
  // UPLOADED and UPLOADING are uploads; UPLOAD and UPLOADS are not.
  if (word.size() < 2 || !word.substr(0, word.size() - 2).starts_with(kUploadWord)) return;
  std::string entry = UploadedFileName(event.substr(blank + 1)) + " By " + findings->CurrentCaller;
  if (entry.size() > kMaxUploadEntry) entry.resize(kMaxUploadEntry);
  findings->UploadEntries.push_back(std::move(entry));
}

void ReportFindings(RunContext& run, const LogFindings& f) {
  ReportLine(run,
             "I have found " + std::to_string(f.CallCount) + Plural(f.CallCount, " call") + ".");
  ReportLine(run, "");
  const int new_count = static_cast<int>(f.NewCallers.size());
  std::string found = "I found " + std::to_string(new_count) + Plural(new_count, " New user");
  if (new_count == 0) {
    found += ".";
  } else {
    found += ", and I've listed ";
    found += new_count == 1 ? "him/her" : "them";
    found += " below :";
  }
  ReportLine(run, found);
  ReportLine(run, "");
  for (const std::string& name : f.NewCallers) ReportLine(run, name);
  ReportLine(run, "");
  ReportLine(run, "I thought you'd like to know what new files, there are.");
  ReportLine(run, "");
  if (f.UploadEntries.empty()) {
    ReportLine(run, "Well there are NO new files, some lazy users.");
    return;
  }
  const int upload_count = static_cast<int>(f.UploadEntries.size());
  ReportLine(run, "There are " + std::to_string(upload_count) + Plural(upload_count, " new file") +
                      ", and " + (upload_count == 1 ? "it is" : "they are") + " :");
  ReportLine(run, "");
  for (const std::string& entry : f.UploadEntries) ReportLine(run, entry);
  ReportLine(run, "");
}

void AnalyseSystemLog(RunContext& run) {
  Dos& dos = run.dos;
  LogFindings findings;
  RecordFile log;
  dos.OpenRecords(log, kSystemLogFile, 1, OpenMode::kRead);
  if (!log.is_open()) {
    DropIoError(run, "without a system log there is nothing to analyse");
    return;
  }
  DropIoError(run, "nothing an earlier job left may stop the reading");
  dos.ConsoleLine("Analysing log");

  // The lines up to and including LastLogStamp's minute are passed over.
  const std::string last = run.run_state.LastLogStamp;
  const bool skipping = last != kDefaultLogStamp;
  if (skipping) dos.ConsoleLine("Skipping past " + last);
  std::string dated_stamp;
  ReadNewPart(dos, log, skipping ? StampKey(last) : std::optional<int32_t>(), &findings,
              &dated_stamp);
  // A line whose stamp is no date (an empty last line, a line of stars)
  // cannot mark how far the log was read: the next run would read it all.
  if (!dated_stamp.empty()) run.run_state.LastLogStamp = dated_stamp;
  dos.Close(log);
  DropIoError(run, "a read error ends the new part early; the next run goes on from its stamp");

  ReportFindings(run, findings);
  // Greetings that could not be stored (a full disk) are sent by the next
  // run, which reads the log again from where this one started.
  if (run.settings.FOLDER > 0 && !SendGreetings(run, findings)) run.run_state.LastLogStamp = last;
}

}  // namespace quorvane
