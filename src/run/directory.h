// The directory test of the control file and the robots.
#ifndef QUORVANE_RUN_DIRECTORY_H_
#define QUORVANE_RUN_DIRECTORY_H_

#include <cstdint>
#include <string>

namespace quorvane {

struct RunContext;

// Drops one trailing backslash from *name, then enters the directory and
// returns to the current one. 0 when it exists and can be entered, else the
// file error code (taken with TakeIoError). An empty name gives 0.
int16_t DirectoryExists(RunContext& run, std::string* name);

}  // namespace quorvane

#endif  // QUORVANE_RUN_DIRECTORY_H_
