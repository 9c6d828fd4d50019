// The analysis of SYSTEM.LOG since the previous run: calls, callers new to
// the BBS and uploaded files, reported and then greeted (greetings.h). How far
// the log was read is kept as LastLogStamp in the run state.
//
// A log line: columns 1-15 the stamp DD-MON-YY HH:MM, 16-17 separators, the
// event text from column 18 on.
#ifndef QUORVANE_LOGSCAN_SYSTEM_LOG_H_
#define QUORVANE_LOGSCAN_SYSTEM_LOG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_context.h"

namespace quorvane {

inline constexpr char kSystemLogFile[] = "SYSTEM.LOG";
inline constexpr size_t kLogStampWidth = 15;
inline constexpr size_t kLogEventColumn = 17;  // 0-based: the text starts in column 18
inline constexpr size_t kMaxCallerName = 35;
inline constexpr size_t kMaxUploadEntry = 55;
// The events that count, as prepared (PrepareEvent).
inline constexpr std::string_view kOnLine = "ON-LINE";
inline constexpr std::string_view kUploadWord = "UPLOAD";
inline constexpr std::string_view kNameNotInUserFile = "NAME NOT IN USER FILE!";
inline constexpr std::string_view kReenteringName = "RE-ENTERING USER NAME ...";

// The tables grow with the log: every new caller and upload of a run is
// reported and greeted, however many there are.
struct LogFindings {
  int16_t CallCount = 0;
  // First two words of the log-on line, each with its blank: "JOHN DOE ".
  std::vector<std::string> NewCallers;
  // "NAME.EXT By " and the caller's name as in NewCallers; emptied once thanked.
  std::vector<std::string> UploadEntries;
  std::string CurrentCaller;  // of the latest log-on
};

// Orders stamps within one century: year x 600000 + month x 50000 + day x
// 1440 + hours x 60 + minutes. 0 when a number field does not read as one;
// an unknown month name counts as January.
int32_t StampKey(std::string_view stamp);

// Blank runs made single, then upper-cased, as events are compared.
std::string PrepareEvent(std::string_view text);

// NAME.EXT of an uploaded path: the name cut to 8, the dot and extension to 4.
std::string UploadedFileName(std::string_view path);

// Counts or collects one prepared event; next1 and next2 are the two
// prepared events that follow it in the log, empty past its end.
void ExamineEvent(std::string_view event, std::string_view next1, std::string_view next2,
                  LogFindings* findings);

// The report lines of the findings (nothing when no report file is open).
void ReportFindings(RunContext& run, const LogFindings& findings);

// The job. A SYSTEM.LOG that cannot be opened ends it silently.
void AnalyseSystemLog(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_LOGSCAN_SYSTEM_LOG_H_
