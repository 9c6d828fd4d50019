// The drive and settings the robot tests share: C:\IN, C:\FWD, C:\OUT and
// C:\MAIL, this system 2/9 run by Sam Sysop, and a clock of 4 December 1989,
// 12:00:00. Every call goes through a FaultPlatform that fails nothing until
// a test plans it.
#ifndef QUORVANE_ROBOT_TESTING_ROBOT_FIXTURE_H_
#define QUORVANE_ROBOT_TESTING_ROBOT_FIXTURE_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/dos_names.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane::testing_robot {

class RobotTest : public ::testing::Test {
 protected:
  RobotTest() {
    memory.PutDir("C:\\IN");
    memory.PutDir("C:\\FWD");
    memory.PutDir("C:\\OUT");
    memory.PutDir("C:\\MAIL");
    Settings& s = run.settings;
    s.INBOUND = "C:\\IN";
    s.FORWARDDIR = "C:\\FWD";
    s.OUTBOUND = "C:\\OUT";
    s.MATRIX = "C:\\MAIL";
    run.VersionText = "1.0";
    run.run_date = {1989, 12, 4, 1};
    run.bbs_config.OwnNet = 2;
    run.bbs_config.OwnNode = 9;
    run.bbs_config.SysopName = "Sam Sysop";
  }

  static uint32_t At(int year, int month, int day, int hour, int minute, int second) {
    return PackDosTime(DosDateTime{year, month, day, hour, minute, second});
  }
  // The clock's time, 4 December 1989 12:00:00, as moved files are stamped.
  static uint32_t Now() { return At(1989, 12, 4, 12, 0, 0); }

  void Forward(const std::string& mask, std::initializer_list<const char*> nodes) {
    ForwardEntry entry;
    entry.FileSpec = mask;
    size_t i = 0;
    for (const char* node : nodes) entry.Nodes[i++] = node;
    run.settings.ForwardList.push_back(entry);
  }

  // Opens REPORT.TXT as the run's report; Report() closes it and gives its text.
  void OpenReport() { dos.CreateText(run.report, "C:\\REPORT.TXT"); }
  std::string Report() {
    if (run.report.is_open()) dos.Close(run.report);
    return memory.Contents("C:\\REPORT.TXT");
  }

  MemoryPlatform memory;
  FaultPlatform faults{memory};
  Dos dos{faults};
  RunContext run{dos};
};

}  // namespace quorvane::testing_robot

#endif  // QUORVANE_ROBOT_TESTING_ROBOT_FIXTURE_H_
