#include "logscan/new_part.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "logscan/log_lines.h"
#include "logscan/testing/logscan_fixture.h"

namespace quorvane {
namespace {

using testing_logscan::LogScanRun;

// What the scan must find, the plain way: the text split into lines (CR LF,
// CR or LF; a Ctrl-Z ends it; 255 characters kept), the lines up to the
// stamp passed over, and every line after them examined with its two
// prepared followers.
struct Expected {
  LogFindings findings;
  std::string dated_stamp;
};

Expected Plainly(const std::string& text, std::optional<int32_t> past) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line.substr(0, kMaxTextLine));
      line.clear();
      open = false;
      continue;
    }
    line += c;
    open = true;
  }
  if (open && !line.empty()) lines.push_back(line.substr(0, kMaxTextLine));
  size_t first = 0;
  if (past) {
    while (first < lines.size() && StampKey(lines[first].substr(0, kLogStampWidth)) <= *past) {
      ++first;
    }
  }
  Expected e;
  auto event = [&](size_t i) {
    if (i >= lines.size() || lines[i].size() <= kLogEventColumn) return std::string();
    return PrepareEvent(lines[i].substr(kLogEventColumn));
  };
  for (size_t i = first; i < lines.size(); ++i) {
    ExamineEvent(event(i), event(i + 1), event(i + 2), &e.findings);
    std::string stamp = lines[i].substr(0, kLogStampWidth);
    if (StampKey(stamp) != 0) e.dated_stamp = stamp;
  }
  return e;
}

// A log of every kind of line the scan looks for or passes over, with
// mixed line ends, long and short lines, undated lines and names in any
// case, long enough to run over several read blocks.
std::string MixedLog(uint32_t seed, size_t bytes) {
  std::mt19937 random(seed);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const char* events[] = {
      "John Doe on-line at 2400 baud",
      "ann  smith ON-LINE at 9600 baud",
      "Bob Brown on-line",
      "Zorro on-line at 2400 baud",
      "Jan van Dijk on-line at 2400 baud",
      "Name not in user file!",
      "NAME  not in USER file!",
      "Re-entering user name ...",
      "Uploaded C:\\UP\\FOO.ZIP",
      "uploading C:\\UP\\FILE.TAR.GZ",
      "Upload C:\\UP\\NOT.ZIP",
      "UPLOADED C:\\UP\\UPPER.ARJ",
      "Bob Brown off-line",
      "Read message 12 in area 3",
      "Time left 42 minutes, see-line 4",
      "Oops! Time gone!",
      "on-line on-line",
      " Zorro on-line at 2400 baud",
      "Al on-line on-line",
      "Al Con-line on-line",
      "Mary   Ann   On-Line",
      "-on-line x on-line",
      "",
  };
  const char* months[] = {"Jan", "Jun", "Dec", "Oct"};
  const char* ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::string text;
  int minute = 0;
  while (text.size() < bytes) {
    std::string line;
    const size_t kind = pick(20);
    if (kind == 0) {
      line = "***********";  // an undated line
    } else {
      minute += pick(3) == 0;
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "%02d-%s-89 %02d:%02d", 1 + minute / 1440 % 28,
                    months[minute / 20000 % 4], minute / 60 % 24, minute % 60);
      line = std::string(stamp) + "  " + events[pick(std::size(events))];
    }
    if (pick(40) == 0) line += std::string(pick(400), pick(2) ? 'x' : '-');
    text += line + ends[pick(std::size(ends))];
  }
  return text;
}

Expected Scanned(const std::string& text, std::optional<int32_t> past) {
  LogScanRun f;
  f.memory.PutFile("C:\\SYSTEM.LOG", text);
  RecordFile log;
  f.dos.OpenRecords(log, "SYSTEM.LOG", 1, OpenMode::kRead);
  Expected got;
  ReadNewPart(f.dos, log, past, &got.findings, &got.dated_stamp);
  f.dos.Close(log);
  EXPECT_EQ(f.dos.file_error(), kNoError);
  return got;
}

void ExpectSame(const Expected& got, const Expected& want, const std::string& what) {
  EXPECT_EQ(got.findings.CallCount, want.findings.CallCount) << what;
  EXPECT_EQ(got.findings.NewCallers, want.findings.NewCallers) << what;
  EXPECT_EQ(got.findings.UploadEntries, want.findings.UploadEntries) << what;
  EXPECT_EQ(got.dated_stamp, want.dated_stamp) << what;
}

