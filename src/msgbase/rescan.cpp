#include "msgbase/rescan.h"

#include <algorithm>
#include <vector>

#include "netmail/netmail.h"
#include "netmail/outbound.h"
#include "netmail/stamps.h"
#include "platform/dos.h"
#include "run/run_context.h"
#include "util/coding.h"
#include "util/dates.h"

namespace quorvane {

namespace {

// Packet header, 16-bit little-endian at these offsets; the password's 8
// bytes at 26, and the rest of 24..57 stay zero (product code, serial number,
// zones, filler).
constexpr size_t kOriginNodeAt = 0;
constexpr size_t kDestinationNodeAt = 2;
constexpr size_t kYearAt = 4;
constexpr size_t kMonthAt = 6;
constexpr size_t kDayAt = 8;
constexpr size_t kHourAt = 10;
constexpr size_t kMinuteAt = 12;
constexpr size_t kSecondAt = 14;
constexpr size_t kBaudAt = 16;
constexpr size_t kPacketTypeAt = 18;
constexpr size_t kOriginNetAt = 20;
constexpr size_t kDestinationNetAt = 22;
constexpr size_t kPasswordAt = 26;
constexpr size_t kPasswordSize = 8;

// Limits of the packed message's texts, their zero byte included.
constexpr size_t kNameLimit = 36;
constexpr size_t kSubjectLimit = 72;

// Packed message attribute bits (FTS-0001) differ from the message base's:
// only Private has a counterpart there.
constexpr uint16_t kPackedPrivateBit = 0x0001;

constexpr std::string_view kEndMark = kPacketEndMark;
constexpr size_t kEndMarkSize = kPacketEndMark.size();

// About 128 KiB of headers per read: few reads, and the buffer still comes
// from the heap rather than a fresh mapping.
constexpr size_t kHeadersPerRead = 2 * (64 * 1024 / kMessageHeaderSize);

void AppendWord(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8));
}

// The text and its zero byte, cut so that both fit in limit bytes.
void AppendZeroText(std::string* out, std::string_view text, size_t limit) {
  out->append(text.substr(0, limit - 1));
  out->push_back('\0');
}

// A byte file takes the bytes in one block write, not one record write each.
std::string PacketPasswordFor(const Settings& settings, int16_t net, int16_t node) {
  for (const PacketPasswordEntry& entry : settings.PacketPasswords) {
    if (entry.Net == net && entry.Node == node) return entry.Password;
  }
  return {};
}

