// Sending the last messages of echomail boards again: they are packed into
// the requesting node's mail packet (FTS-0001 type 2) in the outbound directory.
#ifndef QUORVANE_MSGBASE_RESCAN_H_
#define QUORVANE_MSGBASE_RESCAN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/records.h"

namespace quorvane {

struct NetmailMessage;
struct RunContext;

inline constexpr size_t kPacketHeaderSize = 58;
inline constexpr size_t kPackedDateTextSize = 20;  // with its zero byte
inline constexpr size_t kAreaNameWidth = 20;
// A packet ends in a zero message type word.
inline constexpr std::string_view kPacketEndMark{"\0\0", 2};

struct RescanEntry {
  std::string AreaName;  // 20, as it goes into the AREA: line
  bool Requested = false;
  int16_t SkipCount = 0;  // the board's messages still to pass over
};

// One entry per board; board b is RescanTable[b - 1].
using RescanTable = std::array<RescanEntry, kLastBoard>;

// The 58-byte head of a packet. Month counts 1-12; product code, serial
// number and zones are zero; the password fills 8 bytes from offset 26,
// zero behind it.
struct PacketHeader {
  int16_t OriginNode = 0, DestinationNode = 0;
  int16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  int16_t Baud = 2400;
  int16_t PacketType = 2;
  int16_t OriginNet = 0, DestinationNet = 0;
  std::string Password;  // at most 8 characters are kept
};

std::array<uint8_t, kPacketHeaderSize> EncodePacketHeader(const PacketHeader& header);

// One message of a packet: a 14-byte fixed part, the 20-byte date text,
// three zero-ended texts and the zero-ended message text.
struct PackedMessage {
  int16_t MessageType = 2;
  int16_t OriginNode = 0, DestinationNode = 0, OriginNet = 0, DestinationNet = 0;
  uint16_t Attributes = 0;
  int16_t Cost = 0;
  std::string DateTimeText;  // kPackedDateTextSize bytes, zero byte included
  std::string ToName, FromName, Subject;
  std::string Text;  // without its zero byte
};

// Appends the packed message's bytes. The names keep at most 35 characters
// and the subject at most 71, so each is followed by its zero byte: a
// 72-character subject makes tossers refuse the whole packet.
void AppendPackedMessage(const PackedMessage& message, std::string* out);

// The packed message's attribute word for a header's Attributes byte. The
// message base's bits mean other things in a packet (Received would be
// FileAttached, Private Sent): only PrivateBit is carried, as Private.
uint16_t PackedAttributes(uint8_t base_attributes);

// "DD Mmm YY HH:MM:00 " and a zero byte from PostedDate (MM-DD-YY) and
// PostedTime (HH:MM). A month outside 01-12 gives "???"; missing characters
// of a short field are taken as "0", so the text is always 20 bytes.
std::string PackedDateText(std::string_view posted_date, std::string_view posted_time);

// Appends every wanted message of the requested boards to the packet
// OUTBOUND\<requester>.OUT, creating it with a fresh header when it cannot be
// opened or holds fewer than 2 bytes; the new messages go over its end mark.
// SkipCount is counted down as the headers pass; deleted headers and boards
// outside 1-200 are passed over uncounted. MSGHDR.BBS and MSGTXT.BBS are
// opened before the packet, so their absence (FatalError) leaves it untouched.
// A packet write that fails leaves an existing packet as it was (a new one is
// not made); read and write failures stay pending for the next TakeIoError.
void RescanExport(RunContext& run, const NetmailMessage& request, RescanTable& table);

}  // namespace quorvane

#endif  // QUORVANE_MSGBASE_RESCAN_H_
