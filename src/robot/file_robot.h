// The file forwarding robot's run: inbound moving, forwarding, and on the
// first robot run of a day the file requests and timed sends.
#ifndef QUORVANE_ROBOT_FILE_ROBOT_H_
#define QUORVANE_ROBOT_FILE_ROBOT_H_

namespace quorvane {

struct RunContext;

// FORWARD entries whose file mask names a path are refused first (one
// console line each) and take no part in moving or forwarding.
void RunFileRobot(RunContext& run);

}  // namespace quorvane

#endif  // QUORVANE_ROBOT_FILE_ROBOT_H_
