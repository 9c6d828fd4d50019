/*
 * Runs the rescan export on message bases built in memory and takes the resulting packet apart
 * again. An export test fills a BaseBuilder, installs it into Rescanner's memory platform and
 * calls Run, which leaves the packet there and the I/O code in pending. Unpack splits the packet
 * into messages while checking addresses and framing, and Numbers reduces them to message numbers.
 * Memory, table and request outlive a Run, so a second call appends to the first one's packet with
 * the skip counts already used up. Failure tests lay a FaultPlatform over the same memory, so what
 * is left behind can still be read. The last two tests call the attribute and date converters
 * directly.
 */
#include "msgbase/rescan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "msgbase/testing/base_fixture.h"
#include "netmail/netmail.h"
#include "netmail/testing/packet_bytes.h"
#include "platform/fault_platform.h"

namespace quorvane {
namespace {

using testing_msgbase::BaseBuilder;
using testing_msgbase::TestMessage;
using testing_netmail::PutWord;
using testing_netmail::TakeZeroText;
using testing_netmail::WordAt;

constexpr char kPacket[] = "C:\\OUT\\00020009.OUT";  // the requester 2/9

// The four address words are not kept here, because Unpack checks them itself as it goes.
struct Unpacked {
  uint16_t attributes = 0, cost = 0;
  std::string date, to, from, subject, text;
};

// The messages of a packet written here (every text zero-ended); fails the
// test unless the packet ends with exactly one end mark.
std::vector<Unpacked> Unpack(const std::string& packet) {
  std::vector<Unpacked> messages;
  // EXPECT rather than ASSERT, since ASSERT returns without a value and so does not compile in a
  // function that returns one. The loop below therefore needs its own bounds check to survive a
  // short packet.
  EXPECT_GE(packet.size(), kPacketHeaderSize + 2);
  size_t at = kPacketHeaderSize;
  // A type word of 2 starts another message, and the zero word of the end mark stops the loop.
  while (at + 2 <= packet.size() && WordAt(packet, at) == 2) {
    EXPECT_EQ(WordAt(packet, at + 2), 9);  // origin node: the requester's
    EXPECT_EQ(WordAt(packet, at + 4), 9);
    EXPECT_EQ(WordAt(packet, at + 6), 2);
    EXPECT_EQ(WordAt(packet, at + 8), 2);
    Unpacked m;
    m.attributes = WordAt(packet, at + 10);
    m.cost = WordAt(packet, at + 12);
    m.date = packet.substr(at + 14, 20);
    // The 14 bytes of words and the 20 of the date make 34, so the first zero-ended text starts
    // here. The four calls below each move the offset on and must stay in packet order.
    at += 34;
    m.to = TakeZeroText(packet, &at);
    m.from = TakeZeroText(packet, &at);
    m.subject = TakeZeroText(packet, &at);
    m.text = TakeZeroText(packet, &at);
    messages.push_back(m);
  }
  EXPECT_EQ(at + 2, packet.size()) << "one end mark, right after the last message";
  // The word is read only when exactly two bytes remain, as a truncated packet would have none at
  // this offset.
  if (at + 2 == packet.size()) {
    EXPECT_EQ(WordAt(packet, at), 0);
  }
  return messages;
}

// The numbers of the exported messages, from their subjects "Subject n".
std::vector<int> Numbers(const std::vector<Unpacked>& messages) {
  std::vector<int> numbers;
  // "Subject " is 8 characters long, so "Subject 12" gives 12. std::stoi throws on a subject
  // without a number, so tests that set their own subjects compare the fields directly.
  for (const Unpacked& m : messages) numbers.push_back(std::stoi(m.subject.substr(8)));
  return numbers;
}

struct Rescanner {
  Rescanner() {
    memory.PutDir("C:\\OUT");
    // Year, month and day, then a 1 that does not reach the packet header, then 14:30:05. The byte
    // test expects these values in the header, and later tests move the clock to show whether a
    // header was rewritten.
    memory.SetClock({1989, 12, 4, 1, 14, 30, 5, 0});
    request = std::make_unique<NetmailMessage>();
    request->OriginNet = 2;
    request->OriginNode = 9;
    table[0] = {"FILES_ECHO", true, 0};
  }
  // Kept apart from Run so that a test needing its own Dos and RunContext gets the same addresses
  // and passwords.
  void Configure(RunContext& run) const {
    run.settings.OUTBOUND = "C:\\OUT";
    run.bbs_config.OwnNet = 2;
    run.bbs_config.OwnNode = 5;
    run.settings.PacketPasswords = packet_passwords;
  }
  // Runs the export on platform (memory unless given); the fatal message, if any.
  std::string Run(Platform* platform = nullptr) {
    // Each call gets a new Dos and RunContext, so no pending code leaks from one run into the
    // next. Only what Rescanner itself holds carries over.
    Dos dos(platform ? *platform : memory);
    RunContext run(dos);
    Configure(run);
    try {
      RescanExport(run, *request, table);
    } catch (const FatalStop& stop) {
      return stop.message;
    }
    // Reached only when the export returns: after a fatal stop, pending keeps its earlier value.
    pending = TakeIoError(run);
    return "";
  }
  // Reads the memory platform directly, so an injected fault cannot disturb the check. The
  // missing-file test relies on an absent packet giving an empty string.
  std::string Packet() const { return memory.Contents(kPacket); }

