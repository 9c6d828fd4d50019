#include "logscan/system_log.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "logscan/greetings.h"
#include "logscan/log_lines.h"
#include "platform/dos.h"
#include "run/run_state.h"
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

// A line's stamp columns, held so that the next line's are compared with
// them in two steps: the lines of one minute share a stamp.
class SeenStamp {
 public:
  // True when the line's stamp differs from the one held, which it then becomes.
  bool Take(std::string_view line) {
    std::string_view stamp = line.substr(0, kLogStampWidth);
    uint64_t lo = 0, hi = 0;
    if (stamp.size() == kLogStampWidth) {
      // Bytes 0-7 and 7-14: two loads straight from the line.
      std::memcpy(&lo, stamp.data(), 8);
      std::memcpy(&hi, stamp.data() + 7, 8);
    } else {
      std::memcpy(&lo, stamp.data(), std::min<size_t>(stamp.size(), 8));
      if (stamp.size() > 8) std::memcpy(&hi, stamp.data() + 8, stamp.size() - 8);
    }
    if (held_ && lo == lo_ && hi == hi_ && stamp.size() == size_) return false;
    held_ = true;
    lo_ = lo, hi_ = hi, size_ = stamp.size();
    return true;
  }

 private:
  bool held_ = false;
  uint64_t lo_ = 0, hi_ = 0;
  size_t size_ = 0;
};

// Columns 18 on of a line, where its event text starts.
std::string_view RawEvent(std::string_view line) {
  return line.size() > kLogEventColumn ? line.substr(kLogEventColumn) : std::string_view();
}

bool IsAsciiLetterPair(char c, char upper) { return c == upper || c == upper + 32; }

// Whether the prepared text (blank runs single, upper-cased) equals the
// given upper-case ASCII text, without preparing it. Letters outside ASCII
// raise to letters outside ASCII, so they never match.
bool PreparedEquals(std::string_view raw, std::string_view want) {
  size_t w = 0;
  char previous = 0;
  for (char c : raw) {
    if (c == ' ' && previous == ' ') continue;
    previous = c;
    char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (w == want.size() || want[w] != upper) return false;
    ++w;
  }
  return w == want.size();
}

// Whether the first word of the raw event starts with UPLOAD in any case.
bool StartsWithUpload(std::string_view raw) {
  constexpr std::string_view kUpload = "UPLOAD";
  if (raw.size() < kUpload.size()) return false;
  for (size_t i = 0; i < kUpload.size(); ++i) {
    if (!IsAsciiLetterPair(raw[i], kUpload[i])) return false;
  }
  return true;
}

// Where the prepared event's text behind its first two words starts, as a
// place in the raw event: a word runs to its blank, and a run of blanks is one.
size_t RawRestStart(std::string_view raw) {
  // Words are short: a plain loop beats a library search per word.
  const char* p = raw.data();
  const char* end = p + raw.size();
  for (int word = 0; word < 2; ++word) {
    while (p != end && *p != ' ') ++p;
    while (p != end && *p == ' ') ++p;
  }
  return static_cast<size_t>(p - raw.data());
}

// Whether the raw text starts with ON-LINE in any case.
bool StartsWithOnLine(std::string_view raw) {
  if (raw.size() < kOnLine.size()) return false;
  for (size_t i = 0; i < kOnLine.size(); ++i) {
    if (!IsAsciiLetterPair(raw[i], kOnLine[i])) return false;
  }
  return true;
}

// Whether some word of the line's event may read ON-LINE: a dash with ON
// before it that starts a word, and LINE after it, in any case.
bool MayHoldOnLine(const LogLine& line) {
  const std::string_view text = line.text;
  for (size_t dash = line.NextDash(kLogEventColumn + 2); dash != std::string_view::npos;
       dash = line.NextDash(dash + 1)) {
    const size_t on = dash - 2;
    if (dash + 5 > text.size() || (on > kLogEventColumn && text[on - 1] != ' ')) continue;
    if (IsAsciiLetterPair(text[dash - 2], 'O') && IsAsciiLetterPair(text[dash - 1], 'N') &&
        IsAsciiLetterPair(text[dash + 1], 'L') && IsAsciiLetterPair(text[dash + 2], 'I') &&
        IsAsciiLetterPair(text[dash + 3], 'N') && IsAsciiLetterPair(text[dash + 4], 'E')) {
      return true;
    }
  }
  return false;
}

// The prepared form of raw (blank runs single, upper-cased), cut to max.
void PrepareInto(std::string_view raw, size_t max, std::string* out) {
  out->clear();
  for (char c : raw) {
    if (out->size() == max) break;
    if (c == ' ' && !out->empty() && out->back() == ' ') continue;
    out->push_back(c);
  }
  *out = UpperText(*out);
}

// The analysis of the new part, line by line, as ExamineEvent does it with
// the two following lines, but without preparing the events that cannot
// matter. A log-on is counted once the two lines after it are known.
class NewPartScanner {
 public:
  explicit NewPartScanner(LogFindings* findings) : findings_(findings) {}

