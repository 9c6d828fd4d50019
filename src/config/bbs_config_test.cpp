/*
 * Checks the configuration record at two levels: the decoder and encoder on records built in
 * memory, and the reading of the file as part of a whole control file run. ConfigRecord builds the
 * expected bytes by hand from literal offsets, independent of the encoder, and serves both as
 * input and as the wanted output.
 */
#include "config/bbs_config.h"

#include <gtest/gtest.h>

#include <array>

#include "config/testing/control_file_fixture.h"

namespace quorvane {
namespace {

using testing_config::ControlFileFixture;
using testing_config::kMemoryLine;

// A record whose bytes outside the four fields are all 0xAA, so that reading
// anything else would show.
std::string ConfigRecord(uint16_t net, uint16_t node, std::string_view sysop, uint8_t in_use) {
  std::string record(kBbsConfigSize, '\xAA');
  // Low byte first: 500 is 0x01F4 and is stored as F4 01.
  record[600] = static_cast<char>(net & 0xFF);
  record[601] = static_cast<char>(net >> 8);
  record[602] = static_cast<char>(node & 0xFF);
  record[603] = static_cast<char>(node >> 8);
  record[766] = static_cast<char>(sysop.size());
  // Replaces as many bytes as it inserts, so the record keeps its size. A name of 38 characters
  // fills 767 to 804, right up to LastReadInUse.
  record.replace(767, sysop.size(), sysop);
  record[805] = static_cast<char>(in_use);
  return record;
}

BbsConfig Decode(const std::string& record) {
  std::array<uint8_t, kBbsConfigSize> bytes{};
  // The record must hold at least kBbsConfigSize characters, as the loop does not check its
  // length.
  for (size_t i = 0; i < kBbsConfigSize; ++i) bytes[i] = static_cast<uint8_t>(record[i]);
  return DecodeBbsConfig(bytes);
}

TEST(BbsConfig, FieldsAtTheirOffsets) {
  BbsConfig c = Decode(ConfigRecord(2, 500, "Erik Hansen", 1));
  EXPECT_EQ(c.OwnNet, 2);
  EXPECT_EQ(c.OwnNode, 500);
  EXPECT_EQ(c.SysopName, "Erik Hansen");
  EXPECT_EQ(c.LastReadInUse, 1);

  // 0x1234 has two different bytes and would show a wrong byte order; 0xFFFF must come out as -1
  // because the fields are signed.
  c = Decode(ConfigRecord(0x1234, 0xFFFF, "", 0));
  EXPECT_EQ(c.OwnNet, 0x1234);
  EXPECT_EQ(c.OwnNode, -1);
  EXPECT_EQ(c.SysopName, "");
  EXPECT_EQ(c.LastReadInUse, 0);
}

// Encoding writes the fields at the offsets the BBS reads them from and no
// other byte; a name longer than the field is cut before LastReadInUse.
TEST(BbsConfig, EncodesTheFieldsAndNothingElse) {
  struct Row {
    int16_t net, node;
    std::string sysop;
    uint8_t in_use;
    std::string want;
  } rows[] = {
      {2, 500, "Erik Hansen", 1, ConfigRecord(2, 500, "Erik Hansen", 1)},
      {0x1234, -1, "", 0, ConfigRecord(0x1234, 0xFFFF, "", 0)},
      {2, 5, std::string(40, 'N'), 7, ConfigRecord(2, 5, std::string(38, 'N'), 7)},
  };
  for (const Row& row : rows) {
    BbsConfig config;
    config.OwnNet = row.net;
    config.OwnNode = row.node;
    config.SysopName = row.sysop;
    config.LastReadInUse = row.in_use;
    std::array<uint8_t, kBbsConfigSize> bytes;
    // The same filler as in ConfigRecord, so the comparison also proves that the unused room
    // behind a short name is not padded.
    bytes.fill(0xAA);
    EncodeBbsConfig(config, bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), row.want) << row.sysop;
  }
}

// A length byte beyond the field never reaches LastReadInUse or later bytes.
TEST(BbsConfig, LongNameStopsBeforeLastReadInUse) {
  std::string record = ConfigRecord(2, 5, std::string(38, 'N'), 7);
  // A length of 200 would claim the bytes 767 to 966, far beyond offset 805.
  record[766] = static_cast<char>(200);
  BbsConfig c = Decode(record);
  EXPECT_EQ(c.SysopName, std::string(38, 'N'));
  EXPECT_EQ(c.LastReadInUse, 7);
}

// Each row runs twice, without and with a CONFIG.BBS. Without it, only the jobs that need the
// record may end the run; with it, the jobs that do not need it must leave bbs_config at its
// defaults. MAXLEVEL is added to every row because its check comes before the file is read.
TEST(BbsConfig, ReadOnlyWhenAJobNeedsIt) {
  struct Row {
    std::string ctl;
    bool needed;
  } rows[] = {
      {"", false},
      {"SPECLIST S.LST 10\r\nGETFILE A.ZIP 2/5 MONDAY\r\nFOLDER 1\r\nLOGLIB D\r\n", false},
      {"PURGEUSER\r\n", true},
      {"MARKUSER 90\r\n", true},
      {"WELCOMEMSG WELCOME.TXT\r\n", true},
      {"UPLOADMSG THANKS.TXT\r\n", true},
      {"FORWARD *.ZIP 2/5\r\nFORWARDDIR FWD\r\nOUTBOUND OUT\r\n", true},
      {"AREAMAINT\r\nMATRIX MATRIX\r\n", true},
  };
  const std::string missing = "THE FILE \"CONFIG.BBS\" COULD NO BE OPENED\n";
  for (const Row& row : rows) {
    ControlFileFixture absent;
    EXPECT_EQ(absent.Read(row.ctl + "MAXLEVEL 10\r\n"), row.needed ? missing : kMemoryLine)
        << row.ctl;

    ControlFileFixture present;
    // The second record holds other values, so taking any record but the first would show.
    present.platform.PutFile("C:\\CONFIG.BBS", ConfigRecord(2, 500, "Erik Hansen", 1) +
                                                   ConfigRecord(9, 9, "Second Record", 0));
    EXPECT_EQ(present.Read(row.ctl + "MAXLEVEL 10\r\n"), kMemoryLine) << row.ctl;
    const BbsConfig& c = present.run.bbs_config;
    EXPECT_EQ(c.OwnNet, row.needed ? 2 : 0) << row.ctl;
    EXPECT_EQ(c.OwnNode, row.needed ? 500 : 0) << row.ctl;
    EXPECT_EQ(c.SysopName, row.needed ? "Erik Hansen" : "") << row.ctl;
    EXPECT_EQ(c.LastReadInUse, row.needed ? 1 : 0) << row.ctl;
  }
}

// Less than one whole record never gives half-filled settings.
TEST(BbsConfig, ShortRecordEndsTheRun) {
  // 806 bytes hold all four fields and are refused all the same, as is a record one byte short:
  // only the full size counts.
  for (size_t size : {size_t{0}, size_t{806}, kBbsConfigSize - 1}) {
    ControlFileFixture f;
    f.platform.PutFile("C:\\CONFIG.BBS", ConfigRecord(2, 500, "Erik Hansen", 1).substr(0, size));
    EXPECT_EQ(f.Read("PURGEUSER\r\nMAXLEVEL 10\r\n"),
              "THE FILE \"CONFIG.BBS\" COULD NO BE OPENED\n")
        << size;
    EXPECT_EQ(f.run.bbs_config.OwnNet, 0) << size;
    EXPECT_EQ(f.run.bbs_config.SysopName, "") << size;
  }
  // One record of exactly the full size is enough; nothing has to follow it.
  ControlFileFixture exact;
  exact.platform.PutFile("C:\\CONFIG.BBS", ConfigRecord(2, 500, "Erik Hansen", 1));
  EXPECT_EQ(exact.Read("PURGEUSER\r\nMAXLEVEL 10\r\n"), kMemoryLine);
  EXPECT_EQ(exact.run.bbs_config.OwnNode, 500);
}

}  // namespace
}  // namespace quorvane
