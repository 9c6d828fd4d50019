// Netmail message files (*.MSG in the OPUS layout) and the message in memory.
// A file is a 190-byte header followed by the text, ended by one zero byte:
//   0 36 FromName      36 36 ToName       72 72 Subject     144 20 DateTimeText
//   (texts end at their first zero byte; bytes behind it are ignored)
//   164 TimesRead  166 DestinationNode  168 OriginNode  170 Cost  172 OriginNet
//   174 DestinationNet  176 WrittenStamp (4)  180 ArrivedStamp (4)  184 ReplyTo
//   186 Attributes  188 NextReply; 16-bit little-endian, stamps opaque.
#ifndef QUORVANE_NETMAIL_NETMAIL_H_
#define QUORVANE_NETMAIL_NETMAIL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvane {

struct RunContext;

inline constexpr size_t kNetmailHeaderSize = 190;
inline constexpr int16_t kMaxNetmailLines = 300;
inline constexpr size_t kNetmailLineWidth = 80;
inline constexpr uint64_t kMaxNetmailFileSize = 8592;
inline constexpr size_t kMaxNetmailText = 8191;  // lines with their CR LF pairs

// Widths in memory; each header column has room for one zero byte more.
inline constexpr size_t kNetmailNameWidth = 35;
inline constexpr size_t kNetmailSubjectWidth = 71;
inline constexpr size_t kNetmailDateWidth = 19;

// Codes the netmail operations store in PendingIoError over any pending code.
inline constexpr int16_t NetmailTooLarge = 210;
inline constexpr int16_t NetmailTooManyLines = 211;
inline constexpr int16_t NetmailTextTooLong = 212;

// Attribute bits the system sets or tests; the others are carried through.
inline constexpr uint16_t CrashBit = 2;
inline constexpr uint16_t NetReceivedBit = 4;
inline constexpr uint16_t KillSentBit = 128;
// Created on this system: Linux tossers pack only messages that carry it.
inline constexpr uint16_t LocalBit = 256;
inline constexpr uint16_t HoldBit = 512;

// Line-layout byte of some editors; dropped on reading like LF.
inline constexpr uint8_t SoftCr = 141;

struct NetmailMessage {
  std::string FromName;      // 35
  std::string ToName;        // 35
  std::string Subject;       // 71
  std::string DateTimeText;  // 19
  int16_t TimesRead = 0, DestinationNode = 0, OriginNode = 0, Cost = 0, OriginNet = 0,
          DestinationNet = 0;
  std::array<uint8_t, 4> WrittenStamp{};  // zero in messages the system creates
  std::array<uint8_t, 4> ArrivedStamp{};
  int16_t ReplyTo = 0;
  uint16_t Attributes = 0;
  int16_t NextReply = 0;
  std::array<std::string, kMaxNetmailLines> Lines;  // 80 each; Lines[0] is line 1
  int16_t LineCount = 0;
};

// Appends one line, cut to 80 characters; false (and nothing added) when all
// 300 lines are in use.
bool AppendNetmailLine(NetmailMessage* msg, std::string_view line);

// The header fields of msg from / into the 190 header bytes; texts are cut to
// their widths, the lines are left alone.
void DecodeNetmailHeader(std::span<const uint8_t, kNetmailHeaderSize> bytes, NetmailMessage* msg);
std::array<uint8_t, kNetmailHeaderSize> EncodeNetmailHeader(const NetmailMessage& msg);

// Fills *msg from the file; lines are cut at the last blank before 81
// characters, LF and SoftCr dropped. PendingIoError and any recorded code are
// cleared first; then it holds the first I/O failure, 210 (file over 8592 bytes, nothing read),
// 211 (over 300 lines: header filled, LineCount 0) or 100 (under 190 bytes).
void ReadNetmail(RunContext& run, std::string_view file_name, NetmailMessage* msg);

// Creates or replaces the file: header, lines joined by CR LF, one zero byte.
// Clears the codes as ReadNetmail; then holds the first I/O failure, or 212
// when the lines with their CR LF pairs exceed 8191 bytes (nothing written).
void WriteNetmail(RunContext& run, std::string_view file_name, const NetmailMessage& msg);

}  // namespace quorvane

#endif  // QUORVANE_NETMAIL_NETMAIL_H_
