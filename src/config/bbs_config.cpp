/*
 * Converts between the BBS's fixed-layout configuration record and BbsConfig, and loads the first
 * record of the file at run time. Decoding and encoding share the same offsets, so the two stay in
 * step. ReadBbsConfig checks the open and the read separately and ends the run on either failure.
 */
#include "config/bbs_config.h"

#include <array>
#include <string>

#include "run/run_context.h"
#include "util/coding.h"

namespace quorvane {

namespace {

constexpr size_t kOwnNetOffset = 600;
constexpr size_t kOwnNodeOffset = 602;
constexpr size_t kSysopNameOffset = 766;
constexpr size_t kLastReadInUseOffset = 805;
// The name's characters lie between its length byte and LastReadInUse.
constexpr size_t kMaxSysopName = kLastReadInUseOffset - kSysopNameOffset - 1;

}  // namespace

BbsConfig DecodeBbsConfig(std::span<const uint8_t, kBbsConfigSize> record) {
  BbsConfig config;
  config.OwnNet = DecodeI16(record.data() + kOwnNetOffset);
  config.OwnNode = DecodeI16(record.data() + kOwnNodeOffset);
  // The limit is 805 - 766 - 1 = 38 characters, which keeps a too large length byte from pulling
  // LastReadInUse into the name.
  config.SysopName = DecodePascalText(record.data() + kSysopNameOffset, kMaxSysopName);
  config.LastReadInUse = record[kLastReadInUseOffset];
  return config;
}

void EncodeBbsConfig(const BbsConfig& config, std::span<uint8_t, kBbsConfigSize> record) {
  EncodeI16(record.data() + kOwnNetOffset, config.OwnNet);
  EncodeI16(record.data() + kOwnNodeOffset, config.OwnNode);
  EncodePascalText(record.data() + kSysopNameOffset, kMaxSysopName, config.SysopName);
  record[kLastReadInUseOffset] = config.LastReadInUse;
}

void ReadBbsConfig(RunContext& run) {
  constexpr std::string_view kMessage = "THE FILE \"CONFIG.BBS\" COULD NO BE OPENED";
  RecordFile file;
  run.dos.OpenRecords(file, kBbsConfigFile, kBbsConfigSize, OpenMode::kRead);
  if (TakeIoError(run) != kNoError) FatalError(run, kMessage);
  std::array<uint8_t, kBbsConfigSize> record{};
  bool whole = run.dos.ReadRecord(file, record);
  // Closed before the result is judged, because FatalError does not come back to do it.
  run.dos.Close(file);
  // A short record would leave the settings half filled.
  if (TakeIoError(run) != kNoError || !whole) FatalError(run, kMessage);
  // Assigned only after a whole record was read, so a failure leaves run.bbs_config as it was.
  run.bbs_config = DecodeBbsConfig(record);
}

}  // namespace quorvane