  MemoryPlatform memory;
  std::vector<PacketPasswordEntry> packet_passwords;
  std::unique_ptr<NetmailMessage> request;
  RescanTable table;
  int16_t pending = 0;
};

TEST(RescanExport, WritesAFreshPacketByteForByte) {
  Rescanner r;
  BaseBuilder base;
  TestMessage m;
  m.attributes = kPrivateBit | kReceivedBit;
  // The two bytes differ, so a swapped byte order would show.
  m.cost = 0x1234;
  m.posted_date = "04-07-89";
  m.posted_time = "09:05";
  m.to_name = "All";
  m.blocks = {"Hello\r\n", std::string("there\r\n\x01PID: x\r\n", 16)};
  base.Add(m);
  base.Install(r.memory);
  ASSERT_EQ(r.Run(), "");
  EXPECT_EQ(r.pending, 0);

  std::string want;
  // Twelve words fill 24 bytes: nodes 5 and 9, date and time, baud, packet type, and both nets.
  // The 34 zero bytes after them complete the 58 and include the password field, empty here.
  for (uint16_t word : {5, 9, 1989, 12, 4, 14, 30, 5, 2400, 2, 2, 2}) PutWord(&want, word);
  want.append(34, '\0');
  ASSERT_EQ(want.size(), 58u);
  // The base message was Private and Received, yet the attribute word is 1: only Private passes.
  // Both nodes are 9 and both nets 2, as the message is addressed from the requester to itself.
  for (uint16_t word : {2, 9, 9, 2, 2, 0x0001, 0x1234}) PutWord(&want, word);
  want.append("07 Apr 89 09:05:00 ");
  want.push_back('\0');
  for (const char* text : {"All", "Sysop", "Subject 1"}) {
    want.append(text);
    want.push_back('\0');
  }
  // The AREA: line ends in a lone CR, and the two blocks follow with nothing put between them. The
  // \x01 escape ends at P because P is no hex digit; a control line starting with A to F would
  // need a split literal.
  want.append("AREA:FILES_ECHO\rHello\r\nthere\r\n\x01PID: x\r\n");
  want.push_back('\0');
  want.append(2, '\0');
  EXPECT_EQ(r.Packet(), want);
  EXPECT_EQ(r.memory.console(), "ReScanning message 1\r");
}

TEST(RescanExport, PassesOverSkipCountMessagesOfEachRequestedBoard) {
  struct Case {
    const char* name;
    int16_t skip;
    std::vector<int> want;  // numbers exported, of board 1's 1-3, 5-8 (4 is deleted)
  } cases[] = {
      {"seven active, five asked for", 2, {3, 5, 6, 7, 8}},
      {"more asked for than there are", 0, {1, 2, 3, 5, 6, 7, 8}},
      {"the last one", 6, {8}},
      {"none left", 7, {}},
      {"skip beyond the board's count", 20, {}},
      {"negative skip exports all", -3, {1, 2, 3, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    Rescanner r;
    BaseBuilder base;
    for (int i = 1; i <= 8; ++i) {
      base.Add({.board = 1, .attributes = i == 4 ? kDeletedBit : uint8_t{0}});
    }
    base.Install(r.memory);
    r.table[0].SkipCount = c.skip;
    ASSERT_EQ(r.Run(), "") << c.name;
    EXPECT_EQ(Numbers(Unpack(r.Packet())), c.want) << c.name;
    // Seven messages are active, so a skip of 20 leaves 13, one of 2 is used up to 0, and -3 stays
    // -3 because counting down stops at zero or below.
    int16_t left = c.skip > 7 ? static_cast<int16_t>(c.skip - 7) : std::min<int16_t>(c.skip, 0);
    EXPECT_EQ(r.table[0].SkipCount, left) << c.name;
  }
}

TEST(RescanExport, ExportsOnlyRequestedBoardsEachWithItsAreaLine) {
  Rescanner r;
  BaseBuilder base;
  // Messages 1 to 8 in board order. Number 2 uses up board 2's skip, 3 is on a board not
  // requested, 6 and 7 lie outside the table, and 8 is on the last board, at index 199. That
  // leaves 1, 4, 5 and 8.
  for (uint8_t board : {1, 2, 3, 2, 1, 0, 201, 200}) base.Add({.board = board, .blocks = {"x"}});
  base.Install(r.memory);
  r.table[1] = {"SECOND_ECHO_NAME_LONGER", true, 1};  // cut to 20 in the AREA: line
  r.table[2] = {"NOT_ASKED", false, 0};
  r.table[199] = {"LAST", true, 0};
  ASSERT_EQ(r.Run(), "");
  const std::vector<Unpacked> messages = Unpack(r.Packet());
  EXPECT_EQ(Numbers(messages), (std::vector<int>{1, 4, 5, 8}));
  std::vector<std::string> texts;
  for (const Unpacked& m : messages) texts.push_back(m.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"AREA:FILES_ECHO\rx", "AREA:SECOND_ECHO_NAME_LON\rx",
                                             "AREA:FILES_ECHO\rx", "AREA:LAST\rx"}));
  EXPECT_EQ(r.table[1].SkipCount, 0);
  EXPECT_EQ(r.memory.console(),
            "ReScanning message 1\rReScanning message 4\rReScanning message 5\r"
            "ReScanning message 8\r");
}

TEST(RescanExport, SelectingNothingLeavesHeaderAndEndMark) {
  Rescanner r;
  BaseBuilder base;
  base.Add({.board = 3});
  base.Install(r.memory);
  ASSERT_EQ(r.Run(), "");
  EXPECT_EQ(r.Packet().size(), kPacketHeaderSize + 2);
  EXPECT_TRUE(Unpack(r.Packet()).empty());
  EXPECT_EQ(r.memory.console(), "");
}

TEST(RescanExport, SecondRequestAppendsOverTheEndMark) {
  Rescanner r;
  BaseBuilder base;
  base.Add({.board = 1, .blocks = {"one"}});
  base.Add({.board = 2, .blocks = {"two"}});
  base.Install(r.memory);
  ASSERT_EQ(r.Run(), "");
  const std::string first = r.Packet();
  // A different clock makes a rewritten header visible in the comparison below.
  r.memory.SetClock({1990, 1, 2, 2, 3, 4, 5, 0});
  r.table[0].Requested = false;
  r.table[1] = {"TWO", true, 0};
  ASSERT_EQ(r.Run(), "");
  const std::string packet = r.Packet();
  // The last two bytes are left out because the second message's type word now stands where the
  // end mark was.
  EXPECT_EQ(packet.substr(0, first.size() - 2), first.substr(0, first.size() - 2))
      << "the header and the first message stay as they were";
  EXPECT_EQ(Numbers(Unpack(packet)), (std::vector<int>{1, 2}));
}

// A tosser that keeps a password for us refuses every packet without it.
TEST(RescanExport, RequestersPacketPasswordFillsItsEightBytes) {
  struct Case {
    std::vector<PacketPasswordEntry> passwords;
    std::string field;  // bytes 26-33
  };
  // An entry must match both net and node: 2/7 and 9/2 give no password to 2/9. An eight-character
  // password fills the field with no zero byte behind it, and shorter ones need an explicit length
  // here because a plain literal would stop at its first zero.
  const Case cases[] = {
      {{{2, 9, "SECRET"}}, std::string("SECRET\0\0", 8)},
      {{{2, 7, "OTHER"}, {2, 9, "EIGHTCHR"}}, "EIGHTCHR"},
      {{{2, 7, "OTHER"}, {9, 2, "SWAPPED"}}, std::string(8, '\0')},
      {{}, std::string(8, '\0')},
  };
  for (const Case& c : cases) {
    Rescanner r;
    r.packet_passwords = c.passwords;
    BaseBuilder base;
    base.Add({.board = 1, .blocks = {"one"}});
    base.Install(r.memory);
    ASSERT_EQ(r.Run(), "");
    const std::string packet = r.Packet();
    ASSERT_GT(packet.size(), 58u);
    EXPECT_EQ(packet.substr(26, 8), c.field) << c.field;
    EXPECT_EQ(packet.substr(24, 2), std::string(2, '\0'));
    EXPECT_EQ(packet.substr(34, 24), std::string(24, '\0'));
  }
}

TEST(RescanExport, AppendingKeepsThePacketsHeaderAndPassword) {
  Rescanner r;
  r.packet_passwords = {{2, 9, "FIRST"}};
  BaseBuilder base;
  base.Add({.board = 1, .blocks = {"one"}});
  base.Install(r.memory);
  ASSERT_EQ(r.Run(), "");
  const std::string header = r.Packet().substr(0, 58);
  // The table still requests board 1 with nothing to skip, so the second run appends the same
  // message again, and only the header shows which password was used.
  r.packet_passwords = {{2, 9, "SECOND"}};
  r.memory.SetClock({1990, 1, 2, 2, 3, 4, 5, 0});
  ASSERT_EQ(r.Run(), "");
  EXPECT_EQ(r.Packet().substr(0, 58), header);
  EXPECT_EQ(header.substr(26, 8), std::string("FIRST\0\0\0", 8));
}

TEST(RescanExport, PacketOfFewerThanTwoBytesIsMadeAnew) {
  // Neither packet has room for a two-byte end mark to write over.
  for (const std::string& old : {std::string(), std::string("X")}) {
    Rescanner r;
    BaseBuilder base;
    base.Add({.board = 1});
    base.Install(r.memory);
    r.memory.PutFile(kPacket, old);
    ASSERT_EQ(r.Run(), "");
    const std::string packet = r.Packet();
    // Offset 18 holds the packet type and offset 4 the year, which must come from the clock.
    EXPECT_EQ(WordAt(packet, 18), 2) << "a fresh header, after " << old.size() << " bytes";
    EXPECT_EQ(WordAt(packet, 4), 1989);
    EXPECT_EQ(Numbers(Unpack(packet)), std::vector<int>{1});
  }
}

TEST(RescanExport, TextsAreCutSoThatEachKeepsItsZeroByte) {
  const std::string subject71(71, 'S');
  Rescanner r;
  BaseBuilder base;
  base.Add({.board = 1, .to_name = std::string(35, 'T'), .subject = subject71});
  base.Add({.board = 1, .subject = subject71 + "Z"});
  base.Install(r.memory);
  ASSERT_EQ(r.Run(), "");
  const std::vector<Unpacked> messages = Unpack(r.Packet());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].to, std::string(35, 'T'));
  EXPECT_EQ(messages[0].subject, subject71);
  EXPECT_EQ(messages[1].subject, subject71) << "a 72nd character makes tossers refuse the packet";
  EXPECT_EQ(messages[1].text, "AREA:FILES_ECHO\r");
}