TEST(ReadNewPart, FindsWhatEveryLineExaminedFinds) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const std::string text = MixedLog(seed, 150000 + seed * 7919);
    const Expected whole = Plainly(text, std::nullopt);
    ASSERT_GT(whole.findings.CallCount, 100) << seed;
    ASSERT_GT(whole.findings.NewCallers.size(), 10u) << seed;
    ASSERT_GT(whole.findings.UploadEntries.size(), 10u) << seed;
    ExpectSame(Scanned(text, std::nullopt), whole, "whole log, seed " + std::to_string(seed));
    // Passing over the lines up to a minute somewhere in the log, which may
    // end inside a read block or at a line that runs over into the next.
    std::mt19937 random(seed);
    for (int i = 0; i < 3; ++i) {
      const size_t at = random() % text.size();
      const size_t line = text.find_last_of("\r\n", at);
      const std::string stamp = text.substr(line == std::string::npos ? 0 : line + 1, 15);
      const int32_t past = StampKey(stamp);
      ExpectSame(Scanned(text, past), Plainly(text, past), "past " + stamp);
    }
  }
}

TEST(ReadNewPart, AnEndMarkEndsTheTextWhereverItLies) {
  const std::string text = MixedLog(99, 200000);
  for (size_t at : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{100000},
                    text.find('\n', 131000) + 1, text.size() - 1}) {
    std::string cut = text;
    cut[at] = '\x1a';
    ExpectSame(Scanned(cut, std::nullopt), Plainly(cut, std::nullopt),
               "end mark at " + std::to_string(at));
  }
}

TEST(ReadNewPart, LinesAtTheEdgesOfTheReadBlocks) {
  // A log-on as the last whole line of a block, its follower across the
  // edge; a log-on split by the edge; CR LF split by the edge. The next
  // block is whole, so that the log-on's bytes are read over before its
  // caller is counted new.
  const std::string logon = "04-Dec-89 10:00  Edge Caller on-line\r\n";
  const std::string new_user = "04-Dec-89 10:00  Name not in user file!\r\n";
  const std::string filler = "04-Dec-89 09:59  Read message 1 in area 2\r\n";
  for (size_t shift = 0; shift < 48; ++shift) {
    std::string text;
    while (text.size() + filler.size() < LogLines::kBlockSize - logon.size() - shift)
      text += filler;
    text += std::string(LogLines::kBlockSize - logon.size() - shift - text.size(), 'x') + "\r\n";
    text += logon + new_user + logon + new_user;
    while (text.size() < 2 * LogLines::kBlockSize + filler.size()) text += filler;
    ExpectSame(Scanned(text, std::nullopt), Plainly(text, std::nullopt),
               "shift " + std::to_string(shift));
    const Expected got = Scanned(text, StampKey("04-Dec-89 09:59"));
    EXPECT_EQ(got.findings.NewCallers.size(), 2u) << shift;
  }
}

TEST(ReadNewPart, ALogOnBeforeALineLongerThanABlockKeepsItsCaller) {
  // The log-on runs over an edge, and the next line over the whole next
  // block, which so holds no whole line: the caller of the upload after it
  // is the log-on's, though the bytes it was read from are read over.
  const std::string logon = "04-Dec-89 10:00  Edge Caller on-line\r\n";
  std::string text(LogLines::kBlockSize - 10, 'x');
  text += "\r\n" + logon;
  text += "04-Dec-89 10:00  " + std::string(LogLines::kBlockSize + 100, 'y') + "\r\n";
  text += "04-Dec-89 10:01  Uploaded C:\\UP\\EDGE.ZIP\r\n";
  const Expected got = Scanned(text, std::nullopt);
  ExpectSame(got, Plainly(text, std::nullopt), "long line");
  ASSERT_EQ(got.findings.UploadEntries.size(), 1u);
  EXPECT_NE(got.findings.UploadEntries[0].find("EDGE CALLER"), std::string::npos)
      << got.findings.UploadEntries[0];
}

}  // namespace
}  // namespace quorvane
