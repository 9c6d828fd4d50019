#include "netmail/stamps.h"

#include "platform/dos.h"
#include "util/dates.h"
#include "util/text.h"

namespace quorvane {

namespace {

// Decimal text, blank-padded on the left to two columns (longer stays whole).
std::string RightAligned2(int n) {
  std::string text = std::to_string(n);
  if (text.size() < 2) text.insert(0, 2 - text.size(), ' ');
  return text;
}

std::string YearText(int16_t year) {
  // From 2000 on the two-digit form of the years before is kept, so the text
  // stays 18 characters and the minute and second stay where readers look.
  if (year >= 2000) {
    const int yy = year % 100;
    return std::string(1, static_cast<char>('0' + yy / 10)) + static_cast<char>('0' + yy % 10);
  }
  return RightAligned2(year - 1900);
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

DateTimeStamp ReadClock(Dos& dos) {
  const ClockReading now = dos.ReadClock();
  DateTimeStamp stamp;
  stamp.Year = static_cast<int16_t>(now.year);
  stamp.Month = static_cast<int16_t>(now.month);
  stamp.Day = static_cast<int16_t>(now.day);
  stamp.Hour = static_cast<int16_t>(now.hour);
  stamp.Minute = static_cast<int16_t>(now.minute);
  stamp.Second = static_cast<int16_t>(now.second);
  return stamp;
}

std::string FidoDateText(const DateTimeStamp& stamp) {
  std::string text = RightAligned2(stamp.Day);
  text += ' ';
  // A month outside 1-12 cannot come from the clock; the width stays anyway.
  text += MonthAbbreviation(stamp.Month);
  text += ' ';
  text += YearText(stamp.Year);
  text += ' ';
  text += RightAligned2(stamp.Hour);
  text += ':';
  text += RightAligned2(stamp.Minute);
  text += ':';
  text += RightAligned2(stamp.Second);
  // The first digits of minute and second (columns 14 and 17) become "0".
  for (size_t column : {size_t{14}, size_t{17}}) {
    if (text.size() >= column && text[column - 1] == ' ') text[column - 1] = '0';
  }
  return text;
}

void SetAttribute(uint16_t* word, uint16_t mask, bool on) {
  if (on) {
    *word = static_cast<uint16_t>(*word | mask);
  } else {
    *word = static_cast<uint16_t>(*word & ~mask);
  }
}

std::string ProperName(std::string_view text) {
  std::string name(text.substr(0, kMaxText));
  for (char& c : name) {
    if (IsLower(c)) c = static_cast<char>(c - 32);
  }
  bool word_start = true;
  for (char& c : name) {
    if (word_start) {
      word_start = false;
    } else if (IsUpper(c)) {
      c = static_cast<char>(c + 32);
    } else {
      word_start = true;
    }
  }
  return name;
}

}  // namespace quorvane
