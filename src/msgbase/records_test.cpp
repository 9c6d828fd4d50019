/*
 * Pins the stored layout of the records by comparing encoder output with byte strings written out
 * by hand, then decoding those strings again. Checking against literal bytes matters because an
 * encoder and decoder sharing the same wrong offset would still agree with each other. The sample
 * header and its bytes describe one record and must be changed together. Further cases cover
 * filler, overlong texts, partly used blocks and damaged dates.
 */
#include "msgbase/records.h"

#include <gtest/gtest.h>

#include "msgbase/testing/base_fixture.h"

namespace quorvane {
namespace {

using testing_msgbase::AsText;

// Views the string's first N bytes as a record without copying. N is not checked against the size,
// so the string must hold at least that many bytes and outlive the span.
template <size_t N>
std::span<const uint8_t, N> Fixed(const std::string& s) {
  return std::span<const uint8_t, N>(reinterpret_cast<const uint8_t*>(s.data()), N);
}

// Neighbouring fields get different values, so two swapped offsets show up in the bytes.
MessageHeader SampleHeader() {
  MessageHeader h;
  h.Number = 0x1234;
  h.PreviousReply = 2;
  h.NextReply = 3;
  h.TimesRead = 4;
  // FirstBlock 0xFFFE and Cost -2 are stored as the same bytes, FE FF; only the right choice of
  // unsigned and signed decoding gives both values back.
  h.FirstBlock = 0xFFFE;
  h.BlockCount = 6;
  h.DestinationNet = 7;
  h.DestinationNode = 8;
  h.OriginNet = 9;
  h.OriginNode = 10;
  h.DestinationZone = 11;
  h.OriginZone = 12;
  h.Cost = -2;
  h.Attributes = 0x18;
  h.NetAttributes = 0x80;
  // 200 is the highest board and is above 127, so a signed byte would show.
  h.Board = 200;
  h.PostedTime = "23:59";
  h.PostedDate = "12-31-88";
  h.ToName = "Al";
  h.FromName = "Sysop";
  h.Subject = "Hi";
  return h;
}

// The sample header as the BBS stores it, field by field.
const std::string kSampleHeaderBytes = std::string(
                                           "\x34\x12"
                                           "\x02\x00"
                                           "\x03\x00"
                                           "\x04\x00"
                                           "\xfe\xff"
                                           "\x06\x00"
                                           "\x07\x00"
                                           "\x08\x00"
                                           "\x09\x00"
                                           "\x0a\x00"
                                           "\x0b"
                                           "\x0c"
                                           "\xfe\xff"
                                           "\x18"
                                           "\x80"
                                           "\xc8",
                                           27) +
                                       "\x05"
                                       "23:59" +
                                       "\x08"
                                       "12-31-88" +
                                       "\x02"
                                       "Al" +
                                       std::string(33, '\0') +
                                       "\x05"
                                       "Sysop" +
                                       std::string(30, '\0') +
                                       "\x02"
                                       "Hi" +
                                       std::string(70, '\0');

TEST(MessageRecords, HeaderHasTheStoredLayout) {
  // Checked first and fatal, since Fixed would read past the end of a shorter string: 27 + 6 + 9 +
  // 36 + 36 + 73 = 187.
  ASSERT_EQ(kSampleHeaderBytes.size(), kMessageHeaderSize);
  EXPECT_EQ(AsText(EncodeMessageHeader(SampleHeader())), kSampleHeaderBytes);
  MessageHeader back = DecodeMessageHeader(Fixed<kMessageHeaderSize>(kSampleHeaderBytes));
  // Encoding the decoded header again covers the fields that have no expectation of their own
  // below.
  EXPECT_EQ(AsText(EncodeMessageHeader(back)), kSampleHeaderBytes);
  EXPECT_EQ(back.Number, 0x1234);
  EXPECT_EQ(back.FirstBlock, 0xFFFE);
  EXPECT_EQ(back.Cost, -2);
  EXPECT_EQ(back.Board, 200);
  EXPECT_EQ(back.PostedDate, "12-31-88");
  EXPECT_EQ(back.FromName, "Sysop");
  // The summary has its own decoder, so it is held against the same bytes as the full one.
  HeaderSummary summary = DecodeHeaderSummary(Fixed<kMessageHeaderSize>(kSampleHeaderBytes));
  EXPECT_EQ(summary.Number, 0x1234);
  EXPECT_EQ(summary.FirstBlock, 0xFFFE);
  EXPECT_EQ(summary.BlockCount, 6);
  EXPECT_EQ(summary.Attributes, 0x18);
  EXPECT_EQ(summary.Board, 200);
  EXPECT_EQ(summary.PostedDate, "12-31-88");
}

TEST(MessageRecords, HeaderWrittenOverItsBytesKeepsTheFiller) {
  // Filler behind the texts, left by another program, survives a change.
  std::string stored = kSampleHeaderBytes;
  // ToName has its length byte at 42 and "Al" at 43 and 44, which leaves 45 to 77 as filler. Byte
  // 186 below is the last of the subject's filler and of the record.
  for (size_t i = 45; i < 78; ++i) stored[i] = '\xaa';
  stored[186] = 'z';
  MessageHeaderBytes bytes;
  std::copy(stored.begin(), stored.end(), bytes.begin());
  MessageHeader h = DecodeMessageHeader(bytes);
  EXPECT_EQ(h.ToName, "Al");
  h.Attributes |= kDeletedBit;
  EncodeMessageHeader(h, bytes);
  std::string want = stored;
  // Attributes at offset 24 go from 0x18 to 0x19; no other byte may differ.
  want[24] = '\x19';
  EXPECT_EQ(AsText(bytes), want);
  // Marking the stored bytes directly must give the same record as decoding, changing and encoding
  // it.
  MessageHeaderBytes marked;
  std::copy(stored.begin(), stored.end(), marked.begin());
  MarkHeaderDeleted(marked);
  EXPECT_EQ(AsText(marked), want);
}

TEST(MessageRecords, TextsAreCutToTheirWidths) {
  MessageHeader h;
  h.ToName = std::string(40, 'T');
  h.Subject = std::string(80, 'S');
  // A four-digit year is cut to its first two digits, so 1988 reads back below as year 19.
  h.PostedDate = "12-31-1988";
  MessageHeaderBytes bytes = EncodeMessageHeader(h);
  EXPECT_EQ(bytes[42], 35);
  EXPECT_EQ(bytes[78], 0);  // FromName untouched by the long ToName
  EXPECT_EQ(bytes[114], 72);
  EXPECT_EQ(bytes[33], 8);
  MessageHeader back = DecodeMessageHeader(bytes);
  EXPECT_EQ(back.ToName, std::string(35, 'T'));
  EXPECT_EQ(back.PostedDate, "12-31-19");
}

TEST(MessageRecords, SmallRecordsHaveTheStoredLayout) {
  // The explicit length of 3 keeps the expected string right even for entries that contain a zero
  // byte.
  EXPECT_EQ(AsText(EncodeIndexEntry({-1, 7})), std::string("\xff\xff\x07", 3));
  EXPECT_EQ(AsText(EncodeIndexEntry({0x0102, 200})), std::string("\x02\x01\xc8", 3));
  // The temporary string lives until the end of this statement, long enough because the decoded
  // entry holds no view of it.
  IndexEntry e = DecodeIndexEntry(Fixed<3>(std::string("\xff\xff\x07", 3)));
  EXPECT_EQ(e.Number, -1);
  EXPECT_EQ(e.Board, 7);

  std::string to =
      "\x08"
      "John Doe" +
      std::string(27, '\0');
  EXPECT_EQ(AsText(EncodeToIndexEntry({"John Doe"})), to);
  EXPECT_EQ(DecodeToIndexEntry(Fixed<36>(to)).ToName, "John Doe");
  // The entry is the header's ToName field, byte for byte.
  MessageHeader h = SampleHeader();
  // 36 bytes from offset 42 are the length byte and 35 characters. They match because the sample's
  // filler is zero, as is that of a freshly encoded entry.
  EXPECT_EQ(AsText(EncodeToIndexEntry(ToIndexEntryOf(h))), kSampleHeaderBytes.substr(42, 36));
}

TEST(MessageRecords, TextBlockHoldsLengthAndCharacters) {
  TextBlockBytes bytes = EncodeTextBlock({"ab\r\n"});
  // The length byte is a literal of its own because a hex escape would take the following "ab" as
  // more digits. 1 + 4 + 251 makes 256.
  EXPECT_EQ(AsText(bytes),
            "\x04"
            "ab\r\n" +
                std::string(251, '\0'));
  // Only length characters are text; the rest is left over from earlier use.
  std::string stored =
      "\x02"
      "abcdef" +
      std::string(249, 'x');
  EXPECT_EQ(DecodeTextBlock(Fixed<256>(stored)).Text, "ab");
  // A length byte of 255 is the full block; read as a signed char it would be -1.
  std::string full(1, '\xff');
  full += std::string(255, 'q');
  EXPECT_EQ(DecodeTextBlock(Fixed<256>(full)).Text, std::string(255, 'q'));
}

TEST(MessageRecords, MessageInfoHasTheStoredLayout) {
  MessageInfo info;
  info.LowestNumber = 1;
  info.HighestNumber = 0x7FFF;
  info.TotalActive = 3;
  info.BoardActive[0] = 2;     // board 1
  // The last counter lands at 6 + 2 * 199 = 404, so the expected bytes are 8 + 396 zeros + 2 =
  // 406.
  info.BoardActive[199] = -1;  // board 200
  std::string want = std::string("\x01\x00\xff\x7f\x03\x00\x02\x00", 8) + std::string(396, '\0') +
                     std::string("\xff\xff", 2);
  MessageInfoBytes bytes = EncodeMessageInfo(info);
  EXPECT_EQ(AsText(bytes), want);
  MessageInfo back = DecodeMessageInfo(bytes);
  EXPECT_EQ(back.HighestNumber, 32767);
  EXPECT_EQ(back.BoardActive[199], -1);
  EXPECT_EQ(AsText(EncodeMessageInfo(back)), want);
}

// "88" and "89" stand on either side of the pivot. The last two cases fix what short input gives:
// a one-digit year makes seven characters, and an empty date leaves only the century "20".
TEST(MessageRecords, PostedDateTurnsIntoDateTextAroundThe89Pivot) {
  struct Case {
    const char* posted;
    const char* want;
  } cases[] = {
      {"12-31-88", "20881231"},
      {"01-01-89", "19890101"},
      {"02-13-90", "19900213"},
      {"06-15-00", "20000615"},
      {"07-04-99", "19990704"},
      {"03-01-9", "1990301"},
      {"", "20"},
  };
  for (const Case& c : cases) {
    // The posted date is added to the message because a failure in the loop would not otherwise
    // tell which case it was.
    EXPECT_EQ(PostedDateText(c.posted), c.want) << c.posted;
  }
}

}  // namespace
}  // namespace quorvane
