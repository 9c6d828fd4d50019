// CONFIG.BBS, the BBS's own configuration: records of 9711 bytes, of which
// the first is used, little-endian:
//   600 2  OwnNet       602 2  OwnNode
//   766 1  length of SysopName, then its characters (all before offset 805)
//   805 1  LastReadInUse
// No other byte is interpreted.
#ifndef QUORVANE_CONFIG_BBS_CONFIG_H_
#define QUORVANE_CONFIG_BBS_CONFIG_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "run/settings.h"

namespace quorvane {

struct RunContext;

inline constexpr size_t kBbsConfigSize = 9711;
inline constexpr char kBbsConfigFile[] = "CONFIG.BBS";

BbsConfig DecodeBbsConfig(std::span<const uint8_t, kBbsConfigSize> record);
// Writes the four fields into record; every other byte stays as it is. The
// program only reads CONFIG.BBS: this is for the fixtures of its tests.
void EncodeBbsConfig(const BbsConfig& config, std::span<uint8_t, kBbsConfigSize> record);

// Reads the first record of CONFIG.BBS in the current directory into
// run.bbs_config. A file that does not open, or holds less than one whole
// record, ends the run.
void ReadBbsConfig(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_CONFIG_BBS_CONFIG_H_
