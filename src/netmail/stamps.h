// Clock stamps, the date and time text of netmail messages, attribute bits
// and capitals-first names.
#ifndef QUORVANE_NETMAIL_STAMPS_H_
#define QUORVANE_NETMAIL_STAMPS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

class Dos;

struct DateTimeStamp {
  int16_t Year = 0;  // four digits
  int16_t Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// The system date and time; day of week and hundredths are dropped.
DateTimeStamp ReadClock(Dos& dos);

// "dd Mmm yy hh:mm:ss" with day and hour blank-padded, minute and second
// zero-padded: 18 characters. Years from 2000 on give yy = Year mod 100.
std::string FidoDateText(const DateTimeStamp& stamp);

// Sets the mask's bits in *word when on, clears exactly them otherwise.
void SetAttribute(uint16_t* word, uint16_t mask, bool on);

// Upper-cases the first letter and every letter behind a non-letter (any byte
// outside A-Z and a-z), lower-cases the other letters: o'brien -> O'Brien.
std::string ProperName(std::string_view text);

}  // namespace quorvane

#endif  // QUORVANE_NETMAIL_STAMPS_H_
