/*
 * Checks that the cut journal survives a round trip, that damaged ones are refused, and that
 * undoing restores a library file byte for byte. Each case gets its own in-memory platform, so no
 * file carries over from the case before. The tests also look at the error kept in Dos, because
 * the functions report failures there.
 */
#include "loglib/cut_journal.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_platform.h"

namespace quorvane {
namespace {

constexpr char kJournal[] = "C:\\QUORVANE.CUT";

TEST(CutJournal, ReadsBackWhatItWrote) {
  // The length 13 is given because the head holds a zero byte, which would otherwise end the
  // string. Its CR LF and Ctrl-Z would break a text line if not written as hex, and the offset
  // needs more than 32 bits.
  CutJournal with_file{"BT\\BINKD.LOG",
                       std::string("+ 03 Apr\r\n\x1a\x00\xff", 13),
                       123456789012ULL,
                       {LibraryBefore{"LIB\\19890403.BT", true, 120, 118}}};
  // An empty head is stored as a bare HEAD line, and with no files the journal ends after DONE.
  CutJournal without{"SYSTEM.LOG", "", 0, {}};
  // Covers both forms of the OLD line: NONE for a file that did not exist, and equal numbers for
  // one without an end mark.
  CutJournal new_files{
      "SYSTEM.LOG",
      "03-Apr-89 10:00 ",
      77,
      {LibraryBefore{"19890403.DAY", false, 0, 0}, LibraryBefore{"19890404.DAY", true, 10, 10}}};
  for (const CutJournal& journal : {with_file, without, new_files}) {
    MemoryPlatform memory;
    Dos dos(memory);
    WriteCutJournal(dos, journal);
    ASSERT_EQ(dos.TakeFileError(), kNoError);
    std::optional<CutJournal> read = ReadCutJournal(dos);
    ASSERT_TRUE(read.has_value()) << memory.Contents(kJournal);
    EXPECT_EQ(read->log, journal.log);
    EXPECT_EQ(read->head, journal.head);
    EXPECT_EQ(read->done, journal.done);
    // Stops the test on a different count, so that the loop below cannot index past the end of the
    // files read.
    ASSERT_EQ(read->files.size(), journal.files.size());
    for (size_t i = 0; i < journal.files.size(); ++i) {
      EXPECT_EQ(read->files[i].name, journal.files[i].name);
      EXPECT_EQ(read->files[i].existed, journal.files[i].existed);
      EXPECT_EQ(read->files[i].size, journal.files[i].size);
      EXPECT_EQ(read->files[i].keep, journal.files[i].keep);
    }
  }
}

TEST(CutJournal, AJournalThatIsNotWholeIsNoJournal) {
  const std::string good = "QUORVANE LOG CUT\r\nLOG SYSTEM.LOG\r\nHEAD 3033\r\nDONE 10\r\n";
  const char* cases[] = {
      "",
      "QUORVANE LOG CUT\r\nLOG SYSTEM.LOG\r\nHEAD 3033\r\n",             // cut short
      "QUORVANE LOG CUX\r\nLOG SYSTEM.LOG\r\nHEAD 3033\r\nDONE 10\r\n",  // another file
      "QUORVANE LOG CUT\r\nLOG SYSTEM.LOG\r\nHEAD 303\r\nDONE 10\r\n",   // odd hex
      "QUORVANE LOG CUT\r\nLOG SYSTEM.LOG\r\nHEAD 3033\r\nDONE 1x\r\n",
      "QUORVANE LOG CUT\r\nLOG SYSTEM.LOG\r\nHEAD 3033\r\nDONE 10\r\nFILE A.DAY\r\nOLD 5\r\n",
      "QUORVANE LOG CUT\r\nLOG SYSTEM.LOG\r\nHEAD 3033\r\nDONE 10\r\nFILE A.DAY\r\nOLD 5 6\r\n",
  };
  for (const char* text : cases) {
    MemoryPlatform memory;
    memory.PutFile(kJournal, text);
    Dos dos(memory);
    EXPECT_FALSE(ReadCutJournal(dos).has_value()) << text;
    // A refused journal must look the same to the caller as none at all, with no error pending.
    EXPECT_EQ(dos.TakeFileError(), kNoError);
  }
  // The undamaged text is read last, to show that the refusals above come from the damage and not
  // from the form the cases share.
  MemoryPlatform memory;
  memory.PutFile(kJournal, good);
  Dos dos(memory);
  EXPECT_TRUE(ReadCutJournal(dos).has_value());
}

// For "end mark written over" the file has size 5 and keep 3; undoing cuts the six new bytes to
// three and adds two Ctrl-Z. In "line end added" keep is 1, so the line end goes as well.
TEST(CutJournal, UndoingPutsALibraryFileBackAsItWas) {
  struct Case {
    const char* name;
    std::string before;  // "" with existed false: no file
    bool existed;
    std::string after;  // what the period made of it
  } cases[] = {
      {"made by the period", "", false, "a\r\nb\r\n"},
      {"lines added", "a\r\n", true, "a\r\nb\r\n"},
      {"end mark written over", "a\r\n\x1a\x1a", true, "a\r\nb\r\n"},
      {"line end added", "a", true, "a\r\nb\r\n"},
      {"never written", "a\r\n\x1a", true, "a\r\n\x1a"},
  };
  for (const Case& c : cases) {
    MemoryPlatform memory;
    Dos dos(memory);
    if (c.existed) memory.PutFile("C:\\L.DAY", c.before);
    LibraryBefore before = InspectLibrary(dos, "L.DAY");
    EXPECT_EQ(before.existed, c.existed) << c.name;
    // The state has to be taken before this write, which stands for the period's work; afterwards
    // the old size could not be found out.
    memory.PutFile("C:\\L.DAY", c.after);
    UndoLibrary(dos, before);
    EXPECT_EQ(dos.TakeFileError(), kNoError) << c.name;
    EXPECT_EQ(memory.Exists("C:\\L.DAY"), c.existed) << c.name;
    UndoLibrary(dos, before);  // again, as after a crash while undoing
    EXPECT_EQ(memory.Exists("C:\\L.DAY"), c.existed) << c.name;
    EXPECT_EQ(c.existed ? memory.Contents("C:\\L.DAY") : "", c.before) << c.name;
  }
}

}  // namespace
}  // namespace quorvane
