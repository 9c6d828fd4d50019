// Pure helpers for DOS names: path parsing, wildcard matching and the packed
// date and time of directory entries. Shared by every platform.
#ifndef QUORVANE_PLATFORM_DOS_NAMES_H_
#define QUORVANE_PLATFORM_DOS_NAMES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct DosPath {
  char drive = 0;                       // upper-case letter, or 0 when the path names none
  bool rooted = false;                  // starts with a separator (after the drive)
  std::vector<std::string> components;  // without empty ones; "." and ".." kept
};

// Either separator; "C:" takes a drive letter only in front.
DosPath ParseDosPath(std::string_view path);

std::string UpperAscii(std::string_view text);

// DOS wildcard match without regard to case. The name part (before the last
// dot) and the extension part (after it) match separately, each as long as it
// is: ? is any one character or nothing at the end of its part, * makes the
// rest of its part ?, so NEW?.ZIP finds NEW.ZIP and NEW1.ZIP, N*W.ZIP finds
// NABC.ZIP, "*." and "*" find only names without an extension and "*.*"
// finds every name.
bool WildcardMatches(std::string_view pattern, std::string_view name);
bool HasWildcard(std::string_view pattern);
// Whether text holds any of the few bytes given: one scan per byte, where
// find_first_of with a set calls memchr once for every byte of the text.
bool ContainsAnyOf(std::string_view text, std::string_view bytes);

// A host name that DOS could not hold: it is empty, ".", "..", or holds a
// separator, a colon or a control character.
bool IsDosSafeName(std::string_view name);

struct DosDateTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Date in the high word ((year-1980)<<9 | month<<5 | day), time in the low
// word (hour<<11 | minute<<5 | second/2). Years outside 1980-2107 are clamped.
uint32_t PackDosTime(const DosDateTime& t);
DosDateTime UnpackDosTime(uint32_t packed);

// Seconds since 1 January 1970 of a calendar date and time (no time zone:
// the fields are taken as they stand), and back. For stepping clock readings
// and stamps across days, months and years.
int64_t CalendarSeconds(const DosDateTime& t);
DosDateTime FromCalendarSeconds(int64_t seconds);

}  // namespace quorvane

#endif  // QUORVANE_PLATFORM_DOS_NAMES_H_
