#include "msgbase/cleanup.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace quorvane {

namespace {

constexpr std::string_view kTearLine = "--- Quorvane";
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
// Two record windows' worth of headers per read, so that a read of marked headers
// goes back in two whole writes. Under 128 KiB the buffer comes from the
// heap; a larger one would be mapped afresh and every page of it faulted in.
constexpr size_t kHeadersPerRead = 2 * (kRecordWindowSize / kMessageHeaderSize);
// Marked headers closer together than this are written as one run, the
// headers between them with their own bytes: that costs less than a write more.
constexpr size_t kRunGapHeaders = 16 * 1024 / kMessageHeaderSize;
constexpr uint64_t kIndexRunGapEntries = 4 * 1024 / kIndexEntrySize;

using BoardCounts = std::array<int32_t, kLastBoard + 1>;  // indexed by board, 0 unused

enum class TextCheck { kNoTearLine, kTearLine, kReadFailed };

TextCheck CheckText(Dos& dos, RecordFile& texts, const HeaderSummary& header,
                    uint64_t block_total) {
  if (header.BlockCount <= 0) return TextCheck::kNoTearLine;
  // A damaged header may point past the file's end: read only what is there.
  uint64_t first = header.FirstBlock;
  uint64_t end = std::min<uint64_t>(first + static_cast<uint64_t>(header.BlockCount), block_total);
  if (first >= end) return TextCheck::kNoTearLine;
  dos.Seek(texts, first);
  TearLineScanner scanner;
  TextBlockBytes bytes;
  for (uint64_t b = first; b < end; ++b) {
    if (!dos.ReadRecord(texts, bytes)) return TextCheck::kReadFailed;
    if (scanner.Feed(TextBlockText(bytes))) return TextCheck::kTearLine;
  }
  return TextCheck::kNoTearLine;
}

// Rule 2's test, header after header. Neighbouring headers mostly share
// their date, which is turned into a DateText once. A DateText (at most
// eight characters) and a cut-off of eight characters without a zero byte
// compare as texts do when compared as big-endian numbers of their bytes.
class PostedBefore {
 public:
  explicit PostedBefore(const Settings& settings) : settings_(settings) {
    for (int b = kFirstBoard; b <= kLastBoard; ++b) {
      const std::string& cutoff = settings.KillRules[b - 1].CutoffDate;
      packable_[b] = cutoff.size() == 8 && cutoff.find('\0') == std::string::npos;
      if (packable_[b]) cutoff_keys_[b] = Key(cutoff);
    }
  }

  bool operator()(std::string_view posted_date, uint8_t board) {
    uint64_t word = Word(posted_date);
    if (posted_date.size() != date_length_ || word != date_word_) {
      date_length_ = posted_date.size();
      date_word_ = word;
      date_text_ = PostedDateText(posted_date);
      date_key_ = Key(date_text_);
    }
    if (packable_[board]) return date_key_ < cutoff_keys_[board];
    return date_text_ < settings_.KillRules[board - 1].CutoffDate;
  }

 private:
  static uint64_t Key(std::string_view text) {
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
      key = key << 8 | (i < text.size() ? static_cast<uint8_t>(text[i]) : 0u);
    }
    return key;
  }
  // The characters of a PostedDate (at most eight) as one word, so that
  // headers are compared with one load, not a call to memcmp each.
  static uint64_t Word(std::string_view posted_date) {
    uint64_t word = 0;
    if (posted_date.size() == 8) {
      std::memcpy(&word, posted_date.data(), 8);  // MM-DD-YY, the usual case
    } else {
      std::memcpy(&word, posted_date.data(), std::min<size_t>(posted_date.size(), 8));
    }
    return word;
  }

  const Settings& settings_;
  std::array<bool, kLastBoard + 1> packable_{};
  std::array<uint64_t, kLastBoard + 1> cutoff_keys_{};
  size_t date_length_ = 0;  // the last PostedDate seen, as stored
  uint64_t date_word_ = 0;
  std::string date_text_ = PostedDateText("");
  uint64_t date_key_ = Key(date_text_);
};

// Writes back the marked headers of chunk, which holds the headers from
// record first on; marked holds their places in it, descending. Close ones
// go out together, the headers between them with their own bytes.
void WriteMarked(Dos& dos, RecordFile& headers, std::span<const uint8_t> chunk, uint64_t first,
                 std::span<const uint32_t> marked) {
  for (size_t k = marked.size(); k > 0;) {
    uint32_t from = marked[--k], to = from;
    while (k > 0 && marked[k - 1] - to <= kRunGapHeaders) to = marked[--k];
    dos.Seek(headers, first + from);
    dos.WriteBlock(headers,
                   chunk.subspan(from * kMessageHeaderSize, (to - from + 1) * kMessageHeaderSize));
  }
}