TEST(RescanExport, TextComesFromTheBlocksThatAreThere) {
  Rescanner r;
  BaseBuilder base;
  base.Add({.board = 1, .blocks = {std::string(255, 'a'), std::string("b\x8d\rc", 4)}});
  base.Add({.board = 1});  // no blocks at all
  base.Install(r.memory);
  // A third header whose blocks run past the end of MSGTXT.BBS.
  MessageHeader damaged;
  // Added by hand, since the builder writes the blocks it counts. The file holds blocks 0 and 1,
  // so of the claimed blocks 1 to 5 only block 1 exists, and the text is that block alone.
  damaged.Number = 3;
  damaged.Board = 1;
  damaged.FirstBlock = 1;
  damaged.BlockCount = 5;
  damaged.Subject = "Subject 3";
  r.memory.PutFile("C:\\MSGHDR.BBS", r.memory.Contents("C:\\MSGHDR.BBS") +
                                         testing_msgbase::AsText(EncodeMessageHeader(damaged)));
  ASSERT_EQ(r.Run(), "");
  const std::vector<Unpacked> messages = Unpack(r.Packet());
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].text, "AREA:FILES_ECHO\r" + std::string(255, 'a') + "b\x8d\rc");
  EXPECT_EQ(messages[1].text, "AREA:FILES_ECHO\r");
  EXPECT_EQ(messages[2].text, "AREA:FILES_ECHO\rb\x8d\rc");
}