void WriteBytes(Dos& dos, RecordFile& file, std::string_view bytes) {
  dos.WriteBlock(file, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The requester's packet, opened for writing at the place of its end mark.
struct PacketTarget {
  RecordFile file;
  bool fresh = false;        // made anew with a header in this call
  uint64_t end_mark_at = 0;  // of an existing packet: where its end mark stood
  std::string old_end;       // and the bytes that stood there
  bool failed = false;       // a write went wrong: no more messages go in
  bool touched = false;      // messages were written into it
  std::string pending;       // packed messages not written yet
};

// Packed messages go out in pieces of this size, not one write each.
constexpr size_t kPacketWriteSize = 64 * 1024;

void WritePending(RunContext& run, PacketTarget* packet) {
  if (packet->pending.empty() || packet->failed) return;
  packet->touched = true;
  WriteBytes(run.dos, packet->file, packet->pending);
  packet->pending.clear();
  packet->failed = run.dos.file_error() != kNoError;
  NoteIoError(run);
}

void OpenPacket(RunContext& run, const NetmailMessage& request, PacketTarget* packet) {
  Dos& dos = run.dos;
  const std::string name = OutboundFile(run, request.OriginNet, request.OriginNode, "OUT");
  dos.OpenRecords(packet->file, name, 1, OpenMode::kReadWrite);
  const uint64_t size = packet->file.is_open() ? dos.RecordCount(packet->file) : 0;
  // A packet that cannot be opened is simply made anew: that failure is nobody's error.
  const bool usable = dos.TakeFileError() == kNoError && size >= kEndMarkSize;
  if (usable) {
    packet->end_mark_at = size - kEndMarkSize;
    dos.Seek(packet->file, packet->end_mark_at);
    uint8_t byte = 0;
    for (size_t i = 0; i < kEndMarkSize && dos.ReadRecord(packet->file, std::span(&byte, 1)); ++i) {
      packet->old_end.push_back(static_cast<char>(byte));
    }
    dos.Seek(packet->file, packet->end_mark_at);
  } else {
    if (packet->file.is_open()) dos.Close(packet->file);
    dos.DropFileError("an unusable packet is begun anew");
    packet->fresh = true;
    const DateTimeStamp now = ReadClock(dos);
    PacketHeader header;
    header.OriginNode = run.bbs_config.OwnNode;
    header.DestinationNode = request.OriginNode;
    header.Year = now.Year;
    header.Month = now.Month;
    header.Day = now.Day;
    header.Hour = now.Hour;
    header.Minute = now.Minute;
    header.Second = now.Second;
    header.OriginNet = run.bbs_config.OwnNet;
    header.DestinationNet = request.OriginNet;
    header.Password = PacketPasswordFor(run.settings, request.OriginNet, request.OriginNode);
    dos.OpenRecords(packet->file, name, 1, OpenMode::kReplace);
    const auto bytes = EncodePacketHeader(header);
    WriteBytes(dos, packet->file,
               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  packet->failed = dos.file_error() != kNoError;
  NoteIoError(run);
}

// Writes the end mark and closes the packet. After a failed write an
// existing packet gets its old end back and its old length, so the mailer
// never sends a half-written one; a new one is dropped by the close.
void FinishPacket(RunContext& run, PacketTarget* packet) {
  Dos& dos = run.dos;
  WritePending(run, packet);
  if (!packet->failed) {
    WriteBytes(dos, packet->file, kEndMark);
    dos.Flush(packet->file);
    packet->failed = dos.file_error() != kNoError;
    NoteIoError(run);
  }
  if (packet->failed && !packet->fresh && packet->touched) {
    dos.Seek(packet->file, packet->end_mark_at);
    WriteBytes(dos, packet->file, packet->old_end);
    dos.Truncate(packet->file);
    NoteIoError(run);
  }
  dos.Close(packet->file);
  NoteIoError(run);
}

// Appends the texts of the header's blocks to *text, only the bytes that
// each length byte counts. A damaged header may point past the file's end:
// only what is there is read. False when a block could not be read.
bool AppendBlockTexts(Dos& dos, RecordFile& texts, uint64_t block_total,
                      const MessageHeader& header, std::vector<uint8_t>* buffer,
                      std::string* text) {
  if (header.BlockCount <= 0) return true;
  const uint64_t first = header.FirstBlock;
  const uint64_t end =
      std::min<uint64_t>(first + static_cast<uint64_t>(header.BlockCount), block_total);
  if (first >= end) return true;
  const auto count = static_cast<size_t>(end - first);
  buffer->resize(count * kTextBlockSize);
  dos.Seek(texts, first);
  if (dos.ReadBlock(texts, *buffer) < count) return false;
  for (size_t b = 0; b < count; ++b) {
    std::span<const uint8_t, kTextBlockSize> block(buffer->data() + b * kTextBlockSize,
                                                   kTextBlockSize);
    text->append(TextBlockText(block));
  }
  return true;
}

}  // namespace

uint16_t PackedAttributes(uint8_t base_attributes) {
  return (base_attributes & kPrivateBit) != 0 ? kPackedPrivateBit : 0;
}

std::array<uint8_t, kPacketHeaderSize> EncodePacketHeader(const PacketHeader& header) {
  std::array<uint8_t, kPacketHeaderSize> bytes{};
  uint8_t* p = bytes.data();
  EncodeI16(p + kOriginNodeAt, header.OriginNode);
  EncodeI16(p + kDestinationNodeAt, header.DestinationNode);
  EncodeI16(p + kYearAt, header.Year);
  EncodeI16(p + kMonthAt, header.Month);
  EncodeI16(p + kDayAt, header.Day);
  EncodeI16(p + kHourAt, header.Hour);
  EncodeI16(p + kMinuteAt, header.Minute);
  EncodeI16(p + kSecondAt, header.Second);
  EncodeI16(p + kBaudAt, header.Baud);
  EncodeI16(p + kPacketTypeAt, header.PacketType);
  EncodeI16(p + kOriginNetAt, header.OriginNet);
  EncodeI16(p + kDestinationNetAt, header.DestinationNet);
  const std::string_view password = std::string_view(header.Password).substr(0, kPasswordSize);
  std::copy(password.begin(), password.end(), p + kPasswordAt);
  return bytes;
}

namespace {

// Everything of a packed message before its text.
void AppendPackedHead(const PackedMessage& message, std::string* out) {
  AppendWord(out, static_cast<uint16_t>(message.MessageType));
  AppendWord(out, static_cast<uint16_t>(message.OriginNode));
  AppendWord(out, static_cast<uint16_t>(message.DestinationNode));
  AppendWord(out, static_cast<uint16_t>(message.OriginNet));
  AppendWord(out, static_cast<uint16_t>(message.DestinationNet));
  AppendWord(out, message.Attributes);
  AppendWord(out, static_cast<uint16_t>(message.Cost));
  std::string date = message.DateTimeText.substr(0, kPackedDateTextSize);
  date.resize(kPackedDateTextSize, '\0');
  out->append(date);
  AppendZeroText(out, message.ToName, kNameLimit);
  AppendZeroText(out, message.FromName, kNameLimit);
  AppendZeroText(out, message.Subject, kSubjectLimit);
}

}  // namespace

void AppendPackedMessage(const PackedMessage& message, std::string* out) {
  AppendPackedHead(message, out);
  out->append(message.Text);
  out->push_back('\0');
}

std::string PackedDateText(std::string_view posted_date, std::string_view posted_time) {
  auto at = [](std::string_view text, size_t i, char missing) {
    return i < text.size() ? text[i] : missing;
  };
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
  std::string text;
  text += at(posted_date, 3, '0');
  text += at(posted_date, 4, '0');
  text += ' ';
  const int tens = digit(at(posted_date, 0, ' '));
  const int ones = digit(at(posted_date, 1, ' '));
  const int month = tens < 0 || ones < 0 ? 0 : tens * 10 + ones;
  text += MonthAbbreviation(month);
  text += ' ';
  text += at(posted_date, 6, '0');
  text += at(posted_date, 7, '0');
  text += ' ';
  constexpr std::string_view kNoTime = "00:00";
  for (size_t i = 0; i < kNoTime.size(); ++i) text += at(posted_time, i, kNoTime[i]);
  text += ":00 ";
  text.push_back('\0');
  return text;
}

void RescanExport(RunContext& run, const NetmailMessage& request, RescanTable& table) {
  Dos& dos = run.dos;
  // A code recorded before waits for its own test; the steps here are judged alone.
  NoteIoError(run);

  // The message base first: a stop for a missing file leaves the packet untouched.
  RecordFile headers, texts;
  dos.OpenRecords(headers, kMsgHdrFile, kMessageHeaderSize, OpenMode::kRead);
  if (dos.TakeFileError() != kNoError) FatalError(run, "MSGHDR.BBS NOT FOUND");
  dos.OpenRecords(texts, kMsgTxtFile, kTextBlockSize, OpenMode::kRead);
  if (dos.TakeFileError() != kNoError) FatalError(run, "MSGTXT.BBS NOT FOUND");

  PacketTarget packet;
  OpenPacket(run, request, &packet);

  const uint64_t header_total = dos.RecordCount(headers);
  const uint64_t block_total = dos.RecordCount(texts);
  std::vector<uint8_t> chunk(kHeadersPerRead * kMessageHeaderSize);
  std::vector<uint8_t> blocks;
  bool read_failed = false;
  for (uint64_t first = 0; first < header_total && !read_failed; first += kHeadersPerRead) {
    const auto count =
        static_cast<size_t>(std::min<uint64_t>(kHeadersPerRead, header_total - first));
    dos.Seek(headers, first);
    const size_t got = dos.ReadBlock(headers, std::span(chunk).first(count * kMessageHeaderSize));
    read_failed = got < count;
    NoteIoError(run);
    for (size_t i = 0; i < got; ++i) {
      std::span<const uint8_t, kMessageHeaderSize> bytes(chunk.data() + i * kMessageHeaderSize,
                                                         kMessageHeaderSize);
      const HeaderSummary summary = DecodeHeaderSummary(bytes);
      if (!IsBoard(summary.Board) || (summary.Attributes & kDeletedBit) != 0) continue;
      RescanEntry& entry = table[summary.Board - 1];
      if (!entry.Requested) continue;
      if (entry.SkipCount > 0) {
        --entry.SkipCount;
        continue;
      }
      dos.ConsoleWrite("ReScanning message " + std::to_string(summary.Number) + "\r");
      if (packet.failed) continue;  // nothing more can go into it

      const MessageHeader header = DecodeMessageHeader(bytes);
      PackedMessage message;
      message.OriginNode = message.DestinationNode = request.OriginNode;
      message.OriginNet = message.DestinationNet = request.OriginNet;
      message.Attributes = PackedAttributes(header.Attributes);
      message.Cost = header.Cost;
      message.DateTimeText = PackedDateText(header.PostedDate, header.PostedTime);
      message.ToName = header.ToName;
      message.FromName = header.FromName;
      message.Subject = header.Subject;
      // The text goes straight behind the head in the pending bytes: a
      // message read only in part is taken back out.
      const size_t message_at = packet.pending.size();
      AppendPackedHead(message, &packet.pending);
      packet.pending.append("AREA:").append(entry.AreaName.substr(0, kAreaNameWidth)).append("\r");
      if (!AppendBlockTexts(dos, texts, block_total, header, &blocks, &packet.pending)) {
        packet.pending.resize(message_at);
        read_failed = true;
        break;
      }
      packet.pending.push_back('\0');
      if (packet.pending.size() >= kPacketWriteSize) WritePending(run, &packet);
    }
  }
  // What could not be read stays pending for the next test of the run.
  NoteIoError(run);
  dos.Close(texts);
  dos.Close(headers);
  NoteIoError(run);
  FinishPacket(run, &packet);
}

}  // namespace quorvane