// Takes the marks off headers again, as far as they can be read.
void UndoMarks(Dos& dos, RecordFile& headers, const std::vector<Deletion>& deletions) {
  MessageHeaderBytes bytes;
  for (const Deletion& d : deletions) {
    dos.Seek(headers, d.Record);
    if (!dos.ReadRecord(headers, bytes)) continue;
    UnmarkHeaderDeleted(bytes);
    dos.Seek(headers, d.Record);
    dos.WriteRecord(headers, bytes);
  }
  dos.Flush(headers);
}

// Calls visit for each deletion in file order. The list is two runs in file
// order, merged as they go; any other list is sorted first.
template <typename Visit>
void InFileOrder(const std::vector<Deletion>& list, Visit visit) {
  auto by_record = [](const Deletion& a, const Deletion& b) { return a.Record < b.Record; };
  auto second = std::is_sorted_until(list.begin(), list.end(), by_record);
  if (!std::is_sorted(second, list.end(), by_record)) {
    std::vector<Deletion> sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), by_record);
    for (const Deletion& d : sorted) visit(d);
    return;
  }
  for (auto a = list.begin(), b = second; a != second || b != list.end();) {
    visit(b == list.end() || (a != second && a->Record <= b->Record) ? *a++ : *b++);
  }
}

// Sets the index entries of the deletions to deleted. The index is read
// whole, so that close entries go out in one write with their neighbours'
// own bytes; when it cannot be read, each run of adjacent entries goes alone.
// An index shorter than the headers has no entries for the rest.
void MarkIndexEntries(Dos& dos, RecordFile& index, const std::vector<Deletion>& deletions) {
  uint64_t total = dos.RecordCount(index);
  std::vector<uint8_t> entries(static_cast<size_t>(total) * kIndexEntrySize);
  dos.Seek(index, 0);
  bool read_whole = dos.ReadBlock(index, entries) == total;
  if (!read_whole) dos.DropFileError("the entries are still written, one run at a time");
  const uint64_t gap = read_whole ? kIndexRunGapEntries : 1;
  uint64_t run_from = 0, run_to = 0;  // entries [run_from, run_to) wait to be written
  auto write_run = [&] {
    if (run_to <= run_from) return;
    dos.Seek(index, run_from);
    dos.WriteBlock(index, std::span(entries).subspan(run_from * kIndexEntrySize,
                                                     (run_to - run_from) * kIndexEntrySize));
  };
  InFileOrder(deletions, [&](const Deletion& d) {
    if (d.Record >= total) return;
    if (d.Record < run_from || d.Record > run_to + gap - 1) {  // not within reach of the run
      write_run();
      run_from = d.Record;
    }
    run_to = std::max<uint64_t>(run_to, d.Record + 1);
    EncodeIndexEntry(
        {kDeletedNumber, d.Board},
        std::span(entries).subspan(d.Record * kIndexEntrySize).first<kIndexEntrySize>());
  });
  write_run();
}

// Writes the progress of the deletions: each number right-aligned in 5
// columns and followed by a CR, as Write(n:5, #13) puts it.
void WriteProgress(Dos& dos, const DeletionPlan& plan) {
  constexpr std::string_view kDeleted = "      Deleted.\r";
  constexpr size_t kWidest = 7;  // "-32768\r"
  std::string text(kDeleted.size() + kWidest * plan.DeleteList.size() + 1, '\0');
  char* out = std::copy(kDeleted.begin(), kDeleted.end(), text.data());
  // Each shows the header read before: at first the file's last one.
  int16_t shown = plan.LastNumberRead;
  for (const Deletion& d : plan.DeleteList) {
    char digits[kWidest];
    char* end = std::to_chars(digits, digits + kWidest, shown).ptr;
    out = std::fill_n(out, std::max<ptrdiff_t>(0, 5 - (end - digits)), ' ');
    out = std::copy(digits, end, out);
    *out++ = '\r';
    shown = d.Number;
  }
  *out++ = '\n';
  text.resize(static_cast<size_t>(out - text.data()));
  dos.ConsoleWrite(text);
}

// Rewrites MSGINFO.BBS in place, as the cleanup's unit holds it with the
// marks: a failure leaves it as it was, and no backup need be renamed,
// erased and synced; true when it was written.
bool WriteMessageInfo(RunContext& run, const MessageInfo& info) {
  Dos& dos = run.dos;
  NoteIoError(run);  // earlier codes are kept; this write is judged alone
  RecordFile file;
  dos.OpenRecords(file, kMsgInfoFile, kMessageInfoSize, OpenMode::kReadWrite);
  dos.WriteRecord(file, EncodeMessageInfo(info));
  dos.Truncate(file);  // one record, as a file written anew
  dos.Close(file);
  bool written = dos.file_error() == kNoError;
  NoteIoError(run);
  return written;
}

}  // namespace

