// The date patterns of GETFILE and SENDFILE lines: a day name (every week),
// a day (every month), day/month (every year) or day/month-year (one date).
#ifndef QUORVANE_CONFIG_DATE_MATCHES_H_
#define QUORVANE_CONFIG_DATE_MATCHES_H_

#include <string_view>

namespace quorvane {

struct RunContext;

// Whether the pattern names the run date. A pattern that is not of these
// forms ends the run with the DATE FORMAT ERROR message naming keyword.
bool DateMatches(RunContext& run, std::string_view pattern, std::string_view keyword);

}  // namespace quorvane

#endif  // QUORVANE_CONFIG_DATE_MATCHES_H_
