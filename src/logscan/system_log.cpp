#include "logscan/system_log.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "run/run_state.h"
#include "logscan/greetings.h"
#include "platform/dos.h"
#include "util/dates.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr std::string_view kOnLine = "ON-LINE";
constexpr std::string_view kUploadWord = "UPLOAD";
constexpr std::string_view kNameNotInUserFile = "NAME NOT IN USER FILE!";
constexpr std::string_view kReenteringName = "RE-ENTERING USER NAME ...";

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

// A line that a read error cut short is no line: its stamp could pass over
// the rest of its minute, or nothing at all, in the next run.
bool ReadWholeLine(Dos& dos, TextFile& log, std::string* raw) {
  return dos.ReadLine(log, raw) && dos.file_error() == kNoError;
}

// One log line split for the analysis.
struct LogLine {
  std::string stamp;  // columns 1-15
  std::string event;  // prepared
};

LogLine SplitLogLine(std::string_view raw) {
  return {std::string(raw.substr(0, kLogStampWidth)),
          raw.size() > kLogEventColumn ? PrepareEvent(raw.substr(kLogEventColumn)) : ""};
}

// Reads the lines of the new part in order, keeping the two that follow the
// current one at hand.
class LogWindow {
 public:
  LogWindow(Dos& dos, TextFile& log, std::string_view first_raw) : dos_(dos), log_(log) {
    lines_[0] = SplitLogLine(first_raw);
    for (size_t i = 1; i < lines_.size(); ++i) lines_[i] = ReadNext();
  }
  const std::optional<LogLine>& current() const { return lines_[0]; }
  std::string_view following(size_t k) const {
    return lines_[k].has_value() ? std::string_view(lines_[k]->event) : std::string_view();
  }
  void Advance() {
    lines_[0] = std::move(lines_[1]);
    lines_[1] = std::move(lines_[2]);
    lines_[2] = ReadNext();
  }

 private:
  std::optional<LogLine> ReadNext() {
    if (!ReadWholeLine(dos_, log_, &raw_)) return std::nullopt;
    return SplitLogLine(raw_);
  }

  Dos& dos_;
  TextFile& log_;
  std::string raw_;
  std::array<std::optional<LogLine>, 3> lines_;
};

// Reads up to the first line of the new part; false when there is none.
bool FindNewPart(RunContext& run, TextFile& log, std::string* raw) {
  const std::string& last = run.run_state.LastLogStamp;
  if (last == kDefaultLogStamp) return ReadWholeLine(run.dos, log, raw);
  run.dos.ConsoleLine("Skipping past " + last);
  const int32_t past = StampKey(last);
  while (ReadWholeLine(run.dos, log, raw)) {
    if (StampKey(std::string_view(*raw).substr(0, kLogStampWidth)) > past) return true;
  }
  return false;
}

void SendGreetings(RunContext& run, LogFindings& findings) {
  if (!findings.NewCallers.empty() && !run.settings.WELCOMEMSG.empty()) {
    run.dos.ConsoleLine("Sending messages to new users");
    for (const std::string& name : findings.NewCallers) SendWelcome(run, name);
  }
  if (!findings.UploadEntries.empty() && !run.settings.UPLOADMSG.empty()) {
    run.dos.ConsoleLine("Sending messages to uploaders");
    constexpr std::string_view kBy = " By ";
    for (size_t i = 0; i < findings.UploadEntries.size(); ++i) {
      // A thank-you empties every entry it covers, this one included.
      const std::string& entry = findings.UploadEntries[i];
      if (entry.empty()) continue;
      size_t by = entry.find(kBy);
      std::string uploader = by == std::string::npos ? "" : entry.substr(by + kBy.size());
      SendThanks(run, uploader, findings.UploadEntries);
    }
  }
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
    if (not_in_user_file && findings->NewCallers.size() < kMaxNewCallers) {
      findings->NewCallers.push_back(findings->CurrentCaller);
    }
    ++findings->CallCount;
    return;
  }
  size_t blank = event.find(' ');
  if (blank == std::string_view::npos) return;
  std::string_view word = event.substr(0, blank);
  // UPLOADED and UPLOADING are uploads; UPLOAD and UPLOADS are not.
  if (word.size() < 2 || !word.substr(0, word.size() - 2).starts_with(kUploadWord)) return;
  if (findings->UploadEntries.size() >= kMaxUploadEntries) return;
  std::string entry = UploadedFileName(event.substr(blank + 1)) + " By " + findings->CurrentCaller;
  if (entry.size() > kMaxUploadEntry) entry.resize(kMaxUploadEntry);
  findings->UploadEntries.push_back(std::move(entry));
}

void ReportFindings(RunContext& run, const LogFindings& f) {
  ReportLine(run, "I have found " + std::to_string(f.CallCount) + Plural(f.CallCount, " call") + ".");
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
  ReportLine(run, "There are " + std::to_string(upload_count) +
                      Plural(upload_count, " new file") + ", and " +
                      (upload_count == 1 ? "it is" : "they are") + " :");
  ReportLine(run, "");
  for (const std::string& entry : f.UploadEntries) ReportLine(run, entry);
  ReportLine(run, "");
}

void AnalyseSystemLog(RunContext& run) {
  Dos& dos = run.dos;
  LogFindings findings;
  TextFile log;
  dos.OpenText(log, kSystemLogFile);
  if (!log.is_open()) {
    DropIoError(run, "without a system log there is nothing to analyse");
    return;
  }
  DropIoError(run, "nothing an earlier job left may stop the reading");
  dos.ConsoleLine("Analysing log");

  std::string first_raw;
  if (FindNewPart(run, log, &first_raw)) {
    LogWindow window(dos, log, first_raw);
    std::string last_stamp;
    for (; window.current().has_value(); window.Advance()) {
      last_stamp = window.current()->stamp;
      ExamineEvent(window.current()->event, window.following(1), window.following(2), &findings);
    }
    run.run_state.LastLogStamp = last_stamp;
  }
  dos.Close(log);
  DropIoError(run, "a read error ends the new part early; the next run goes on from its stamp");

  ReportFindings(run, findings);
  if (run.settings.FOLDER > 0) SendGreetings(run, findings);
}

}  // namespace quorvane
