#include "logscan/new_part.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "logscan/log_lines.h"
#include "util/text.h"

namespace quorvane {

namespace {

// Every line that may hold a log-on (ON-LINE: a dash with N before it and
// L after it) or an upload (UPLOAD at the start of its event) holds one of
// these pairs; the first line after a log-on that names a caller new holds
// the third. A pair whose N lies in the block before is in a line that runs
// on from it, which is always looked at.
constexpr BytePair kScanPairs[] = {{'-', 'L', 'N'}, {'U', 'P'}, {'E', '!'}};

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
  // Whether the stamp of a line of 15 characters or more is the one held.
  bool Holds(const uint8_t* line) const {
    uint64_t lo = 0, hi = 0;
    std::memcpy(&lo, line, 8);
    std::memcpy(&hi, line + 7, 8);
    return held_ && lo == lo_ && hi == hi_ && size_ == kLogStampWidth;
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

// Whether text starts with the upper-case ASCII word, its letters in any case.
bool StartsInAnyCase(std::string_view text, std::string_view upper) {
  if (text.size() < upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i) {
    const char u = upper[i];
    if (text[i] != u && !(u >= 'A' && u <= 'Z' && text[i] == u + 32)) return false;
  }
  return true;
}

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
bool StartsWithUpload(std::string_view raw) { return StartsInAnyCase(raw, "UPLOAD"); }

// Whether the prepared event's text behind its first two words starts at
// place at of the raw event (a non-blank there): a word runs to its blank,
// and a run of blanks is one, so that text starts after the second word
// start, or after the first when the event starts with a blank. Counted
// without a branch per byte: the lengths of names vary from line to line.
bool RestStartsAt(std::string_view raw, size_t at) {
  if (at == 0 || at >= raw.size() || raw[at - 1] != ' ') return false;
  size_t word_starts = raw[0] != ' ';
  for (size_t i = 1; i < at; ++i) {
    word_starts += static_cast<size_t>(raw[i] != ' ') & static_cast<size_t>(raw[i - 1] == ' ');
  }
  return word_starts == (raw[0] == ' ' ? 1u : 2u);
}

// Whether the line's event is a log-on: its third word, as prepared, starts
// with ON-LINE in any case; *rest becomes where that word starts in the raw
// event. Every dash of such a word starts one of the pairs, so the dashes
// before the line's first pair (from) are passed over.
bool IsLogOn(std::string_view line, size_t from, size_t* rest) {
  const std::string_view raw = RawEvent(line);
  from = std::max(from, kLogEventColumn + 2);
  // Mostly the first pair is the dash itself.
  for (size_t dash = from < line.size() && line[from] == '-' ? from : line.find('-', from);
       dash != std::string_view::npos; dash = line.find('-', dash + 1)) {
    const size_t on = dash - 2;
    if (line[on - 1] == ' ' && StartsInAnyCase(line.substr(on), kOnLine) &&
        RestStartsAt(raw, on - kLogEventColumn)) {
      *rest = on - kLogEventColumn;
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

  // A line of the new part. A line that holds none of kScanPairs changes
  // nothing here unless a log-on waits (waiting()): it need not be handed
  // in, and when it is, holds_pair false spares looking at it for more;
  // first_pair is where its first pair starts (0 when it is not known).
  void Line(std::string_view line, bool holds_pair = true, size_t first_pair = 0) {
    std::string_view raw = RawEvent(line);
    if (pending_count_ > 0) Follow(raw);
    if (!holds_pair) return;
    if (!TakeLogOn(line, first_pair)) TakeUpload(raw);
  }

  // Whether the line, whose lines before are handed in, is a log-on, which
  // is then taken. The CR of a CR LF at its end may be in the line: the word
  // ON-LINE cannot end in it.
  bool TakeLogOn(std::string_view line, size_t first_pair) {
    size_t rest = 0;
    if (!IsLogOn(line, first_pair, &rest)) return false;
    // The caller is current from his log-on on, for the uploads that follow;
    // his name is prepared only where it is used, and copied out of the
    // line only when the line's block is left (Detach).
    current_.Hold(RawEvent(line).substr(0, rest));
    current_ready_ = false;
    PendingLogOn& logon = pending_[pending_count_++];
    logon.raw_caller.Hold(current_.text());
    logon.seen = 0;
    logon.not_in_user_file = logon.reentering = false;
    return true;
  }

  // The raw event of a line that holds a pair and is no log-on.
  void TakeUpload(std::string_view raw) {
    if (!StartsWithUpload(raw)) return;
    MakeCurrentCaller();
    ExamineEvent(PrepareEvent(raw), "", "", findings_);
  }

  // Past the end the following lines are empty.
  void Finish() {
    for (size_t i = 0; i < pending_count_; ++i) Count(pending_[i]);
    pending_count_ = 0;
    MakeCurrentCaller();
  }

  // Whether a log-on waits for the lines after it, which must then be handed in.
  bool waiting() const { return pending_count_ > 0; }
  // Whether a line that holds none of kScanPairs may be handed in as
  // PassLine(): it cannot read NAME NOT IN USER FILE!, and what the second
  // line says counts only after that line.
  bool passes() const {
    for (size_t i = 0; i < pending_count_; ++i) {
      if (pending_[i].seen == 1 && pending_[i].not_in_user_file) return false;
    }
    return true;
  }
  void PassLine() { Follow({}); }

  // The lines handed in so far are about to be overwritten: the names still
  // needed are copied out of them.
  void Detach() {
    if (!current_ready_) current_.Keep();
    for (size_t i = 0; i < pending_count_; ++i) pending_[i].raw_caller.Keep();
  }

 private:
  // Text held where it lies in a line, until Keep copies it.
  class HeldText {
   public:
    void Hold(std::string_view text) { view_ = text, kept_ = false; }
    void Keep() {
      if (kept_) return;
      copy_.assign(view_);
      kept_ = true;
    }
    std::string_view text() const { return kept_ ? std::string_view(copy_) : view_; }

   private:
    std::string_view view_;
    std::string copy_;
    bool kept_ = false;
  };

  struct PendingLogOn {
    HeldText raw_caller;
    int seen = 0;
    bool not_in_user_file = false, reentering = false;
  };

  // The event of a line after the waiting log-ons.
  void Follow(std::string_view raw) {
    size_t kept = 0;
    for (size_t i = 0; i < pending_count_; ++i) {
      // Only the two lines that matter are compared, never prepared.
      PendingLogOn& logon = pending_[i];
      if (logon.seen == 0) logon.not_in_user_file = PreparedEquals(raw, kNameNotInUserFile);
      if (logon.seen == 1) logon.reentering = PreparedEquals(raw, kReenteringName);
      ++logon.seen;
      // A caller the next line does not name new only adds a call: counted
      // at once. New callers are counted in the order of their log-ons.
      if (logon.seen == 2 || !logon.not_in_user_file) {
        Count(logon);
      } else {
        if (kept != i) std::swap(pending_[kept], logon);
        ++kept;
      }
    }
    pending_count_ = kept;
  }

  void Count(const PendingLogOn& logon) {
    // A caller who retyped his name is counted at his next log-on.
    if (logon.not_in_user_file && logon.reentering) return;
    if (logon.not_in_user_file) {
      findings_->NewCallers.emplace_back();
      PrepareInto(logon.raw_caller.text(), kMaxCallerName, &findings_->NewCallers.back());
    }
    ++findings_->CallCount;
  }

  void MakeCurrentCaller() {
    if (current_ready_) return;
    PrepareInto(current_.text(), kMaxCallerName, &findings_->CurrentCaller);
    current_ready_ = true;
  }

  LogFindings* findings_;
  HeldText current_;           // the latest log-on's first two words, as in the log
  bool current_ready_ = true;  // CurrentCaller is made from current_
  // The log-ons whose two following lines are not read yet, oldest first.
  std::array<PendingLogOn, 2> pending_;
  size_t pending_count_ = 0;
};

// The lines of one minute share a stamp, whose key is taken once.
class Skipper {
 public:
  explicit Skipper(int32_t past) : past_(past) {}
  // Whether the line is passed over.
  bool Passes(std::string_view line) {
    if (seen_.Take(line)) key_ = StampKey(line.substr(0, kLogStampWidth));
    return key_ <= past_;
  }
  // The first line of the block from at on that is not passed over, or the
  // block's end. Most lines share the stamp of the line before: their stamp
  // is compared where it lies, in two loads.
  size_t PassOver(const LogBlock& block, size_t at) {
    const std::vector<uint64_t>& words = block.map->break_words();
    size_t word = at / 64;
    uint64_t bits = words[word] & (~uint64_t{0} << (at % 64));
    while (at < block.end) {
      while (bits == 0) bits = words[++word];  // the block's last line ends in a break
      const size_t stop = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      bits &= bits - 1;
      // With its line end, a line of 15 characters takes 16 bytes or more.
      if (stop < at + kLogStampWidth + 1 || !seen_.Holds(block.data + at)) {
        size_t line_stop = 0;
        if (!Passes(block.LineAt(at, &line_stop))) return at;
      }
      at = stop + 1;
    }
    return at;
  }

 private:
  int32_t past_;
  SeenStamp seen_;
  int32_t key_ = 0;
};

// Keeps the stamp of the line when it is a date; true when it is.
bool TakeDated(std::string_view line, std::string* dated_stamp) {
  std::string_view stamp = line.substr(0, kLogStampWidth);
  if (StampKey(stamp) == 0) return false;
  dated_stamp->assign(stamp);
  return true;
}

}  // namespace

void ReadNewPart(Dos& dos, RecordFile& log, std::optional<int32_t> past, LogFindings* findings,
                 std::string* dated_stamp) {
  NewPartScanner scanner(findings);
  bool skipping = past.has_value();
  Skipper skipper(past.value_or(0));
  LogLines lines(dos, log, kScanPairs);
  // Passing over lines needs no pairs.
  if (skipping) lines.PassOverPairs();
  auto on_block = [&](const LogBlock& block) {
    size_t at = block.begin;
    size_t stop = 0;
    if (skipping) {
      at = skipper.PassOver(block, at);
      if (at == block.end) return;
      skipping = false;
      // The pairs are marked from here on, and in this block now.
      lines.MarkPairs();
    }
    const size_t first_new = at;
    // The first pair at or after at: looked for again only once passed, as
    // the lines after a log-on mostly hold none.
    size_t pair = block.map->NextPair(at);
    while (at < block.end) {
      if (pair < at) pair = block.map->NextPair(at);
      if (scanner.waiting()) {
        // The lines after a log-on are looked at for what they say of it.
        stop = block.map->Next(at);
        const bool holds_pair = pair < stop;
        if (holds_pair || !scanner.passes()) {
          scanner.Line(block.LineAt(at, &stop), holds_pair, holds_pair ? pair - at : 0);
        } else {
          scanner.PassLine();
        }
        at = stop + 1;
        continue;
      }
      // Straight to the next line that holds a pair.
      if (pair >= block.end) break;
      const size_t before = block.map->Previous(pair);
      if (before != LineBreakMap::kNone && before + 1 > at) at = before + 1;
      // A log-on is told without its line's exact end, which most lines with
      // a pair are.
      if (!scanner.TakeLogOn(block.LineThrough(at, &stop), pair - at)) {
        scanner.TakeUpload(RawEvent(block.LineAt(at, &stop)));
      }
      at = stop + 1;
    }
    // The block's last dated line of the new part, looked for from its end.
    for (stop = block.end - 1; first_new < block.end;) {
      const size_t before = block.map->Previous(stop);
      const size_t start = before == LineBreakMap::kNone ? 0 : before + 1;
      if (start < first_new) break;
      size_t line_stop = 0;
      if (TakeDated(block.LineAt(start, &line_stop), dated_stamp) || start == first_new) break;
      stop = before;
    }
    scanner.Detach();
  };
  auto on_line = [&](std::string_view line) {
    if (skipping && skipper.Passes(line)) return;
    if (skipping) lines.MarkPairs();
    skipping = false;
    scanner.Line(line);
    TakeDated(line, dated_stamp);
    // The next block may hold no whole line, and then the next line carried
    // over is written where this one lies.
    scanner.Detach();
  };
  lines.ForEach(on_block, on_line);
  scanner.Finish();
}

}  // namespace quorvane
