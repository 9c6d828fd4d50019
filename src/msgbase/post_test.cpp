/*
 * Runs PostMessage against message bases held in memory and compares the resulting files byte for
 * byte with computed ones. A builder makes the starting base, Poster installs it beside a text
 * file and runs the post, and AfterPosting works out the expected bytes from the same builder. The
 * first tests cover block splitting, numbering and counters; the later ones cover refusals,
 * failing file operations and crashes, where the base must end up either unchanged or holding the
 * complete message. Files stay in a Poster's memory between posts, so a second post builds on the
 * first.
 */
#include "msgbase/post.h"

#include <gtest/gtest.h>

#include "msgbase/testing/base_fixture.h"
#include "platform/fault_platform.h"
#include "platform/testing/crash_steps.h"

namespace quorvane {
namespace {

using testing_msgbase::AsText;
using testing_msgbase::BaseBuilder;
using testing_msgbase::BaseBytes;
using testing_msgbase::Path;
using testing_msgbase::ReadBase;

constexpr char kTextFile[] = "QUORVANE.$$$";
// This is the line ShowFailure builds for kTextFile plus its line end, so the name here must
// change together with kTextFile.
constexpr char kFailure[] = "ERROR READING \"QUORVANE.$$$\"\n";

// A base with three messages on boards 1 and 3, one of them deleted.
BaseBuilder ExistingBase() {
  BaseBuilder base;
  base.Add({1, 0, "11-30-89", "Jane Roe", {"first\r\n"}});
  // The deleted message still takes up a number and two text blocks. The three messages use 1 + 2
  // + 0 blocks, which is why the tests expect the next post to get number 4 and first block 3.
  base.Add({3, kDeletedBit, "12-01-89", "Al", {std::string(255, 'x'), "y\r\n"}});
  base.Add({3, kReceivedBit, "12-02-89", "Bo", {}});
  return base;
}

// The header that the greetings fill before posting.
MessageHeader Greeting(uint8_t board = 5) {
  // Number, FirstBlock and BlockCount are left alone because PostMessage fills them. The default
  // board 5 has no message in ExistingBase, so a post takes its counter from 0 to 1.
  MessageHeader h;
  h.ToName = "John Doe";
  h.FromName = "Sysop Name";
  h.Board = board;
  h.PostedTime = "01:12";
  h.PostedDate = "12-04-89";
  h.Attributes = kPrivateBit;
  h.Subject = "Welcome";
  return h;
}

// Gives the 256 bytes of a stored block: a length byte, the text, then zeros. "end" becomes the
// byte 3, three letters and 252 zeros. The text must not exceed 255 characters, or the padding
// length would wrap around.
std::string Block(const std::string& text) {
  return static_cast<char>(text.size()) + text + std::string(255 - text.size(), '\0');
}

// What a post of a message with these stored blocks adds to base.
BaseBytes AfterPosting(const BaseBuilder& builder, MessageHeader h,
                       const std::vector<std::string>& blocks) {
  // The index and text records are spelled out here byte by byte, so they check the encoders of
  // the code under test; the info and header records go through those same encoders.
  BaseBytes want = builder.Bytes();
  MessageInfo info = DecodeMessageInfo(std::span<const uint8_t, kMessageInfoSize>(
      reinterpret_cast<const uint8_t*>(want[kMsgInfoFile].data()), kMessageInfoSize));
  ++info.HighestNumber;
  ++info.TotalActive;
  if (IsBoard(h.Board)) ++info.BoardActive[h.Board - 1];
  h.Number = info.HighestNumber;
  // Must be taken before the new blocks are added below: the 768 text bytes of ExistingBase
  // divided by 256 give first block 3.
  h.FirstBlock = static_cast<uint16_t>(want[kMsgTxtFile].size() / 256);
  h.BlockCount = static_cast<int16_t>(blocks.size());
  want[kMsgInfoFile] = AsText(EncodeMessageInfo(info));
  want[kMsgToIdxFile] +=
      static_cast<char>(h.ToName.size()) + h.ToName + std::string(35 - h.ToName.size(), '\0');
  // The number is stored low byte first, followed by the board: message 4 on board 5 becomes the
  // bytes 4, 0, 5.
  want[kMsgIdxFile] += std::string{static_cast<char>(h.Number & 0xFF),
                                   static_cast<char>(h.Number >> 8), static_cast<char>(h.Board)};
  for (const std::string& b : blocks) want[kMsgTxtFile] += Block(b);
  want[kMsgHdrFile] += AsText(EncodeMessageHeader(h));
  return want;
}

struct Poster {
  explicit Poster(const BaseBuilder& base, const std::string& text) {
    base.Install(memory);
    memory.PutFile(Path(kTextFile), text);
  }
  // Makes a new Dos and RunContext for each post, so state carries over only through the files.
  // The platform can be the Poster's own memory or a FaultPlatform wrapped around it. The check on
  // TakeIoError holds for failed posts too: PostMessage must not leave an error pending for its
  // caller.
  MessageHeader Post(Platform& platform, MessageHeader header = Greeting()) {
    Dos dos(platform);
    RunContext run(dos);
    PostMessage(run, header, kTextFile);
    EXPECT_EQ(TakeIoError(run), kNoError);
    return header;
  }
  MemoryPlatform memory;
};

// The expected blocks follow from adding CR LF to each line before cutting at 255. With 254
// characters the CR is the 255th and fills the block, so the LF starts the next one. In the case
// across blocks, 200 + 2 + 53 fill the first block and the other 47 letters go into the second. An
// empty text gives no block at all, yet the message is still posted with a block count of 0.
TEST(PostMessage, StoresLinesInBlocksOf255WithCrLf) {
  const std::string a254(254, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> blocks;
  } cases[] = {
      {"empty text", "", {}},
      {"one line", "Hello\r\n", {"Hello\r\n"}},
      {"no final line end", "Hello", {"Hello\r\n"}},
      {"empty line", "\r\n", {"\r\n"}},
      {"LF line ends", "a\nb\n", {"a\r\nb\r\n"}},
      {"253 characters fill one block",
       std::string(253, 'a') + "\r\n",
       {std::string(253, 'a') + "\r\n"}},
      {"254 characters: the LF goes alone", a254 + "\r\n", {a254 + "\r", "\n"}},
      {"300 characters are cut to 255",
       std::string(300, 'a') + "\r\n",
       {std::string(255, 'a'), "\r\n"}},
      {"a line runs across blocks",
       std::string(200, 'a') + "\r\n" + std::string(100, 'b') + "\r\n",
       {std::string(200, 'a') + "\r\n" + std::string(53, 'b'), std::string(47, 'b') + "\r\n"}},
      {"Ctrl-Z ends the text",
       "a\r\n\x1a"
       "b\r\n",
       {"a\r\n"}},
  };
  for (const Case& c : cases) {
    BaseBuilder base = ExistingBase();
    Poster poster(base, c.text);
    MessageHeader posted = poster.Post(poster.memory);
    EXPECT_EQ(ReadBase(poster.memory), AfterPosting(base, Greeting(), c.blocks)) << c.name;
    EXPECT_EQ(posted.Number, 4) << c.name;
    EXPECT_EQ(posted.FirstBlock, 3) << c.name;
    EXPECT_EQ(posted.BlockCount, static_cast<int16_t>(c.blocks.size())) << c.name;
    EXPECT_EQ(poster.memory.console(), "") << c.name;
    EXPECT_EQ(poster.memory.OpenHandles(), 0u) << c.name;
    // The caller erases the text file; posting leaves it alone.
    EXPECT_EQ(poster.memory.Contents(Path(kTextFile)), c.text) << c.name;
  }
}

TEST(PostMessage, CountsOnlyTheOwnBoardAndKeepsLowestNumber) {
  // An empty base: LowestNumber stays 0 and only board 5 is counted.
  BaseBuilder empty;
  empty.info().LowestNumber = 0;
  Poster poster(empty, "Hi\r\n");
  poster.Post(poster.memory);
  MessageInfoBytes bytes;
  std::string stored = poster.memory.Contents(Path(kMsgInfoFile));
  // Has to stop the test on a wrong size, because the copy below would otherwise run past the end
  // of the fixed array.
  ASSERT_EQ(stored.size(), kMessageInfoSize);
  std::copy(stored.begin(), stored.end(), bytes.begin());
  MessageInfo info = DecodeMessageInfo(bytes);
  EXPECT_EQ(info.LowestNumber, 0);
  EXPECT_EQ(info.HighestNumber, 1);
  EXPECT_EQ(info.TotalActive, 1);
  for (int b = 1; b <= 200; ++b) EXPECT_EQ(info.BoardActive[b - 1], b == 5 ? 1 : 0) << b;

  // A board outside 1-200 is numbered and counted in total, on no board.
  BaseBuilder base = ExistingBase();
  Poster odd(base, "Hi\r\n");
  odd.Post(odd.memory, Greeting(201));
  EXPECT_EQ(ReadBase(odd.memory), AfterPosting(base, Greeting(201), {"Hi\r\n"}));
}

TEST(PostMessage, TwoPostsGetConsecutiveNumbersAndBlocks) {
  BaseBuilder base = ExistingBase();
  Poster poster(base, std::string(300, 'a') + "\r\nend\r\n");
  MessageHeader first = poster.Post(poster.memory);
  // Replaces the text left over from the first post, since PostMessage does not erase it.
  poster.memory.PutFile(Path(kTextFile), "second\r\n");
  MessageHeader second = poster.Post(poster.memory);
  EXPECT_EQ(first.Number, 4);
  EXPECT_EQ(second.Number, 5);
  EXPECT_EQ(first.FirstBlock, 3);
  EXPECT_EQ(first.BlockCount, 2);
  // The first text is cut to 255 characters, which fill block 3; its line end and the second line
  // share block 4. The next post therefore starts at block 5.
  EXPECT_EQ(second.FirstBlock, 5);
  EXPECT_EQ(second.BlockCount, 1);

  BaseBuilder expected = ExistingBase();
  expected.Add({5, kPrivateBit, "12-04-89", "John Doe", {std::string(255, 'a'), "\r\nend\r\n"}});
  expected.Add({5, kPrivateBit, "12-04-89", "John Doe", {"second\r\n"}});
  BaseBytes want = expected.Bytes();
  // The builder's headers differ from posted ones in the texts it invents.
  want[kMsgHdrFile] = ExistingBase().Bytes()[kMsgHdrFile] + AsText(EncodeMessageHeader(first)) +
                      AsText(EncodeMessageHeader(second));
  EXPECT_EQ(ReadBase(poster.memory), want);
}

TEST(PostMessage, MissingOrUnusableFileChangesNothing) {
  struct Case {
    const char* name;
    const char* file;   // removed, or cut to...
    size_t keep_bytes;  // ...this many bytes when not npos
  } cases[] = {
      {"no MSGINFO.BBS", kMsgInfoFile, std::string::npos},
      {"no MSGTOIDX.BBS", kMsgToIdxFile, std::string::npos},
      {"no MSGIDX.BBS", kMsgIdxFile, std::string::npos},
      {"no MSGTXT.BBS", kMsgTxtFile, std::string::npos},
      {"no MSGHDR.BBS", kMsgHdrFile, std::string::npos},
      {"no text file", kTextFile, std::string::npos},
      {"short MSGINFO.BBS", kMsgInfoFile, 405},
  };
  for (const Case& c : cases) {
    BaseBuilder base = ExistingBase();
    MemoryPlatform memory;
    BaseBytes before = base.Bytes();
    before[kTextFile] = "Hello\r\n";
    for (auto& [name, bytes] : before) {
      if (name != c.file) {
        memory.PutFile(Path(name), bytes);
      } else if (c.keep_bytes != std::string::npos) {
        // Cuts the bytes in the expected map as well, so the comparison below demands that the
        // shortened file stays exactly as it was.
        bytes.resize(c.keep_bytes);
        memory.PutFile(Path(name), bytes);
      }
    }
    // Done after the loop, because erasing the entry while the loop stands on it would invalidate
    // its iterator.
    if (c.keep_bytes == std::string::npos) before.erase(c.file);
    Dos dos(memory);
    RunContext run(dos);
    MessageHeader header = Greeting();
    PostMessage(run, header, kTextFile);
    BaseBytes after = ReadBase(memory);
    if (memory.Exists(Path(kTextFile))) after[kTextFile] = memory.Contents(Path(kTextFile));
    EXPECT_EQ(after, before) << c.name;
    // Comparing the number of files also catches a missing file that opening created, or an extra
    // one left behind by the post.
    EXPECT_EQ(memory.Files().size(), before.size()) << c.name;
    EXPECT_EQ(memory.console(), kFailure) << c.name;
    EXPECT_EQ(memory.OpenHandles(), 0u) << c.name;
    EXPECT_EQ(TakeIoError(run), kNoError) << c.name;
  }
}

// Tests both sides of the limit: with 32767 as the highest number the post is refused, with 32766
// it still gets 32767.
TEST(PostMessage, RefusesTheNumberAfter32767) {
  BaseBuilder base = ExistingBase();
  base.info().HighestNumber = 32767;
  Poster poster(base, "Hello\r\n");
  poster.Post(poster.memory);
  EXPECT_EQ(ReadBase(poster.memory), base.Bytes());
  EXPECT_EQ(poster.memory.console(), kFailure);

  BaseBuilder below = ExistingBase();
  below.info().HighestNumber = 32766;
  Poster last(below, "Hello\r\n");
  EXPECT_EQ(last.Post(last.memory).Number, 32767);
  EXPECT_EQ(last.memory.console(), "");
}

// Fails each file operation of a post in turn: the base is then either as it
// was (and the failure shown) or holds the whole message.
TEST(PostMessage, FailureAtAnyOperationLeavesTheBaseWholeOrUnchanged) {
  const std::string text = std::string(300, 'a') + "\r\nsecond line\r\n";
  BaseBuilder base = ExistingBase();
  BaseBytes before = base.Bytes();
  BaseBytes complete =
      AfterPosting(base, Greeting(), {std::string(255, 'a'), "\r\nsecond line\r\n"});
  int operations = 0;
  {
    Poster clean(base, text);
    // A run without a failure counts the operations of a post, which sets the range of the loop
    // below. It also confirms the expected complete result first.
    FaultPlatform counting(clean.memory);
    clean.Post(counting);
    ASSERT_EQ(ReadBase(clean.memory), complete);
    operations = counting.operation_count();
  }
  int unchanged = 0, whole = 0;
  for (int k = 1; k <= operations; ++k) {
    // Needs a fresh base for each k, since an earlier round may have stored the message.
    Poster poster(base, text);
    FaultPlatform faulty(poster.memory);
    faulty.FailFrom(k, kDiskWriteError);
    poster.Post(faulty);
    // Proves that the post really reached operation k and met exactly one failure; otherwise the
    // round would test nothing.
    ASSERT_EQ(faulty.injected_failures(), 1) << k;
    BaseBytes after = ReadBase(poster.memory);
    if (after == before) {
      ++unchanged;
      // A failure while the post went in place names the file first.
      const std::string& console = poster.memory.console();
      // Two outputs are accepted: the failure line alone, or a message naming the file that could
      // not be written, followed by that same line.
      EXPECT_TRUE(console == kFailure || (console.starts_with("COULD NOT WRITE C:\\") &&
                                          console.ends_with(std::string("CHANGED\n") + kFailure)))
          << k << ": " << console;
    } else {
      ++whole;
      EXPECT_EQ(after, complete) << k;
      // A failure that still leaves the whole message stored, such as one while closing files
      // after complete writes, must not be reported.
      EXPECT_EQ(poster.memory.console(), "") << k;
    }
    EXPECT_EQ(poster.memory.OpenHandles(), 0u) << k;
  }
  // Both outcomes occur: failures before and during the writes, and at the closes.
  EXPECT_GT(unchanged, 0);
  EXPECT_GT(whole, 0);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// One post is one unit: after a crash at any of its changing operations and
// a new run, the base holds the whole message or none of it.
TEST(PostMessage, CrashAtEveryStepLeavesTheBaseWholeOrUnchanged) {
  const std::string text = std::string(300, 'a') + "\r\nsecond line\r\n";
  BaseBuilder base = ExistingBase();
  auto make_drive = [&](MemoryPlatform& memory) {
    base.Install(memory);
    memory.PutFile(Path(kTextFile), text);
  };
  // Takes the same steps as Poster::Post but without its check for a pending error. Dos and
  // RunContext are local, so nothing but the drive passes from one run to another.
  auto job = [&](Platform& platform) {
    Dos dos(platform);
    RunContext run(dos);
    MessageHeader header = Greeting();
    PostMessage(run, header, kTextFile);
  };
  for (bool torn : {false, true}) {
    EXPECT_GT(testing_platform::CheckEveryStep({make_drive, job, {}, ""}, torn), 5);
  }
}

}  // namespace
}  // namespace quorvane
