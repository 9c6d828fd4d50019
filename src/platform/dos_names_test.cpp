/*
 * Checks the DOS name helpers with tables of inputs and expected results, each run by a loop that
 * names the failing case. Lists of components or found names are joined into one string, so a
 * single comparison covers content, count and order. The packed time is checked twice: against
 * fixed values for its bit layout, and by packing and unpacking for what rounding and clamping do
 * to a stamp.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

// The separator goes in only once text holds something, so an empty list and a list of one empty
// string both give "". Leading empty strings would vanish too; a test that must see them has to
// compare the vector itself.
std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "|") + part;
  return text;
}

TEST(DosNamesTest, ParseDosPath) {
  struct Case {
    const char* path;
    char drive;
    bool rooted;
    const char* components;  // joined with |
  };
  const Case cases[] = {
      {"C:\\BBS\\FILES", 'C', true, "BBS|FILES"},
      {"c:bbs/x.txt", 'C', false, "bbs|x.txt"},
      {"C:", 'C', false, ""},
      {"d:\\", 'D', true, ""},
      {"\\\\a\\\\b\\", 0, true, "a|b"},
      {"/a/b", 0, true, "a|b"},
      {"FILE.TXT", 0, false, "FILE.TXT"},
      {"..\\A\\.\\B", 0, false, "..|A|.|B"},
      {"", 0, false, ""},
      {"1:\\X", 0, false, "1:|X"},    // a drive is a letter
      {"A\\B:C", 0, false, "A|B:C"},  // only in front
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DosPath parsed = ParseDosPath(c.path);
    EXPECT_EQ(parsed.drive, c.drive);
    EXPECT_EQ(parsed.rooted, c.rooted);
    EXPECT_EQ(Joined(parsed.components), c.components);
  }
}

// Bytes above 127 must come back unchanged, whatever encoding they belong to, since only a to z
// are converted.
TEST(DosNamesTest, UpperAsciiLeavesOtherBytes) {
  EXPECT_EQ(UpperAscii("abc.Xyz-09_{}"), "ABC.XYZ-09_{}");
  EXPECT_EQ(UpperAscii("\xe6\xf8\xe5 \xc3\xa9"), "\xe6\xf8\xe5 \xc3\xa9");
}

TEST(DosNamesTest, WildcardMatches) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // ".hidden" splits into an empty name and the extension "hidden", which *.* accepts because a *
  // stops the comparison before the part is looked at. "MSG" has no dot, so its extension is empty
  // and the M of *.MSG finds only padding.
  const Case cases[] = {
      {"*.*", "NAME.TXT", true},
      {"*.*", "NOEXT", true},
      {"*.*", ".hidden", true},
      {"*", "any.thing.txt", false},  // no dot: the extension part is empty
      {"*", "NOEXT", true},
      {"*.MSG", "12.msg", true},
      {"*.MSG", "12.MSGX", false},
      {"*.MSG", "MSG", false},
      {"?.MSG", "1.MSG", true},
      {"?.MSG", "12.MSG", false},
      {"?.MSG", ".MSG", true},  // ? also takes the blank padding
      {"NAME.*", "NAME", true},
      {"NAME.*", "name.txt", true},
      {"NAME.*", "NAMEX", false},
      {"NAME.*", "NAM", false},
      {"N*.*", "NOEXT", true},
      {"A?C", "abc", true},
      {"A?C", "ac", false},
      {"*AB", "xxab", true},  // after a * the rest of the part is ignored
      {"*AB", "xxaba", true},
      {"*AB", "xx.ab", false},
      {"*A*B*", "xaybz", true},
      {"*A*B*", "xbya", true},
      {"0002*.?UT", "00020009.OUT", true},
      {"0002*.?UT", "00020009.FLO", false},
      {"0000*.?UT", "00020009.OUT", false},
      {"FILE", "FILE.TXT", false},
      {"FILE.TXT", "file.txt", true},
      {"", "A", false},
      {"A", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
    EXPECT_EQ(WildcardMatches(c.pattern, c.name), c.matches);
  }
}

// Which names of one directory a pattern finds, as DOS does it: the name and
// the extension part match separately, ? also takes the blank padding at the
// end of its part, * makes the rest of its part ?.
TEST(DosNamesTest, WildcardsFindWhatDosFinds) {
  // Several entries differ by just one feature, such as the length of the name, the length of the
  // extension or a second dot, so a wrong rule shows up as an extra or a lacking name. The order
  // matters, as the expected strings list the names in this order.
  const std::vector<std::string> directory = {
      "NEW.ZIP", "NEW1.ZIP", "NEW12.ZIP", "NABC.ZIP", "NEWS.TXT", "NEWS1.TXT", "NEWS1234.TXT",
      "NODEDIFF.A", "NODEDIFF.A1", "NODEDIFF.A12", "README", "readme.txt",
      // Host names beyond 8.3 have parts as long as they are.
      "NEWSLETTER.TXT", "nodelist.zip.part", "backup.tar.gz", "Release-Notes", "x.html"};
  struct Case {
    const char* pattern;
    const char* finds;  // joined with |, in directory order
  };
  const Case cases[] = {
      {"NEW?.ZIP", "NEW.ZIP|NEW1.ZIP"},
      {"NEWS????.TXT", "NEWS.TXT|NEWS1.TXT|NEWS1234.TXT"},
      {"NODEDIFF.A??", "NODEDIFF.A|NODEDIFF.A1|NODEDIFF.A12"},
      {"N*W.ZIP", "NEW.ZIP|NEW1.ZIP|NEW12.ZIP|NABC.ZIP"},
      {"*.", "README|Release-Notes"},
      {"*", "README|Release-Notes"},
      {"README.", "README"},
      {"README", "README"},
      {"README.*", "README|readme.txt"},
      {"????.TXT", "NEWS.TXT"},
      {"*.ZIP", "NEW.ZIP|NEW1.ZIP|NEW12.ZIP|NABC.ZIP"},
      {"new1.zip", "NEW1.ZIP"},
      {"NEWS1.TXT", "NEWS1.TXT"},
      {"*.*",
       "NEW.ZIP|NEW1.ZIP|NEW12.ZIP|NABC.ZIP|NEWS.TXT|NEWS1.TXT|NEWS1234.TXT|NODEDIFF.A|"
       "NODEDIFF.A1|NODEDIFF.A12|README|readme.txt|NEWSLETTER.TXT|nodelist.zip.part|"
       "backup.tar.gz|Release-Notes|x.html"},
      {"NEWS*.TXT", "NEWS.TXT|NEWS1.TXT|NEWS1234.TXT|NEWSLETTER.TXT"},
      {"NEWS????.TXT", "NEWS.TXT|NEWS1.TXT|NEWS1234.TXT"},  // NEWSLETTER has ten
      {"NEWSLETTER.TXT", "NEWSLETTER.TXT"},
      {"NEWSLETTE?.TXT", "NEWSLETTER.TXT"},
      {"NEWSLETT.TXT", ""},             // no cut to eight: the whole name must match
      {"*.PART", "nodelist.zip.part"},  // the extension follows the last dot
      {"NODELIST.ZIP", ""},
      {"NODELIST.ZIP.*", "nodelist.zip.part"},
      {"*.GZ", "backup.tar.gz"},
      {"*.HTM", ""},
      {"*.HTM?", "x.html"},
      {"?.*", "x.html"},
      {"RELEASE-NOTES", "Release-Notes"},
      {"R*", "README|Release-Notes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> found;
    for (const std::string& name : directory) {
      if (WildcardMatches(c.pattern, name)) found.push_back(name);
    }
    EXPECT_EQ(Joined(found), c.finds);
  }
}

// The pattern is searched as a whole, so a wildcard after a directory counts as well.
TEST(DosNamesTest, HasWildcard) {
  const struct {
    const char* pattern;
    bool wild;
  } cases[] = {{"*.ZIP", true}, {"FILE?.ARJ", true}, {"README.TXT", false},
               {"", false},     {"C:\\FILES\\*", true}, {"A.B.C", false}};
  for (const auto& c : cases) EXPECT_EQ(HasWildcard(c.pattern), c.wild) << c.pattern;
}

// With no bytes to look for the answer is false, even for a text that is not empty. One byte of
// the set is enough: a lone CR or a lone LF is found by "\r\n".
TEST(DosNamesTest, ContainsAnyOf) {
  const struct {
    const char* text;
    const char* bytes;
    bool found;
  } cases[] = {{"plain line", "\r\n", false}, {"ends in CR\r", "\r\n", true},
               {"a\nb", "\r\n", true},       {"", "\r\n", false},
               {"C:\\FILE.ZIP", "\\/:", true},  {"FILE.ZIP", "", false}};
  for (const auto& c : cases) EXPECT_EQ(ContainsAnyOf(c.text, c.bytes), c.found) << c.text;
}

TEST(DosNamesTest, IsDosSafeName) {
  struct Case {
    // A std::string and not a const char*, because one case holds a zero byte and a C string would
    // end before it.
    std::string name;
    bool safe;
  };
  // Only the exact names "." and ".." are refused among names made of dots, so "..." passes. The
  // length 5 in the last case keeps the zero byte and the x behind it; cut at the zero, the name
  // would be "nul" and would pass.
  const Case cases[] = {
      {"FILE.TXT", true},
      {"name with blank", true},
      {".hidden", true},
      {"...", true},
      {"\xc3\xa9t\xc3\xa9", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a\\b", false},
      {"a/b", false},
      {"a:b", false},
      {"evil\nline", false},
      {"cr\r", false},
      {"tab\t", false},
      {"del\x7f", false},
      {std::string("nul\0x", 5), false},
  };
  for (const Case& c : cases) {
    // Prints control bytes as escapes, so a failing case stays readable in the test output.
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(IsDosSafeName(c.name), c.safe);
  }
}

TEST(DosNamesTest, PackDosTimeLayout) {
  struct Case {
    DosDateTime time;
    uint32_t packed;
  };
  // The first value shows that month and day count from 1 and the year from 1980: 0 << 9 | 1 << 5
  // | 1 = 0x0021 in the high word. The last is the highest stamp the clamp lets through, with year
  // 127 and 58 / 2 = 29 in the seconds field.
  const Case cases[] = {
      {{1980, 1, 1, 0, 0, 0}, 0x00210000},
      {{2023, 6, 15, 13, 45, 30}, 0x56CF6DAF},
      {{1989, 12, 4, 12, 0, 0}, 0x13846000},
      {{2107, 12, 31, 23, 59, 58}, 0xFF9FBF7D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    EXPECT_EQ(PackDosTime(c.time), c.packed);
  }
}

TEST(DosNamesTest, PackUnpackRoundTripAndClamping) {
  struct Case {
    DosDateTime in;
    DosDateTime out;  // what unpacking the packed value gives
  };
  // Odd seconds round down: 7 / 2 = 3 is stored and 3 * 2 = 6 comes back. One second before 1980
  // gives the first stamp of the range, and the first second of 2108 gives the last one.
  const Case cases[] = {
      {{1980, 1, 1, 0, 0, 0}, {1980, 1, 1, 0, 0, 0}},
      {{1999, 12, 31, 23, 59, 58}, {1999, 12, 31, 23, 59, 58}},
      {{2000, 2, 29, 12, 30, 44}, {2000, 2, 29, 12, 30, 44}},
      {{2024, 7, 1, 8, 5, 7}, {2024, 7, 1, 8, 5, 6}},  // two-second steps
      {{1979, 12, 31, 23, 59, 59}, {1980, 1, 1, 0, 0, 0}},
      {{1900, 6, 6, 6, 6, 6}, {1980, 1, 1, 0, 0, 0}},
      {{2108, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58}},
      {{2107, 12, 31, 23, 59, 59}, {2107, 12, 31, 23, 59, 58}},
  };
  for (const Case& c : cases) {
    const DosDateTime& i = c.in;
    SCOPED_TRACE(testing::Message() << i.year << "-" << i.month << "-" << i.day << " " << i.hour
                                    << ":" << i.minute << ":" << i.second);
    // Goes through both functions, so an error made alike in both would not show here; the fixed
    // values of the layout test cover that.
    DosDateTime got = UnpackDosTime(PackDosTime(c.in));
    EXPECT_EQ(got.year, c.out.year);
    EXPECT_EQ(got.month, c.out.month);
    EXPECT_EQ(got.day, c.out.day);
    EXPECT_EQ(got.hour, c.out.hour);
    EXPECT_EQ(got.minute, c.out.minute);
    EXPECT_EQ(got.second, c.out.second);
  }
}

}  // namespace
}  // namespace quorvane
