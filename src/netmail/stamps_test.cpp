/*
 * Checks the helpers behind netmail stamps: reading the clock, laying out the date text, switching
 * attribute bits and capitalising names. Apart from the clock, which comes from an in-memory
 * platform, they are plain functions of their arguments, so most checks are tables of input and
 * wanted result. The date text is compared column by column, blanks included, because readers find
 * its parts by position.
 */
#include "netmail/stamps.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/memory_platform.h"

namespace quorvane {
namespace {

TEST(StampsTest, ReadClockKeepsDateAndTime) {
  MemoryPlatform platform;
  // The fourth value is the day of the week and the last the hundredths; ReadClock copies neither.
  platform.SetClock({1989, 12, 4, 1, 14, 30, 59, 99});
  Dos dos(platform);
  const DateTimeStamp stamp = ReadClock(dos);
  EXPECT_EQ(stamp.Year, 1989);
  EXPECT_EQ(stamp.Month, 12);
  EXPECT_EQ(stamp.Day, 4);
  EXPECT_EQ(stamp.Hour, 14);
  EXPECT_EQ(stamp.Minute, 30);
  EXPECT_EQ(stamp.Second, 59);
}

TEST(StampsTest, FidoDateText) {
  struct Case {
    DateTimeStamp stamp;
    const char* want;
  };
  // Before 2000 the year is Year - 1900 padded with a blank, so 1905 gives " 5"; from 2000 on it
  // is two digits, so 2005 gives "05". Hour 0 stays " 0" while minute and second 0 become "00".
  const Case cases[] = {
      {{1988, 4, 4, 9, 5, 7}, " 4 Apr 88  9:05:07"},
      {{1989, 12, 23, 14, 30, 0}, "23 Dec 89 14:30:00"},
      {{1990, 1, 1, 0, 0, 0}, " 1 Jan 90  0:00:00"},
      {{1999, 2, 28, 23, 59, 59}, "28 Feb 99 23:59:59"},
      {{1905, 6, 10, 10, 10, 10}, "10 Jun  5 10:10:10"},
      {{2026, 11, 9, 7, 3, 1}, " 9 Nov 26  7:03:01"},
      {{2005, 3, 15, 12, 0, 9}, "15 Mar 05 12:00:09"},
      {{2000, 1, 1, 0, 0, 0}, " 1 Jan 00  0:00:00"},
  };
  for (const Case& c : cases) {
    const DateTimeStamp& s = c.stamp;
    const std::string text = FidoDateText(s);
    EXPECT_EQ(text, c.want) << s.Year << "-" << s.Month << "-" << s.Day << " " << s.Hour << ":"
                            << s.Minute << ":" << s.Second;
    EXPECT_EQ(text.size(), 18u) << c.want;
  }
}

TEST(StampsTest, FidoDateTextMonthNames) {
  const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int16_t month = 1; month <= 12; ++month) {
    const DateTimeStamp stamp{1989, month, 15, 12, 30, 45};
    // The month starts at index 3, behind two columns of day and a blank.
    EXPECT_EQ(FidoDateText(stamp).substr(3, 3), names[month - 1]) << "month " << month;
  }
}

TEST(StampsTest, SetAttribute) {
  struct Case {
    uint16_t word, mask;
    bool on;
    uint16_t want;
  };
  // Setting a bit that is already set, or clearing one that is not, must change nothing: a toggle
  // would fail here. Clearing 0x0104 from 0x0105 leaves 0x0001.
  const Case cases[] = {
      {0x0000, 0x0004, true, 0x0004},  {0x0101, 0x0004, true, 0x0105},
      {0x0104, 0x0004, true, 0x0104},  {0xFFFF, 0x0004, false, 0xFFFB},
      {0x0105, 0x0104, false, 0x0001}, {0x0001, 0x0004, false, 0x0001},
      {0x1234, 0x0000, false, 0x1234}, {0x1234, 0xFFFF, false, 0x0000},
      {0x0000, 0x8000, true, 0x8000},
  };
  for (const Case& c : cases) {
    uint16_t word = c.word;
    SetAttribute(&word, c.mask, c.on);
    EXPECT_EQ(word, c.want) << std::hex << "word=" << c.word << " mask=" << c.mask
                            << " on=" << c.on;
  }
}

TEST(StampsTest, ProperName) {
  struct Case {
    std::string in, want;
  };
  // ProperName first raises the whole text, then lowers letters that do not start a word. For
  // o'brien: O'BRIEN, O uses up the flag, the apostrophe sets it again, B uses it and stays, RIEN
  // is lowered.
  const Case cases[] = {
      {"JOHN SMITH", "John Smith"},
      {"john smith", "John Smith"},
      {"o'brien", "O'Brien"},
      {"jean-luc", "Jean-Luc"},
      {"JOHN  SMITH", "John  smith"},  // the second blank is kept and clears the flag
      {"a.b.", "A.B."},
      {"", ""},
      {"x", "X"},
      {"r2d2 unit", "R2D2 unit"},  // the blank follows a non-letter, so U is lowered
      {"s\x9B"
       "ren \x86"
       "se",
       "S\x9B"
       "Ren \x86"
       "se"},              // national letters: never changed, set the flag
      {" mary", " mary"},  // the letter right behind the first non-letter clears the flag
  };
  for (const Case& c : cases) EXPECT_EQ(ProperName(c.in), c.want) << "in=\"" << c.in << "\"";
}

}  // namespace
}  // namespace quorvane