bool TearLineScanner::Feed(std::string_view text) {
  for (size_t at = 0; at < text.size() && !found_; ++at) {
    if (!after_cr_ && (!prefix_matches_ || line_length_ >= kTearLine.size())) {
      // This line can no longer match: only its end matters.
      at = std::min(text.find('\r', at), text.size());
      held_soft_crs_ = 0;
      if (at == text.size()) break;
    }
    auto c = static_cast<uint8_t>(text[at]);
    if (after_cr_ && c == kLf) continue;
    after_cr_ = false;
    if (c == kSoftCr) {
      ++held_soft_crs_;
    } else if (c == kCr) {
      held_soft_crs_ = 0;
      line_length_ = 0;
      prefix_matches_ = true;
      after_cr_ = true;
    } else {
      for (; held_soft_crs_ > 0; --held_soft_crs_) AddToLine(kSoftCr);
      AddToLine(c);
    }
  }
  return found_;
}

void TearLineScanner::AddToLine(uint8_t c) {
  if (line_length_ >= kTearLine.size()) return;
  prefix_matches_ = prefix_matches_ && c == static_cast<uint8_t>(kTearLine[line_length_]);
  ++line_length_;
  if (line_length_ == kTearLine.size() && prefix_matches_) found_ = true;
}

DeletionPlan SelectForDeletion(RunContext& run, RecordFile& headers, RecordFile& texts) {
  Dos& dos = run.dos;
  const Settings& settings = run.settings;
  dos.ConsoleLine("Analysing contents of message-base");
  DeletionPlan plan;
  uint64_t header_total = dos.RecordCount(headers);
  uint64_t block_total = dos.RecordCount(texts);
  BoardCounts kept{};  // on KILLBYNUM boards: headers that rules 1 and 2 keep, from the end
  std::vector<Deletion> listed_1_2, listed_3;  // from the end
  // Room for every header at once: growing the lists step by step copies
  // them and touches more fresh pages than they ever fill.
  listed_1_2.reserve(static_cast<size_t>(header_total));
  listed_3.reserve(static_cast<size_t>(header_total));
  std::vector<uint8_t> chunk(kHeadersPerRead * kMessageHeaderSize);
  std::vector<uint32_t> marked;  // places in chunk, descending
  PostedBefore posted_before(settings);
  uint64_t end = header_total;  // the headers from here on are marked on the disk
  while (end > 0) {
    // Chunks start at multiples of their size, so that the writes of a fully
    // marked one fill whole windows.
    uint64_t first = (end - 1) / kHeadersPerRead * kHeadersPerRead;
    size_t count = static_cast<size_t>(end - first);
    dos.Seek(headers, first);
    if (dos.ReadBlock(headers, std::span(chunk).first(count * kMessageHeaderSize)) < count) {
      plan.ReadFailed = true;
      break;
    }
    if (end == header_total) {  // the first chunk read holds the file's last header
      plan.LastNumberRead =
          DecodeI16(chunk.data() + (count - 1) * kMessageHeaderSize + kHeaderNumberAt);
    }
    marked.clear();
    for (size_t i = count; i-- > 0;) {
      std::span<uint8_t, kMessageHeaderSize> bytes(chunk.data() + i * kMessageHeaderSize,
                                                   kMessageHeaderSize);
      HeaderSummary h = DecodeHeaderSummary(bytes);
      if ((h.Attributes & kDeletedBit) != 0 || !IsBoard(h.Board)) continue;
      const KillRule& rule = settings.KillRules[h.Board - 1];
      auto record = static_cast<uint32_t>(first + i);
      // Rules 1 and 2 list a message alike; a greeting that rule 2 takes
      // needs no look at its text.
      bool by_rules_1_2 = rule.ByAge && posted_before(h.PostedDate, h.Board);
      if (!by_rules_1_2 && h.Board == settings.FOLDER && (h.Attributes & kReceivedBit) != 0) {
        TextCheck check = CheckText(dos, texts, h, block_total);
        plan.ReadFailed = check == TextCheck::kReadFailed;
        if (plan.ReadFailed) break;
        by_rules_1_2 = check == TextCheck::kTearLine;
      }
      if (by_rules_1_2) {
        listed_1_2.push_back({record, h.Number, h.Board});
      } else if (rule.ByCount && ++kept[h.Board] > rule.MaxMessages) {
        // Rule 3: the board keeps exactly MaxMessages of its kept messages, the newest.
        listed_3.push_back({record, h.Number, h.Board});
      } else {
        continue;
      }
      MarkHeaderDeleted(bytes);
      marked.push_back(static_cast<uint32_t>(i));
    }
    if (plan.ReadFailed) break;
    WriteMarked(dos, headers, chunk, first, marked);
    end = first;
  }
  if (plan.ReadFailed) {
    // Headers that were not read cannot be judged: the marks behind them
    // are taken off, and the base stays as it was.
    std::erase_if(listed_1_2, [&](const Deletion& d) { return d.Record < end; });
    std::erase_if(listed_3, [&](const Deletion& d) { return d.Record < end; });
    UndoMarks(dos, headers, listed_1_2);
    UndoMarks(dos, headers, listed_3);
    return plan;
  }
  // The first list becomes the plan's, in its own room.
  std::reverse(listed_1_2.begin(), listed_1_2.end());
  listed_1_2.insert(listed_1_2.end(), listed_3.rbegin(), listed_3.rend());
  plan.DeleteList = std::move(listed_1_2);
  return plan;
}