TEST(RescanExport, ManyHeadersAreCountedAcrossReads) {
  Rescanner r;
  BaseBuilder base;
  for (int i = 1; i <= 3000; ++i) base.Add({.board = static_cast<uint8_t>(i % 2 + 1)});
  base.Install(r.memory);
  // Skipping 1490 passes over 2 to 2980 and leaves the ten even numbers from 2982. At 700 headers
  // to a read, the count has to last into the fifth read.
  r.table[0].SkipCount = 1490;  // board 1 holds the 1500 even numbers
  ASSERT_EQ(r.Run(), "");
  std::vector<int> want;
  for (int n = 2982; n <= 3000; n += 2) want.push_back(n);
  EXPECT_EQ(Numbers(Unpack(r.Packet())), want);
}

TEST(RescanExport, MissingMessageBaseFileStopsBeforeThePacketIsTouched) {
  for (const char* missing : {kMsgHdrFile, kMsgTxtFile}) {
    Rescanner r;
    BaseBuilder base;
    base.Add({.board = 1});
    base.Install(r.memory);
    r.memory.Erase(testing_msgbase::Path(missing));
    // The empty string stands for no packet at all, so the first round checks that none is created
    // and the second that an existing one is unchanged.
    for (const std::string& old : {std::string(), std::string("old packet")}) {
      if (!old.empty()) r.memory.PutFile(kPacket, old);
      EXPECT_EQ(r.Run(), std::string(missing) + " NOT FOUND");
      EXPECT_EQ(r.memory.Exists(kPacket), !old.empty());
      EXPECT_EQ(r.Packet(), old);
      // With MSGTXT.BBS missing, MSGHDR.BBS is already open when the fatal stop is thrown and must
      // still be closed.
      EXPECT_EQ(r.memory.OpenHandles(), 0u);
    }
  }
}

