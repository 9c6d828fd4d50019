#include "msgbase/cleanup.h"

#include <algorithm>
#include <array>
#include <string>

namespace quorvane {

namespace {

constexpr std::string_view kTearLine = "--- Quorvane";
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr size_t kHeadersPerRead = 256;

using BoardCounts = std::array<int32_t, kLastBoard + 1>;  // indexed by board, 0 unused

bool HasTearLine(Dos& dos, RecordFile& texts, const HeaderSummary& header, uint64_t block_total) {
  if (header.BlockCount <= 0) return false;
  // A damaged header may point past the file's end: read only what is there.
  uint64_t first = header.FirstBlock;
  uint64_t end = std::min<uint64_t>(first + static_cast<uint64_t>(header.BlockCount), block_total);
  if (first >= end) return false;
  dos.Seek(texts, first);
  TearLineScanner scanner;
  TextBlockBytes bytes;
  for (uint64_t b = first; b < end; ++b) {
    if (!dos.ReadRecord(texts, bytes)) return false;
    if (scanner.Feed(DecodeTextBlock(bytes).Text)) return true;
  }
  return false;
}

std::string Right5(int16_t number) {
  std::string digits = std::to_string(number);
  return digits.size() < 5 ? std::string(5 - digits.size(), ' ') + digits : digits;
}

// Replaces MSGINFO.BBS through a temporary file, so that a failure never
// leaves it empty; true when it was replaced.
bool WriteMessageInfo(RunContext& run, const MessageInfo& info) {
  Dos& dos = run.dos;
  NoteIoError(run);  // earlier codes are kept; this write is judged alone
  RecordFile file;
  dos.OpenRecords(file, kMsgInfoFile, kMessageInfoSize, OpenMode::kReplace);
  dos.WriteRecord(file, EncodeMessageInfo(info));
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
  BoardCounts kept{};
  // BoardOfRecord: the board of each header that rules 1 and 2 keep, else 0.
  std::vector<uint8_t> board_of_record(dos.RecordCount(headers), 0);
  uint64_t block_total = dos.RecordCount(texts);

  std::vector<uint8_t> chunk(kHeadersPerRead * kMessageHeaderSize);
  dos.Seek(headers, 0);
  uint32_t r = 0;
  for (size_t got; (got = dos.ReadBlock(headers, chunk)) > 0;) {
    for (size_t i = 0; i < got && r < board_of_record.size(); ++i, ++r) {
      HeaderSummary h = DecodeHeaderSummary(
          std::span<const uint8_t, kMessageHeaderSize>(chunk.data() + i * kMessageHeaderSize,
                                                       kMessageHeaderSize));
      plan.LastNumberRead = h.Number;
      if ((h.Attributes & kDeletedBit) != 0 || !IsBoard(h.Board)) continue;
      bool marked = h.Board == settings.FOLDER && (h.Attributes & kReceivedBit) != 0 &&
                    HasTearLine(dos, texts, h, block_total);
      const KillRule& rule = settings.KillRules[h.Board - 1];
      if (!marked && rule.ByAge) marked = PostedDateText(h.PostedDate) < rule.CutoffDate;
      if (marked) {
        plan.DeleteList.push_back(r);
      } else {
        ++kept[h.Board];
        board_of_record[r] = h.Board;
      }
    }
  }

  // Rule 3: each board keeps exactly MaxMessages of its kept messages, the newest.
  BoardCounts excess{};
  for (int b = kFirstBoard; b <= kLastBoard; ++b) {
    const KillRule& rule = settings.KillRules[b - 1];
    if (rule.ByCount && kept[b] > rule.MaxMessages) excess[b] = kept[b] - rule.MaxMessages;
  }
  for (uint32_t record = 0; record < board_of_record.size(); ++record) {
    uint8_t b = board_of_record[record];
    if (b != 0 && excess[b] > 0) {
      plan.DeleteList.push_back(record);
      --excess[b];
    }
  }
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
  dos.ConsoleWrite("      Deleted.\r");
  // The progress shows the header read before: at first the file's last one.
  int16_t shown = plan.LastNumberRead;
  uint64_t index_total = dos.RecordCount(index);
  size_t deleted = 0;
  MessageHeaderBytes bytes;
  IndexEntryBytes entry;
  for (uint32_t r : plan.DeleteList) {
    dos.ConsoleWrite(Right5(shown) + "\r");
    dos.Seek(headers, r);
    if (!dos.ReadRecord(headers, bytes)) continue;
    HeaderSummary header = DecodeHeaderSummary(bytes);
    shown = header.Number;
    MarkHeaderDeleted(bytes);
    dos.Seek(headers, r);
    dos.WriteRecord(headers, bytes);
    if (r < index_total) {
      // Read first so that the write lands in the file's window, not on the disk.
      dos.Seek(index, r);
      dos.ReadRecord(index, entry);
      dos.Seek(index, r);
      dos.WriteRecord(index, EncodeIndexEntry({kDeletedNumber, header.Board}));
    }
    --info.TotalActive;
    if (IsBoard(header.Board)) --info.BoardActive[header.Board - 1];
    ++deleted;
  }
  dos.ConsoleWrite("\n");
  // The marks reach the disk before the counters that count them.
  dos.Flush(headers);
  dos.Flush(index);
  bool written = WriteMessageInfo(run, info);
  ReportLine(run, std::to_string(deleted) + " messages deleted from message base");
  return written;
}

void CleanMessageBase(RunContext& run) {
  Dos& dos = run.dos;
  dos.ConsoleLine("Deleting RECEIVED Thanks/Welcome messages in message board " +
                  std::to_string(run.settings.FOLDER) + ".");
  dos.ConsoleLine("And performing killing by date/number, if needed.");

  RecordFile headers, info_file, index, texts;
  dos.OpenRecords(headers, kMsgHdrFile, kMessageHeaderSize, OpenMode::kReadWrite);
  dos.OpenRecords(info_file, kMsgInfoFile, kMessageInfoSize, OpenMode::kRead);
  MessageInfoBytes info_bytes{};
  bool info_read = info_file.is_open() && dos.ReadRecord(info_file, info_bytes);
  if (info_file.is_open()) dos.Close(info_file);
  dos.OpenRecords(index, kMsgIdxFile, kIndexEntrySize, OpenMode::kReadWrite);
  dos.OpenRecords(texts, kMsgTxtFile, kTextBlockSize, OpenMode::kRead);
  if (TakeIoError(run) != 0 || !info_read) return;  // the open files are let go unchanged

  MessageInfo info = DecodeMessageInfo(info_bytes);
  DeletionPlan plan = SelectForDeletion(run, headers, texts);
  // A header or text that could not be read leaves the base alone.
  if (TakeIoError(run) != 0) return;
  bool written = ApplyDeletions(run, plan, headers, index, info);
  dos.Close(texts);
  dos.Close(index);
  dos.Close(headers);
  // Written again only when the first write did not happen or failed: the
  // contents would be the same.
  if (!written) WriteMessageInfo(run, info);
  // Nobody acts on a failure here; do not let it surface at a later job's test.
  TakeIoError(run);
}

}  // namespace quorvane