bool ApplyDeletions(RunContext& run, const DeletionPlan& plan, RecordFile& headers,
                    RecordFile& index, MessageInfo& info) {
  Dos& dos = run.dos;
  if (plan.DeleteList.empty()) {
    ReportLine(run, "No messages deleted");
    return false;
  }
  dos.ConsoleLine("Updating message base.");
  WriteProgress(dos, plan);
  MarkIndexEntries(dos, index, plan.DeleteList);
  for (const Deletion& d : plan.DeleteList) {
    --info.TotalActive;
    if (IsBoard(d.Board)) --info.BoardActive[d.Board - 1];
  }
  // The marks reach the disk before the counters that count them.
  dos.Flush(headers);
  dos.Flush(index);
  bool written = WriteMessageInfo(run, info);
  ReportLine(run, std::to_string(plan.DeleteList.size()) + " messages deleted from message base");
  return written;
}

void CleanMessageBase(RunContext& run) {
  Dos& dos = run.dos;
  dos.ConsoleLine("Deleting RECEIVED Thanks/Welcome messages in message board " +
                  std::to_string(run.settings.FOLDER) + ".");
  dos.ConsoleLine("And performing killing by date/number, if needed.");

  // Marks, index entries and counters reach the files together or not at all.
  dos.BeginUnit("message base cleanup");
  dos.ClearRefusedWrite();
  RecordFile headers, info_file, index, texts;
  dos.OpenRecords(headers, kMsgHdrFile, kMessageHeaderSize, OpenMode::kReadWrite);
  dos.OpenRecords(info_file, kMsgInfoFile, kMessageInfoSize, OpenMode::kRead);
  MessageInfoBytes info_bytes{};
  bool info_read = info_file.is_open() && dos.ReadRecord(info_file, info_bytes);
  if (info_file.is_open()) dos.Close(info_file);
  dos.OpenRecords(index, kMsgIdxFile, kIndexEntrySize, OpenMode::kReadWrite);
  dos.OpenRecords(texts, kMsgTxtFile, kTextBlockSize, OpenMode::kRead);
  if (TakeIoError(run) != kNoError || !info_read) {
    // The open files are let go unchanged. A base that is not there is
    // passed over; one that is there but cannot be written (read-only) is named.
    if (RefusedThoughThere(run)) {
      AbandonRefusedUnit(run, "NOTHING OF THIS STEP WAS CHANGED");
    } else {
      dos.AbandonUnit();
    }
    return;
  }

  MessageInfo info = DecodeMessageInfo(info_bytes);
  DeletionPlan plan = SelectForDeletion(run, headers, texts);
  // A header or text that could not be read leaves the base alone.
  if (plan.ReadFailed) {
    DropIoError(run, "a base that cannot be read whole is left alone");
    dos.AbandonUnit();
    return;
  }
  bool written = ApplyDeletions(run, plan, headers, index, info);
  dos.Close(texts);
  dos.Close(index);
  dos.Close(headers);
  // Written again only when the first write did not happen or failed: the
  // contents would be the same.
  if (!written) written = WriteMessageInfo(run, info);
  DropIoError(run, "a failure is named below; it must not surface at a later job");
  if (!written) {
    // Marks without the counters that count them would leave the base wrong.
    dos.AbandonUnit();
    std::string line =
        std::string("COULD NOT WRITE ") + kMsgInfoFile + ": NOTHING OF THIS STEP WAS CHANGED";
    dos.ConsoleLine(line);
    ReportLine(run, line);
    return;
  }
  CommitUnit(run);
}

}  // namespace quorvane
