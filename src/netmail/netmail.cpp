/*
 * Turns a stored netmail message, a fixed header of texts and 16-bit words followed by text up to
 * a zero byte, into a NetmailMessage and back. Reading takes the whole file into memory, decodes
 * the header and cuts the text into lines of limited width; writing builds the complete file image
 * first and sends it out as one record. Neither returns a result: both drop the run's earlier code
 * at the start and leave their own in PendingIoError for the caller to check.
 */
#include "netmail/netmail.h"

#include <algorithm>
#include <vector>

#include "platform/dos.h"
#include "run/run_context.h"
#include "util/coding.h"

namespace quorvane {

namespace {

// Header columns: offset and width of the texts, offsets of the words.
constexpr size_t kFromNameOffset = 0;
// Each text column starts where the one before it ends: 36 + 36 = 72, 72 + 72 = 144, and 144 + 20
// = 164 is the first word.
constexpr size_t kToNameOffset = 36;
constexpr size_t kSubjectOffset = 72;
constexpr size_t kDateTimeOffset = 144;
constexpr size_t kNameColumn = 36;
constexpr size_t kSubjectColumn = 72;
constexpr size_t kDateTimeColumn = 20;
constexpr size_t kTimesReadOffset = 164;
constexpr size_t kDestinationNodeOffset = 166;
constexpr size_t kOriginNodeOffset = 168;
constexpr size_t kCostOffset = 170;
constexpr size_t kOriginNetOffset = 172;
constexpr size_t kDestinationNetOffset = 174;
constexpr size_t kWrittenStampOffset = 176;
constexpr size_t kArrivedStampOffset = 180;
constexpr size_t kReplyToOffset = 184;
constexpr size_t kAttributesOffset = 186;
constexpr size_t kNextReplyOffset = 188;

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kBlank = 32;

// The characters of a column up to its first zero byte, at most width of them.
std::string DecodeZeroText(const uint8_t* p, size_t column, size_t width) {
  // Without a zero byte the search returns the column's end, so a text never runs on into the next
  // column.
  const uint8_t* end = std::find(p, p + column, 0);
  size_t length = std::min<size_t>(end - p, width);
  return std::string(reinterpret_cast<const char*>(p), length);
}

// The column is zero already; a text never fills it, so a zero byte follows.
void EncodeZeroText(uint8_t* p, size_t width, std::string_view text) {
  size_t length = std::min(text.size(), width);
  std::copy_n(text.begin(), length, p);
}

void ClearLines(NetmailMessage* msg) {
  for (std::string& line : msg->Lines) line.clear();
  msg->LineCount = 0;
}

// Cuts the text into lines as the message format's readers do. False when a
// 301st line would begin; the lines taken so far are left in msg.
bool CutIntoLines(std::span<const uint8_t> text, NetmailMessage* msg) {
  size_t pos = 0;
  int16_t count = 0;
  while (pos < text.size()) {
    // Tested only while text is left, so a text that ends with its 300th line is accepted.
    if (count == kMaxNetmailLines) return false;
    std::string& line = msg->Lines[count];
    line.clear();
    size_t last_blank = std::string::npos;  // in the line
    size_t after_blank = 0;                 // in the text
    while (pos < text.size()) {
      uint8_t byte = text[pos++];
      // LF and soft CR are dropped and do not count towards the width; the hard break is the CR
      // alone. An LF after the last CR still begins one more, empty line.
      if (byte == kLf || byte == SoftCr) continue;
      if (byte == kCr) break;
      line.push_back(static_cast<char>(byte));
      if (byte == kBlank) {
        last_blank = line.size() - 1;
        after_blank = pos;
      }
      if (line.size() == kNetmailLineWidth) {
        // Wrap at the last blank even when a CR comes next; a line without
        // one is cut after its 80th character.
        if (last_blank != std::string::npos) {
          // With the last blank at index 70, the line keeps 70 characters, the blank is lost and
          // the 9 characters after it are read again for the next line. The text position is kept
          // separately because skipped bytes make it differ from the index in the line.
          line.resize(last_blank);
          pos = after_blank;
        }
        break;
      }
    }
    ++count;
  }
  msg->LineCount = count;
  return true;
}

}  // namespace

// Refuses a full message or a negative LineCount, which also guards the index, and then leaves msg
// unchanged. A line that is too long is cut, not wrapped.
bool AppendNetmailLine(NetmailMessage* msg, std::string_view line) {
  if (msg->LineCount < 0 || msg->LineCount >= kMaxNetmailLines) return false;
  msg->Lines[msg->LineCount++] = std::string(line.substr(0, kNetmailLineWidth));
  return true;
}

void DecodeNetmailHeader(std::span<const uint8_t, kNetmailHeaderSize> bytes, NetmailMessage* msg) {
  const uint8_t* p = bytes.data();
  msg->FromName = DecodeZeroText(p + kFromNameOffset, kNameColumn, kNetmailNameWidth);
  msg->ToName = DecodeZeroText(p + kToNameOffset, kNameColumn, kNetmailNameWidth);
  msg->Subject = DecodeZeroText(p + kSubjectOffset, kSubjectColumn, kNetmailSubjectWidth);
  msg->DateTimeText = DecodeZeroText(p + kDateTimeOffset, kDateTimeColumn, kNetmailDateWidth);
  msg->TimesRead = DecodeI16(p + kTimesReadOffset);
  msg->DestinationNode = DecodeI16(p + kDestinationNodeOffset);
  msg->OriginNode = DecodeI16(p + kOriginNodeOffset);
  msg->Cost = DecodeI16(p + kCostOffset);
  msg->OriginNet = DecodeI16(p + kOriginNetOffset);
  msg->DestinationNet = DecodeI16(p + kDestinationNetOffset);
  std::copy_n(p + kWrittenStampOffset, 4, msg->WrittenStamp.begin());
  std::copy_n(p + kArrivedStampOffset, 4, msg->ArrivedStamp.begin());
  msg->ReplyTo = DecodeI16(p + kReplyToOffset);
  msg->Attributes = DecodeU16(p + kAttributesOffset);
  msg->NextReply = DecodeI16(p + kNextReplyOffset);
}

std::array<uint8_t, kNetmailHeaderSize> EncodeNetmailHeader(const NetmailMessage& msg) {
  // Must start as zeros: EncodeZeroText writes neither a terminator nor padding.
  std::array<uint8_t, kNetmailHeaderSize> bytes{};
  uint8_t* p = bytes.data();
  EncodeZeroText(p + kFromNameOffset, kNetmailNameWidth, msg.FromName);
  EncodeZeroText(p + kToNameOffset, kNetmailNameWidth, msg.ToName);
  EncodeZeroText(p + kSubjectOffset, kNetmailSubjectWidth, msg.Subject);
  EncodeZeroText(p + kDateTimeOffset, kNetmailDateWidth, msg.DateTimeText);
  EncodeU16(p + kTimesReadOffset, static_cast<uint16_t>(msg.TimesRead));
  EncodeU16(p + kDestinationNodeOffset, static_cast<uint16_t>(msg.DestinationNode));
  EncodeU16(p + kOriginNodeOffset, static_cast<uint16_t>(msg.OriginNode));
  EncodeU16(p + kCostOffset, static_cast<uint16_t>(msg.Cost));
  EncodeU16(p + kOriginNetOffset, static_cast<uint16_t>(msg.OriginNet));
  EncodeU16(p + kDestinationNetOffset, static_cast<uint16_t>(msg.DestinationNet));
  std::copy_n(msg.WrittenStamp.begin(), 4, p + kWrittenStampOffset);
  std::copy_n(msg.ArrivedStamp.begin(), 4, p + kArrivedStampOffset);
  EncodeU16(p + kReplyToOffset, static_cast<uint16_t>(msg.ReplyTo));
  EncodeU16(p + kAttributesOffset, msg.Attributes);
  EncodeU16(p + kNextReplyOffset, static_cast<uint16_t>(msg.NextReply));
  return bytes;
}

void ReadNetmail(RunContext& run, std::string_view file_name, NetmailMessage* msg) {
  DropIoError(run, "a code left over from the caller's earlier steps is not this read's");
  ClearLines(msg);

  RecordFile file;
  // Records of one byte make the record count the file's size in bytes.
  run.dos.OpenRecords(file, file_name, 1, OpenMode::kRead);
  NoteIoError(run);
  if (!file.is_open()) return;
  uint64_t size = run.dos.RecordCount(file);
  NoteIoError(run);
  // Checked before the buffer is allocated. The code is set after Close has been noted, so it is
  // the one that remains.
  if (size > kMaxNetmailFileSize) {
    run.dos.Close(file);
    NoteIoError(run);
    run.PendingIoError = NetmailTooLarge;
    return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t got = run.dos.ReadBlock(file, bytes);
  // A short read without an error of its own would pass for a whole message with zeros at its end,
  // so it gets a code before NoteIoError runs.
  if (got < bytes.size() && run.dos.file_error() == kNoError) {
    run.dos.RecordFileError(kReadPastEnd);
  }
  NoteIoError(run);
  run.dos.Close(file);
  NoteIoError(run);
  // One check covers both read and close. On a failure up to here the lines are cleared, but the
  // header fields still hold what the caller had in them.
  if (run.PendingIoError != kNoError) return;
  // Too short for a header: a failed read, as a record read past the end.
  if (bytes.size() < kNetmailHeaderSize) {
    run.PendingIoError = kReadPastEnd;
    return;
  }

  DecodeNetmailHeader(
      std::span<const uint8_t, kNetmailHeaderSize>(bytes.data(), kNetmailHeaderSize), msg);
  std::span<const uint8_t> text(bytes.begin() + kNetmailHeaderSize, bytes.end());
  text = text.first(std::find(text.begin(), text.end(), 0) - text.begin());
  if (!CutIntoLines(text, msg)) {
    // The header stays decoded and the lines cut so far stay in Lines, but a count of 0 offers
    // none of them.
    msg->LineCount = 0;
    run.PendingIoError = NetmailTooManyLines;
  }
}

void WriteNetmail(RunContext& run, std::string_view file_name, const NetmailMessage& msg) {
  DropIoError(run, "a code left over from the caller's earlier steps is not this write's");

  // The file is opened for replacement only once everything is built, so a text that is too long
  // returns without touching an existing file.
  std::array<uint8_t, kNetmailHeaderSize> header = EncodeNetmailHeader(msg);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  int16_t count = std::clamp<int16_t>(msg.LineCount, 0, kMaxNetmailLines);
  size_t text_size = 0;
  for (int16_t i = 0; i < count; ++i) {
    std::string_view line = std::string_view(msg.Lines[i]).substr(0, kNetmailLineWidth);
    // Counts every line's CR LF, even the last one's, which is dropped below: lines of 80 and 10
    // characters count as 82 + 12 = 94, though 92 bytes are written before the zero.
    text_size += line.size() + 2;
    if (text_size > kMaxNetmailText) {
      run.PendingIoError = NetmailTextTooLong;
      return;
    }
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back(kCr);
    bytes.push_back(kLf);
  }
  // The last line's CR LF gives way to the zero byte that ends the text.
  if (count > 0) bytes.resize(bytes.size() - 2);
  // Had the last CR LF stayed, CutIntoLines would give an extra empty line on reading. A message
  // without lines gets this zero byte as its whole text.
  bytes.push_back(0);

  // One record of the whole file: header and text go out in one piece.
  RecordFile file;
  run.dos.OpenRecords(file, file_name, bytes.size(), OpenMode::kReplace);
  NoteIoError(run);
  if (!file.is_open()) return;
  run.dos.WriteRecord(file, bytes);
  NoteIoError(run);
  run.dos.Close(file);
  NoteIoError(run);
}

}  // namespace quorvane
