// The five files of the Hudson message base and their fixed-size records,
// coded field by field, little-endian (offsets in records.cpp). Every writer
// keeps MSGHDR, MSGIDX and MSGTOIDX parallel, appends text blocks at the end
// of MSGTXT, deletes only by marking, and never lowers HighestNumber.
#ifndef QUORVANE_MSGBASE_RECORDS_H_
#define QUORVANE_MSGBASE_RECORDS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/coding.h"

namespace quorvane {

inline constexpr char kMsgHdrFile[] = "MSGHDR.BBS";
inline constexpr char kMsgTxtFile[] = "MSGTXT.BBS";
inline constexpr char kMsgIdxFile[] = "MSGIDX.BBS";
inline constexpr char kMsgToIdxFile[] = "MSGTOIDX.BBS";
inline constexpr char kMsgInfoFile[] = "MSGINFO.BBS";

inline constexpr size_t kMessageHeaderSize = 187;
inline constexpr size_t kTextBlockSize = 256;
inline constexpr size_t kTextBlockChars = 255;
inline constexpr size_t kIndexEntrySize = 3;
inline constexpr size_t kToIndexEntrySize = 36;
inline constexpr size_t kMessageInfoSize = 406;

inline constexpr int kFirstBoard = 1;
inline constexpr int kLastBoard = 200;
inline constexpr int16_t kHighestMessageNumber = 32767;
inline constexpr uint32_t kMaxFirstBlock = 65535;  // FirstBlock is 16 bits wide

// Attributes bits; the others are carried along untouched.
inline constexpr uint8_t kDeletedBit = 0x01;
inline constexpr uint8_t kPrivateBit = 0x08;
inline constexpr uint8_t kReceivedBit = 0x10;

inline constexpr uint8_t kSoftCr = 141;
inline constexpr int16_t kDeletedNumber = -1;  // IndexEntry Number of a deleted message

inline bool IsBoard(int board) { return board >= kFirstBoard && board <= kLastBoard; }

using MessageHeaderBytes = std::array<uint8_t, kMessageHeaderSize>;
using TextBlockBytes = std::array<uint8_t, kTextBlockSize>;
using IndexEntryBytes = std::array<uint8_t, kIndexEntrySize>;
using ToIndexEntryBytes = std::array<uint8_t, kToIndexEntrySize>;
using MessageInfoBytes = std::array<uint8_t, kMessageInfoSize>;

// MSGHDR.BBS: one record per message, in the order the messages were added.
// Texts are cut to their widths when encoded.
struct MessageHeader {
  int16_t Number = 0;
  int16_t PreviousReply = 0;
  int16_t NextReply = 0;
  int16_t TimesRead = 0;
  uint16_t FirstBlock = 0;  // record number in MSGTXT.BBS of the first text block
  int16_t BlockCount = 0;
  int16_t DestinationNet = 0;
  int16_t DestinationNode = 0;
  int16_t OriginNet = 0;
  int16_t OriginNode = 0;
  uint8_t DestinationZone = 0;
  uint8_t OriginZone = 0;
  int16_t Cost = 0;
  uint8_t Attributes = 0;
  uint8_t NetAttributes = 0;
  uint8_t Board = 0;       // 1-200 in a sound base
  std::string PostedTime;  // HH:MM, 5
  std::string PostedDate;  // MM-DD-YY, 8
  std::string ToName;      // 35
  std::string FromName;    // 35
  std::string Subject;     // 72
};

// MSGTXT.BBS: a length byte and 255 character positions; only the first
// length characters are text. Encoding zero-fills behind the text.
struct TextBlock {
  std::string Text;  // at most 255
};

// MSGIDX.BBS: number and board of the header at the same record number.
struct IndexEntry {
  int16_t Number = 0;  // kDeletedNumber once deleted
  uint8_t Board = 0;
};

// MSGTOIDX.BBS: the 36 bytes of the header's ToName field.
struct ToIndexEntry {
  std::string ToName;  // 35
};

// MSGINFO.BBS: its only record, the counters.
struct MessageInfo {
  int16_t LowestNumber = 0;
  int16_t HighestNumber = 0;
  int16_t TotalActive = 0;
  std::array<int16_t, kLastBoard> BoardActive{};  // board b at index b - 1
};

// Offsets in MSGHDR.BBS of the summary's fields; records.cpp has the rest.
inline constexpr size_t kHeaderNumberAt = 0;       // int16
inline constexpr size_t kHeaderFirstBlockAt = 8;   // uint16
inline constexpr size_t kHeaderBlockCountAt = 10;  // int16
inline constexpr size_t kHeaderAttributesAt = 24;  // uint8
inline constexpr size_t kHeaderBoardAt = 26;       // uint8
inline constexpr size_t kHeaderPostedDateAt = 33;  // text 8
inline constexpr size_t kHeaderPostedDateWidth = 8;

// The header fields that a pass over the whole base looks at; decoding them
// alone spares the names and subject of every header. PostedDate is a view
// of the stored bytes, valid while they are.
struct HeaderSummary {
  int16_t Number = 0;
  uint16_t FirstBlock = 0;
  int16_t BlockCount = 0;
  uint8_t Attributes = 0;
  uint8_t Board = 0;
  std::string_view PostedDate;
};

MessageHeader DecodeMessageHeader(std::span<const uint8_t, kMessageHeaderSize> bytes);
// Inline, and only the summary's fields: a pass over the base decodes every header.
inline HeaderSummary DecodeHeaderSummary(std::span<const uint8_t, kMessageHeaderSize> bytes) {
  const uint8_t* p = bytes.data();
  HeaderSummary h;
  h.Number = DecodeI16(p + kHeaderNumberAt);
  h.FirstBlock = DecodeU16(p + kHeaderFirstBlockAt);
  h.BlockCount = DecodeI16(p + kHeaderBlockCountAt);
  h.Attributes = p[kHeaderAttributesAt];
  h.Board = p[kHeaderBoardAt];
  h.PostedDate = PascalTextView(p + kHeaderPostedDateAt, kHeaderPostedDateWidth);
  return h;
}
// Sets DeletedBit in a stored header and changes nothing else.
void MarkHeaderDeleted(std::span<uint8_t, kMessageHeaderSize> bytes);
// Clears it again, undoing the mark on a header that did not carry it.
void UnmarkHeaderDeleted(std::span<uint8_t, kMessageHeaderSize> bytes);
// Writes every field over bytes; the filler behind the texts is kept, so a
// record read, changed and written back differs only in the changed fields.
void EncodeMessageHeader(const MessageHeader& header, std::span<uint8_t, kMessageHeaderSize> bytes);
// The record a cleared buffer gives: zero filler.
MessageHeaderBytes EncodeMessageHeader(const MessageHeader& header);

// The text of a stored block, read in place: the passes over many blocks
// take it without a copy. Valid while the bytes are.
inline std::string_view TextBlockText(std::span<const uint8_t, kTextBlockSize> bytes) {
  return PascalTextView(bytes.data(), kTextBlockChars);
}
TextBlock DecodeTextBlock(std::span<const uint8_t, kTextBlockSize> bytes);
TextBlockBytes EncodeTextBlock(const TextBlock& block);

IndexEntry DecodeIndexEntry(std::span<const uint8_t, kIndexEntrySize> bytes);
IndexEntryBytes EncodeIndexEntry(const IndexEntry& entry);
void EncodeIndexEntry(const IndexEntry& entry, std::span<uint8_t, kIndexEntrySize> bytes);

ToIndexEntry DecodeToIndexEntry(std::span<const uint8_t, kToIndexEntrySize> bytes);
ToIndexEntryBytes EncodeToIndexEntry(const ToIndexEntry& entry);
// The entry that belongs to a header: its addressee.
ToIndexEntry ToIndexEntryOf(const MessageHeader& header);

MessageInfo DecodeMessageInfo(std::span<const uint8_t, kMessageInfoSize> bytes);
MessageInfoBytes EncodeMessageInfo(const MessageInfo& info);

// PostedDate MM-DD-YY as a DateText YYYYMMDD: years "89" and above are 19xx,
// the others 20xx (compared as text, so damaged digits still give a text).
std::string PostedDateText(std::string_view posted_date);

}  // namespace quorvane

#endif  // QUORVANE_MSGBASE_RECORDS_H_
