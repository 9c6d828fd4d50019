// Test helper for the log library: the settings of a run on 5 April 1989
// that cuts the logs by day into C:\LIB, the mailer's log too when one is
// named. Tests only.
#ifndef QUORVANE_LOGLIB_TESTING_DAILY_LIBRARY_H_
#define QUORVANE_LOGLIB_TESTING_DAILY_LIBRARY_H_

#include <string>

#include "run/run_context.h"

namespace quorvane::testing_loglib {

inline void SetDailyLibrary(RunContext& run, const std::string& binkley_log = "") {
  run.run_date = {1989, 4, 5, 3};
  run.settings.LogLibPeriod = 'D';
  if (!binkley_log.empty()) {
    run.settings.LogLibMailer = "BINKLEY";
    run.settings.LogLibLogFile = binkley_log;
  }
  run.settings.LOGLIBDIR = "C:\\LIB";
}

}  // namespace quorvane::testing_loglib

#endif  // QUORVANE_LOGLIB_TESTING_DAILY_LIBRARY_H_