  void Line(const LogLine& log_line) {
    std::string_view line = log_line.text;
    if (seen_stamp_.Take(line)) {
      std::string_view stamp = line.substr(0, kLogStampWidth);
      if (StampKey(stamp) != 0) dated_stamp_.assign(stamp);
    }
    std::string_view raw = RawEvent(line);
    for (size_t i = 0; i < pending_count_; ++i) {
      // Only the two lines that matter are compared, never prepared.
      PendingLogOn& logon = pending_[i];
      if (logon.seen == 0) logon.not_in_user_file = PreparedEquals(raw, kNameNotInUserFile);
      if (logon.seen == 1) logon.reentering = PreparedEquals(raw, kReenteringName);
      ++logon.seen;
    }
    if (pending_count_ > 0 && pending_[0].seen == 2) {
      // The oldest is complete; at most two wait at any time.
      Count(pending_[0]);
      std::swap(pending_[0], pending_[1]);
      --pending_count_;
    }
    // A log-on: its third word, as prepared, starts with ON-LINE.
    // Most lines hold no word that looks like ON-LINE: only those that do are
    // taken apart.
    const size_t rest = MayHoldOnLine(log_line) ? RawRestStart(raw) : raw.size();
    if (rest < raw.size() && StartsWithOnLine(raw.substr(rest))) {
      // The caller is current from his log-on on, for the uploads that follow;
      // his name is prepared only where it is used.
      current_raw_.assign(raw.substr(0, rest));
      current_ready_ = false;
      PendingLogOn& logon = pending_[pending_count_++];
      logon.raw_caller.assign(current_raw_);
      logon.seen = 0;
      logon.not_in_user_file = logon.reentering = false;
      return;
    }
    if (StartsWithUpload(raw)) {
      MakeCurrentCaller();
      ExamineEvent(PrepareEvent(raw), "", "", findings_);
    }
  }

  // Past the end the following lines are empty.
  void Finish() {
    for (size_t i = 0; i < pending_count_; ++i) Count(pending_[i]);
    pending_count_ = 0;
    MakeCurrentCaller();
  }

  // The stamp of the last line read whose stamp is a date; empty when none was.
  const std::string& dated_stamp() const { return dated_stamp_; }

 private:
  struct PendingLogOn {
    std::string raw_caller;
    int seen = 0;
    bool not_in_user_file = false, reentering = false;
  };

  void Count(const PendingLogOn& logon) {
    // A caller who retyped his name is counted at his next log-on.
    if (logon.not_in_user_file && logon.reentering) return;
    if (logon.not_in_user_file) {
      findings_->NewCallers.emplace_back();
      PrepareInto(logon.raw_caller, kMaxCallerName, &findings_->NewCallers.back());
    }
    ++findings_->CallCount;
  }

  void MakeCurrentCaller() {
    if (current_ready_) return;
    PrepareInto(current_raw_, kMaxCallerName, &findings_->CurrentCaller);
    current_ready_ = true;
  }

  LogFindings* findings_;
  SeenStamp seen_stamp_;
  std::string current_raw_;    // the latest log-on's first two words, as in the log
  bool current_ready_ = true;  // CurrentCaller is made from current_raw_
  std::string dated_stamp_;
  // The log-ons whose two following lines are not read yet, oldest first.
  std::array<PendingLogOn, 2> pending_;
  size_t pending_count_ = 0;
};

void SendGreetings(RunContext& run, LogFindings& findings) {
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
  // All greetings of a run reach the message base together, at one commit:
  // one sync for them all, and a crash leaves none of them, to be sent again
  // by the next run, which reads the log from the same stamp.
  run.dos.BeginUnit("the greetings of this run");
  if (welcome) {
    run.dos.ConsoleLine("Sending messages to new users");
    for (const std::string& name : findings.NewCallers) SendWelcome(run, name, &users);
  }
  if (thanks) {
    run.dos.ConsoleLine("Sending messages to uploaders");
    for (size_t i = 0; i < findings.UploadEntries.size(); ++i) {
      // A thank-you empties every entry it covers, this one included.
      const std::string& entry = findings.UploadEntries[i];
      if (entry.empty()) continue;
      size_t by = entry.find(kBy);
      std::string uploader = by == std::string::npos ? "" : entry.substr(by + kBy.size());
      SendThanks(run, uploader, findings.UploadEntries, &users);
    }
  }
  (void)CommitUnit(run);  // a failure is named on the console and in the report
  run.dos.Erase(kGreetingTextFile);
  DropIoError(run, "there is no text file when nobody was greeted");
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

  // Skipping: the lines up to and including LastLogStamp's minute are passed
  // over; the lines of one minute share a stamp, whose key is taken once.
  const std::string& last = run.run_state.LastLogStamp;
  bool skipping = last != kDefaultLogStamp;
  if (skipping) dos.ConsoleLine("Skipping past " + last);
  const int32_t past = StampKey(last);
  SeenStamp skipped;
  int32_t key = 0;
  NewPartScanner scanner(&findings);
  LogLines lines(dos, log);
  lines.ForEach([&](const LogLine& line) {
    if (skipping) {
      if (skipped.Take(line.text)) key = StampKey(line.text.substr(0, kLogStampWidth));
      if (key <= past) return;
      skipping = false;
    }
    scanner.Line(line);
  });
  scanner.Finish();
  // A line whose stamp is no date (an empty last line, a line of stars)
  // cannot mark how far the log was read: the next run would read it all.
  if (!scanner.dated_stamp().empty()) run.run_state.LastLogStamp = scanner.dated_stamp();
  dos.Close(log);
  DropIoError(run, "a read error ends the new part early; the next run goes on from its stamp");

  ReportFindings(run, findings);
  if (run.settings.FOLDER > 0) SendGreetings(run, findings);
}

}  // namespace quorvane