TEST(RescanExport, PacketThatCannotBeOpenedIsMadeAnew) {
  Rescanner r;
  BaseBuilder base;
  base.Add({.board = 1});
  base.Install(r.memory);
  // Long enough to be appended to, so only the failed open can lead to a new packet.
  r.memory.PutFile(kPacket, std::string(100, 'x'));
  FaultPlatform faulty(r.memory);
  faulty.FailCall("Open", 3, kAccessDenied);  // MSGHDR, MSGTXT, then the packet
  ASSERT_EQ(r.Run(&faulty), "");
  EXPECT_EQ(r.pending, 0) << "the failed open is not a later test's error";
  EXPECT_EQ(WordAt(r.Packet(), 0), 5);
  EXPECT_EQ(Numbers(Unpack(r.Packet())), std::vector<int>{1});
}

TEST(RescanExport, FailedPacketWriteLeavesThePacketAsItWas) {
  Rescanner r;
  BaseBuilder base;
  // Text and fixed part alone come to 306 bytes a message, over 120,000 for the 400, which is what
  // forces several writes.
  for (int i = 0; i < 400; ++i) base.Add({.board = 1, .blocks = {std::string(255, 'x')}});
  base.Install(r.memory);
  ASSERT_EQ(r.Run(), "");
  const std::string before = r.Packet();
  ASSERT_EQ(Unpack(before).size(), 400u);

  // Appending 400 messages again takes more than one write: fail each in turn.
  for (int nth = 1;; ++nth) {
    Rescanner again;
    base.Install(again.memory);
    again.memory.PutFile(kPacket, before);
    FaultPlatform faulty(again.memory);
    faulty.FailCall("WriteAt", nth);
    ASSERT_EQ(again.Run(&faulty), "");
    if (faulty.injected_failures() == 0) {
      ASSERT_GT(nth, 2) << "the append should need several writes";
      EXPECT_EQ(Unpack(again.Packet()).size(), 800u);
      break;
    }
    // When a later write fails, earlier ones have already gone through, so this also covers the
    // restored end mark and the old length.
    EXPECT_EQ(again.Packet(), before) << "write " << nth << " failed";
    EXPECT_EQ(again.pending, kDiskWriteError) << "write " << nth;
    EXPECT_EQ(again.memory.OpenHandles(), 0u);
  }
}

TEST(RescanExport, FailedWriteOfANewPacketLeavesNone) {
  Rescanner r;
  BaseBuilder base;
  base.Add({.board = 1});
  base.Install(r.memory);
  FaultPlatform faulty(r.memory);
  faulty.FailCall("WriteAt", 1);
  ASSERT_EQ(r.Run(&faulty), "");
  EXPECT_FALSE(r.memory.Exists(kPacket));
  EXPECT_EQ(r.pending, kDiskWriteError);
}

