// The checks on the robot keywords after the last line of the control file.
// The keyword handlers themselves are in RobotKeywords() (keywords.h).
#ifndef QUORVANE_CONFIG_ROBOT_KEYWORDS_H_
#define QUORVANE_CONFIG_ROBOT_KEYWORDS_H_

namespace quorvane {

struct RunContext;

// FORWARD needs both directories, AREAMAINT needs MATRIX, and every FORWARD
// entry needs a node; the first failure ends the run.
void CheckRobotSettings(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_CONFIG_ROBOT_KEYWORDS_H_
