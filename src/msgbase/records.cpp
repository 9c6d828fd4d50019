/*
 * Converts message base records between their stored bytes and the structs the program works with;
 * no file is touched. Byte spans of fixed extent make the record size part of each signature, so a
 * buffer of another fixed size does not compile. Decoders copy texts into strings, so their
 * results outlive the bytes. Encoders return a fresh zeroed array, and for headers and index
 * entries that form calls one that writes over the caller's buffer. No call keeps state, and field
 * values are not checked, so ranges such as the board number are the caller's concern.
 */
#include "msgbase/records.h"

#include <algorithm>

#include "util/coding.h"

namespace quorvane {

namespace {

// MSGHDR.BBS record, 187 bytes. Numbers are int16 unless marked; texts are a
// length byte and their width of characters.
constexpr size_t kNumberAt = kHeaderNumberAt;
constexpr size_t kPreviousReplyAt = 2;
constexpr size_t kNextReplyAt = 4;
constexpr size_t kTimesReadAt = 6;
constexpr size_t kFirstBlockAt = kHeaderFirstBlockAt;
constexpr size_t kBlockCountAt = kHeaderBlockCountAt;
constexpr size_t kDestinationNetAt = 12;
constexpr size_t kDestinationNodeAt = 14;
constexpr size_t kOriginNetAt = 16;
constexpr size_t kOriginNodeAt = 18;
constexpr size_t kDestinationZoneAt = 20;  // uint8
constexpr size_t kOriginZoneAt = 21;       // uint8
constexpr size_t kCostAt = 22;
constexpr size_t kAttributesAt = kHeaderAttributesAt;
constexpr size_t kNetAttributesAt = 25;  // uint8
constexpr size_t kBoardAt = kHeaderBoardAt;
// A text of width w takes w + 1 bytes, so each offset from here follows from the one before: 27 +
// 1 + 5 = 33, 33 + 1 + 8 = 42, 42 + 1 + 35 = 78, 78 + 1 + 35 = 114.
constexpr size_t kPostedTimeAt = 27;  // text 5
constexpr size_t kPostedDateAt = kHeaderPostedDateAt;
constexpr size_t kToNameAt = 42;    // text 35
constexpr size_t kFromNameAt = 78;  // text 35
constexpr size_t kSubjectAt = 114;  // text 72
constexpr size_t kPostedTimeWidth = 5;
constexpr size_t kPostedDateWidth = kHeaderPostedDateWidth;
constexpr size_t kNameWidth = 35;
constexpr size_t kSubjectWidth = 72;

// MSGTXT.BBS record, 256 bytes: length byte, then 255 character positions.
constexpr size_t kBlockTextAt = 1;

// MSGIDX.BBS record, 3 bytes: Number int16 at 0, Board uint8 at 2.
constexpr size_t kIndexNumberAt = 0;
constexpr size_t kIndexBoardAt = 2;

// MSGTOIDX.BBS record, 36 bytes: the ToName text (35) with its length byte.

// MSGINFO.BBS record, 406 bytes, all int16: LowestNumber 0, HighestNumber 2,
// TotalActive 4, BoardActive of board b at 6 + 2 * (b - 1).
constexpr size_t kLowestNumberAt = 0;
constexpr size_t kHighestNumberAt = 2;
constexpr size_t kTotalActiveAt = 4;
constexpr size_t kBoardActiveAt = 6;

// Ties the last field to the record size: 114 + 1 + 72 = 187. Only the end is checked, so an
// offset moved in the middle still compiles.
static_assert(kSubjectAt + 1 + kSubjectWidth == kMessageHeaderSize);
static_assert(kBlockTextAt + kTextBlockChars == kTextBlockSize);
static_assert(1 + kNameWidth == kToIndexEntrySize);
// 6 + 2 * 200 = 406: the counters fill the record to its last byte.
static_assert(kBoardActiveAt + 2 * kLastBoard == kMessageInfoSize);

}  // namespace

MessageHeader DecodeMessageHeader(std::span<const uint8_t, kMessageHeaderSize> bytes) {
  const uint8_t* p = bytes.data();
  MessageHeader h;
  h.Number = DecodeI16(p + kNumberAt);
  h.PreviousReply = DecodeI16(p + kPreviousReplyAt);
  h.NextReply = DecodeI16(p + kNextReplyAt);
  h.TimesRead = DecodeI16(p + kTimesReadAt);
  // Unsigned, unlike its neighbours: block 65534 is stored as FE FF and would come out as -2
  // through DecodeI16.
  h.FirstBlock = DecodeU16(p + kFirstBlockAt);
  h.BlockCount = DecodeI16(p + kBlockCountAt);
  h.DestinationNet = DecodeI16(p + kDestinationNetAt);
  h.DestinationNode = DecodeI16(p + kDestinationNodeAt);
  h.OriginNet = DecodeI16(p + kOriginNetAt);
  h.OriginNode = DecodeI16(p + kOriginNodeAt);
  h.DestinationZone = p[kDestinationZoneAt];
  h.OriginZone = p[kOriginZoneAt];
  h.Cost = DecodeI16(p + kCostAt);
  h.Attributes = p[kAttributesAt];
  h.NetAttributes = p[kNetAttributesAt];
  h.Board = p[kBoardAt];
  h.PostedTime = DecodePascalText(p + kPostedTimeAt, kPostedTimeWidth);
  h.PostedDate = DecodePascalText(p + kPostedDateAt, kPostedDateWidth);
  h.ToName = DecodePascalText(p + kToNameAt, kNameWidth);
  h.FromName = DecodePascalText(p + kFromNameAt, kNameWidth);
  h.Subject = DecodePascalText(p + kSubjectAt, kSubjectWidth);
  return h;
}

// Works on the one stored byte, so texts and their filler need no decoding and stay as they are.
// 0x18 becomes 0x19; marking twice changes nothing more.
void MarkHeaderDeleted(std::span<uint8_t, kMessageHeaderSize> bytes) {
  bytes[kAttributesAt] |= kDeletedBit;
}

void UnmarkHeaderDeleted(std::span<uint8_t, kMessageHeaderSize> bytes) {
  // The complement is computed as an int; the cast brings it back to the byte 0xFE, which clears
  // bit 0 and keeps the other seven.
  bytes[kAttributesAt] &= static_cast<uint8_t>(~kDeletedBit);
}

// The buffer must already hold a record or zeros, because bytes behind the texts are left alone
// and would otherwise be stored as whatever they were.
void EncodeMessageHeader(const MessageHeader& h, std::span<uint8_t, kMessageHeaderSize> bytes) {
  uint8_t* p = bytes.data();
  EncodeI16(p + kNumberAt, h.Number);
  EncodeI16(p + kPreviousReplyAt, h.PreviousReply);
  EncodeI16(p + kNextReplyAt, h.NextReply);
  EncodeI16(p + kTimesReadAt, h.TimesRead);
  EncodeU16(p + kFirstBlockAt, h.FirstBlock);
  EncodeI16(p + kBlockCountAt, h.BlockCount);
  EncodeI16(p + kDestinationNetAt, h.DestinationNet);
  EncodeI16(p + kDestinationNodeAt, h.DestinationNode);
  EncodeI16(p + kOriginNetAt, h.OriginNet);
  EncodeI16(p + kOriginNodeAt, h.OriginNode);
  p[kDestinationZoneAt] = h.DestinationZone;
  p[kOriginZoneAt] = h.OriginZone;
  EncodeI16(p + kCostAt, h.Cost);
  p[kAttributesAt] = h.Attributes;
  p[kNetAttributesAt] = h.NetAttributes;
  p[kBoardAt] = h.Board;
  EncodePascalText(p + kPostedTimeAt, kPostedTimeWidth, h.PostedTime);
  EncodePascalText(p + kPostedDateAt, kPostedDateWidth, h.PostedDate);
  EncodePascalText(p + kToNameAt, kNameWidth, h.ToName);
  EncodePascalText(p + kFromNameAt, kNameWidth, h.FromName);
  EncodePascalText(p + kSubjectAt, kSubjectWidth, h.Subject);
}

MessageHeaderBytes EncodeMessageHeader(const MessageHeader& header) {
  // Cleared first because the overload called next does not write the filler.
  MessageHeaderBytes bytes{};
  EncodeMessageHeader(header, bytes);
  return bytes;
}

TextBlock DecodeTextBlock(std::span<const uint8_t, kTextBlockSize> bytes) {
  // The length byte sits at offset 0, so the record itself is the length-prefixed text of width
  // 255; characters behind the counted ones are dropped.
  return {DecodePascalText(bytes.data(), kTextBlockChars)};
}

TextBlockBytes EncodeTextBlock(const TextBlock& block) {
  TextBlockBytes bytes{};
  EncodePascalText(bytes.data(), kTextBlockChars, block.Text);
  return bytes;
}

IndexEntry DecodeIndexEntry(std::span<const uint8_t, kIndexEntrySize> bytes) {
  // The values fill IndexEntry in declaration order, Number before Board; reordering that struct
  // would break this line.
  return {DecodeI16(bytes.data() + kIndexNumberAt), bytes[kIndexBoardAt]};
}

// Overwrites all 3 bytes, so nothing of the old entry remains and the buffer need not be cleared
// beforehand.
void EncodeIndexEntry(const IndexEntry& entry, std::span<uint8_t, kIndexEntrySize> bytes) {
  EncodeI16(bytes.data() + kIndexNumberAt, entry.Number);
  bytes[kIndexBoardAt] = entry.Board;
}

IndexEntryBytes EncodeIndexEntry(const IndexEntry& entry) {
  IndexEntryBytes bytes{};
  EncodeIndexEntry(entry, bytes);
  return bytes;
}

ToIndexEntry DecodeToIndexEntry(std::span<const uint8_t, kToIndexEntrySize> bytes) {
  return {DecodePascalText(bytes.data(), kNameWidth)};
}

ToIndexEntryBytes EncodeToIndexEntry(const ToIndexEntry& entry) {
  ToIndexEntryBytes bytes{};
  EncodePascalText(bytes.data(), kNameWidth, entry.ToName);
  return bytes;
}

// Copies the name uncut; EncodeToIndexEntry cuts it to the same 35 characters as the header
// encoder, which keeps the two stored names equal.
ToIndexEntry ToIndexEntryOf(const MessageHeader& header) { return {header.ToName}; }

MessageInfo DecodeMessageInfo(std::span<const uint8_t, kMessageInfoSize> bytes) {
  const uint8_t* p = bytes.data();
  MessageInfo info;
  info.LowestNumber = DecodeI16(p + kLowestNumberAt);
  info.HighestNumber = DecodeI16(p + kHighestNumberAt);
  info.TotalActive = DecodeI16(p + kTotalActiveAt);
  for (size_t b = 0; b < info.BoardActive.size(); ++b) {
    // Index b is board b + 1: board 1 is read at 6 and board 200, index 199, at 6 + 398 = 404, the
    // last two bytes.
    info.BoardActive[b] = DecodeI16(p + kBoardActiveAt + 2 * b);
  }
  return info;
}

// The three totals and 200 board counters cover all 406 bytes, so the record is built from the
// struct alone, without reading the old one.
MessageInfoBytes EncodeMessageInfo(const MessageInfo& info) {
  MessageInfoBytes bytes{};
  uint8_t* p = bytes.data();
  EncodeI16(p + kLowestNumberAt, info.LowestNumber);
  EncodeI16(p + kHighestNumberAt, info.HighestNumber);
  EncodeI16(p + kTotalActiveAt, info.TotalActive);
  for (size_t b = 0; b < info.BoardActive.size(); ++b) {
    EncodeI16(p + kBoardActiveAt + 2 * b, info.BoardActive[b]);
  }
  return bytes;
}

std::string PostedDateText(std::string_view posted_date) {
  // The size test comes first because substr throws when its start lies beyond the end. A text
  // that ends inside a part yields the characters it has, so a short date gives a short result
  // instead of an error.
  auto part = [&](size_t at) {
    return at < posted_date.size() ? posted_date.substr(at, 2) : std::string_view();
  };
  // The parts are taken by position and the separators at 2 and 5 are never looked at.
  std::string_view month = part(0), day = part(3), year = part(6);
  // Built in place: the cleanup turns every header's date.
  char text[8];
  size_t length = 0;
  // "12-31-88" gives "20" "88" "12" "31", as "88" sorts before "89". A lone "9" sorts after "89"
  // and gets "19"; an empty year gets "20". Four pieces of at most two characters cannot overrun
  // the 8 bytes of text.
  for (std::string_view piece :
       {year < std::string_view("89") ? std::string_view("20") : std::string_view("19"), year,
        month, day}) {
    for (char c : piece) text[length++] = c;
  }
  // The length is passed because text has no terminating zero and may be only partly filled.
  return std::string(text, length);
}

}  // namespace quorvane