TEST(RescanExport, ReadFailureEndsThePacketWithWhatWasExported) {
  // Without blocks no text is read, so the second read is again one of headers and 700 messages
  // are out by then. With one block each, read 1 brings headers, read 2 the first 256 texts, and
  // read 3 fails.
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    int failing_read;
    size_t want;
  } cases[] = {
      // Headers come 700 to a read; the rest of them in the second read.
      {"headers", {}, 2, 700},
      // The texts come in windows of 256 blocks, after the first headers' read.
      {"texts", {"t"}, 3, 256},
  };
  for (const Case& c : cases) {
    Rescanner r;
    BaseBuilder base;
    for (int i = 0; i < 1000; ++i) base.Add({.board = 1, .blocks = c.blocks});
    base.Install(r.memory);
    FaultPlatform faulty(r.memory);
    faulty.FailCall("ReadAt", c.failing_read, kReadPastEnd);
    ASSERT_EQ(r.Run(&faulty), "") << c.name;
    ASSERT_EQ(faulty.injected_failures(), 1) << c.name;
    EXPECT_EQ(r.pending, kReadPastEnd) << c.name;
    const std::vector<Unpacked> messages = Unpack(r.Packet());
    EXPECT_EQ(messages.size(), c.want) << c.name;
    const std::string text = c.blocks.empty() ? "AREA:FILES_ECHO\r" : "AREA:FILES_ECHO\rt";
    // A message whose text could not be read must be left out, not exported with its AREA: line
    // alone.
    for (const Unpacked& m : messages) EXPECT_EQ(m.text, text) << c.name;
  }
}

TEST(RescanExport, AnEarlierPendingCodeIsKept) {
  Rescanner r;
  BaseBuilder base;
  base.Add({.board = 1});
  base.Install(r.memory);
  // Run would make its own Dos, leaving no chance to record a code before the export starts.
  Dos dos(r.memory);
  RunContext run(dos);
  r.Configure(run);
  dos.RecordFileError(kPathNotFound);
  RescanExport(run, *r.request, r.table);
  EXPECT_EQ(TakeIoError(run), kPathNotFound);
  EXPECT_EQ(Numbers(Unpack(r.Packet())), std::vector<int>{1});
}

TEST(PackedAttributes, CarriesOnlyPrivate) {
  struct Case {
    uint8_t base;
    uint16_t want;
  } cases[] = {
      {0, 0},
      {kPrivateBit, 0x0001},
      {kReceivedBit, 0},  // not FileAttached
      {kPrivateBit | kReceivedBit | 0x40 | 0x20 | 0x04 | 0x02, 0x0001},
      {0xFF & ~kPrivateBit, 0},
  };
  // The cast to int prints the value as a number, not as a character.
  for (const Case& c : cases) EXPECT_EQ(PackedAttributes(c.base), c.want) << int{c.base};
}

TEST(PackedDateText, IsTwentyBytesFromDateAndTime) {
  // A short field keeps its characters in place from the left: "9:5" laid over "00:00" gives
  // "9:500". The month must be two digits, so " 1" is not taken as January.
  struct Case {
    const char* date;
    const char* time;
    const char* want;  // without the zero byte
  } cases[] = {
      {"04-07-89", "09:05", "07 Apr 89 09:05:00 "},
      {"12-31-88", "23:59", "31 Dec 88 23:59:00 "},
      {"01-01-00", "00:00", "01 Jan 00 00:00:00 "},
      {"10-15-95", "12:30", "15 Oct 95 12:30:00 "},
      {"00-15-95", "12:30", "15 ??? 95 12:30:00 "},
      {"13-15-95", "12:30", "15 ??? 95 12:30:00 "},
      {" 1-15-95", "12:30", "15 ??? 95 12:30:00 "},
      {"12-25", "9:5", "25 Dec 00 9:500:00 "},
      {"", "", "00 ??? 00 00:00:00 "},
  };
  for (const Case& c : cases) {
    const std::string text = PackedDateText(c.date, c.time);
    EXPECT_EQ(text.size(), kPackedDateTextSize) << c.date;
    EXPECT_EQ(text, std::string(c.want) + '\0') << c.date << " " << c.time;
  }
}

}  // namespace
}  // namespace quorvane
