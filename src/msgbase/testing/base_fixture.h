// Test helper: a Hudson message base on an in-memory drive, built message by
// message, and the byte-level picture of what a deletion changes.
#ifndef QUORVANE_MSGBASE_TESTING_BASE_FIXTURE_H_
#define QUORVANE_MSGBASE_TESTING_BASE_FIXTURE_H_

#include <map>
#include <string>
#include <vector>

#include "msgbase/records.h"
#include "platform/dos.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane::testing_msgbase {

inline std::string AsText(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::string Path(std::string_view name) { return "C:\\" + std::string(name); }

inline const std::vector<std::string>& BaseFiles() {
  static const std::vector<std::string> names = {kMsgHdrFile, kMsgTxtFile, kMsgIdxFile,
                                                 kMsgToIdxFile, kMsgInfoFile};
  return names;
}

// The bytes of the five files, in BaseFiles order.
using BaseBytes = std::map<std::string, std::string>;

struct TestMessage {
  uint8_t board = 1;
  uint8_t attributes = 0;
  std::string posted_date = "12-04-89";
  std::string to_name = "John Doe";
  std::vector<std::string> blocks = {};  // the text blocks as stored
  std::string posted_time = "12:00";
  std::string subject = "";  // empty: "Subject " and the number
  int16_t cost = 0;
};

// Builds the five files in memory; Install puts them on the drive C:\.
class BaseBuilder {
 public:
  BaseBuilder() { info_.LowestNumber = 1; }

  // Appends one message with the next number; deleted ones as cleanup leaves them.
  int16_t Add(const TestMessage& message) {
    MessageHeader h;
    h.Number = ++info_.HighestNumber;
    h.FirstBlock = static_cast<uint16_t>(block_count_);
    h.BlockCount = static_cast<int16_t>(message.blocks.size());
    h.Attributes = message.attributes;
    h.Board = message.board;
    h.Cost = message.cost;
    h.PostedTime = message.posted_time;
    h.PostedDate = message.posted_date;
    h.ToName = message.to_name;
    h.FromName = "Sysop";
    h.Subject = message.subject.empty() ? "Subject " + std::to_string(h.Number) : message.subject;
    headers_ += AsText(EncodeMessageHeader(h));
    bool deleted = (message.attributes & kDeletedBit) != 0;
    index_ += AsText(EncodeIndexEntry({deleted ? kDeletedNumber : h.Number, h.Board}));
    to_index_ += AsText(EncodeToIndexEntry(ToIndexEntryOf(h)));
    for (const std::string& block : message.blocks) {
      texts_ += AsText(EncodeTextBlock({block}));
      ++block_count_;
    }
    if (!deleted) {
      ++info_.TotalActive;
      if (IsBoard(h.Board)) ++info_.BoardActive[h.Board - 1];
    }
    return h.Number;
  }
  MessageInfo& info() { return info_; }

  BaseBytes Bytes() const {
    return {{kMsgHdrFile, headers_},
            {kMsgTxtFile, texts_},
            {kMsgIdxFile, index_},
            {kMsgToIdxFile, to_index_},
            {kMsgInfoFile, AsText(EncodeMessageInfo(info_))}};
  }
  void Install(MemoryPlatform& platform) const {
    for (const auto& [name, bytes] : Bytes()) platform.PutFile(Path(name), bytes);
  }

 private:
  MessageInfo info_;
  std::string headers_, texts_, index_, to_index_;
  size_t block_count_ = 0;
};

inline BaseBytes ReadBase(const MemoryPlatform& platform) {
  BaseBytes bytes;
  for (const std::string& name : BaseFiles()) {
    if (platform.Exists(Path(name))) bytes[name] = platform.Contents(Path(name));
  }
  return bytes;
}

// What deleting record r does at byte level: DeletedBit at offset 24 of the
// header, FF FF and the header's board (offset 26) in the index entry, and
// TotalActive (offset 4) and the board's counter (6 + 2 (b - 1)) one lower.
inline BaseBytes AfterDeleting(BaseBytes base, const std::vector<uint32_t>& records) {
  std::string& hdr = base[kMsgHdrFile];
  std::string& idx = base[kMsgIdxFile];
  std::string& info = base[kMsgInfoFile];
  auto lower = [&](size_t at) {
    auto v = static_cast<uint16_t>(static_cast<uint8_t>(info[at]) |
                                   (static_cast<uint8_t>(info[at + 1]) << 8));
    --v;
    info[at] = static_cast<char>(v & 0xFF);
    info[at + 1] = static_cast<char>(v >> 8);
  };
  for (uint32_t r : records) {
    hdr[r * 187 + 24] = static_cast<char>(hdr[r * 187 + 24] | 1);
    uint8_t board = static_cast<uint8_t>(hdr[r * 187 + 26]);
    idx[r * 3] = idx[r * 3 + 1] = static_cast<char>(0xFF);
    idx[r * 3 + 2] = static_cast<char>(board);
    lower(4);
    lower(6 + 2 * (board - 1));
  }
  return base;
}

}  // namespace quorvane::testing_msgbase

#endif  // QUORVANE_MSGBASE_TESTING_BASE_FIXTURE_H_
