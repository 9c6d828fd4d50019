/*
 * Tests how a node's flag is created, waited for, taken over when stale and erased, on an
 * in-memory drive whose clock starts at noon. Sleeping moves that clock on, so a wait ages the
 * other program's stamp and also shows in the platform's log, where the sleeps are counted. Where
 * the removal matters, the flag object lives in an inner scope, and the checks after it see what
 * the destructor did.
 */
#include "netmail/busy_flag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/dos_names.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

constexpr char kFlag[] = "C:\\OUT\\00020009.bsy";

// The other program lets go of its flag at its nth look-again.
class ReleasingPlatform : public FaultPlatform {
 public:
  ReleasingPlatform(MemoryPlatform& inner, int release_at)
      : FaultPlatform(inner), inner_(inner), release_at_(release_at) {}
  void Sleep(uint32_t milliseconds) override {
    FaultPlatform::Sleep(milliseconds);
    // Equality makes the erase happen once, and it goes straight to the inner drive, past the
    // wrapper.
    if (++sleeps_ == release_at_) inner_.Erase(kFlag);
  }
  int sleeps() const { return sleeps_; }

 private:
  MemoryPlatform& inner_;
  int release_at_;
  int sleeps_ = 0;
};

class BusyFlagTest : public ::testing::Test {
 protected:
  BusyFlagTest() {
    memory.PutDir("C:\\OUT");
    memory.SetClock({1989, 12, 4, 1, 12, 0, 0, 0});
  }
  // A stamp on the clock's own day. DOS keeps seconds in steps of two, so the cases use even ones.
  static uint32_t At(int hour, int minute, int second) {
    return PackDosTime(DosDateTime{1989, 12, 4, hour, minute, second});
  }
  int Sleeps() const {
    return static_cast<int>(std::count_if(memory.log().begin(), memory.log().end(),
                                          [](const std::string& l) { return l == "sleep 500"; }));
  }
  MemoryPlatform memory;
};

TEST_F(BusyFlagTest, FreeFlagIsTakenInLowerCaseAndRemovedAfter) {
  Dos dos(memory);
  RunContext run(dos);
  run.settings.OUTBOUND = "C:\\OUT";
  // 500 is 1f4 in hexadecimal; its letter shows the lower case, which the digits of 2/9 cannot.
  EXPECT_EQ(BusyFlagName(run, 2, 500), "C:\\OUT\\000201f4.bsy");
  {
    NodeBusyFlag flag(run, 2, 9);
    EXPECT_TRUE(flag.taken());
    EXPECT_TRUE(memory.Exists(kFlag));
    EXPECT_EQ(memory.Files(), std::vector<std::string>{"C:\\OUT\\00020009.BSY"});
  }
  EXPECT_FALSE(memory.Exists(kFlag));
  EXPECT_EQ(Sleeps(), 0);
}

TEST_F(BusyFlagTest, FlagHeldByAnotherProgram) {
  struct Case {
    const char* what;
    const char* name;  // the other program's flag
    uint32_t stamp;
    bool taken;
    int sleeps;       // half seconds waited
    bool flag_after;  // a flag is there after ours is gone
  };
  // A flag is stale only when older than 3600 s. Stamped 11:00:30, it is exactly 3600 s old at the
  // 61st look, at 12:00:30, and stays. Stamped 11:00:00, it is 3600 s old at noon and still so
  // after one sleep, as the half second is dropped; the second sleep makes it 3601 s and it is
  // taken. Stamped 10:59:58, it is 3602 s old at the first look.
  const Case cases[] = {
      {"held throughout: 30 s, then left", "C:\\OUT\\00020009.bsy", At(11, 59, 0), false, 60, true},
      {"held in upper case", "C:\\OUT\\00020009.BSY", At(11, 30, 0), false, 60, true},
      {"an hour old at the last look: still held", "C:\\OUT\\00020009.bsy", At(11, 0, 30), false,
       60, true},
      {"turns stale during the wait", "C:\\OUT\\00020009.bsy", At(11, 0, 0), true, 2, false},
      {"older than an hour: stale, taken", "C:\\OUT\\00020009.bsy", At(10, 59, 58), true, 0, false},
      {"from yesterday: stale", "C:\\OUT\\00020009.bsy", PackDosTime({1989, 12, 3, 12, 0, 0}), true,
       0, false},
  };
  // Each case needs its own drive: one case's sleeps would move the clock and lengthen the log for
  // the next.
  for (const Case& c : cases) {
    MemoryPlatform fresh;
    fresh.PutDir("C:\\OUT");
    fresh.SetClock({1989, 12, 4, 1, 12, 0, 0, 0});
    fresh.PutFile(c.name, "", c.stamp);
    Dos dos(fresh);
    RunContext run(dos);
    run.settings.OUTBOUND = "C:\\OUT";
    {
      NodeBusyFlag flag(run, 2, 9);
      EXPECT_EQ(flag.taken(), c.taken) << c.what;
    }
    const int sleeps = static_cast<int>(
        std::count(fresh.log().begin(), fresh.log().end(), std::string("sleep 500")));
    EXPECT_EQ(sleeps, c.sleeps) << c.what;
    EXPECT_EQ(fresh.Exists(c.name), c.flag_after) << c.what;
    // The other program's flag is never removed while it is fresh.
    if (!c.taken) {
      EXPECT_EQ(fresh.Files().size(), 1u) << c.what;
      EXPECT_EQ(fresh.ReadClock().second, 30) << c.what;  // waited 30 s on the clock
    }
  }
}

TEST_F(BusyFlagTest, FlagReleasedDuringTheWaitIsTaken) {
  memory.PutFile(kFlag, "", At(11, 59, 50));
  // The fifth sleep erases the flag and the sixth look creates ours. At 10 s old when the wait
  // begins, the flag cannot turn stale meanwhile.
  ReleasingPlatform platform(memory, 5);
  Dos dos(platform);
  RunContext run(dos);
  run.settings.OUTBOUND = "C:\\OUT";
  {
    NodeBusyFlag flag(run, 2, 9);
    EXPECT_TRUE(flag.taken());
    EXPECT_EQ(platform.sleeps(), 5);
    EXPECT_TRUE(memory.Exists(kFlag));  // ours now
  }
  EXPECT_FALSE(memory.Exists(kFlag));
}

TEST_F(BusyFlagTest, FlagIsRemovedWhenTheRunStopsWhileHoldingIt) {
  Dos dos(memory);
  RunContext run(dos);
  run.settings.OUTBOUND = "C:\\OUT";
  try {
    NodeBusyFlag flag(run, 2, 9);
    ASSERT_TRUE(flag.taken());
    // Throws FatalStop; unwinding destroys the flag object before the handler is entered.
    FatalError(run, "STOP");
  } catch (const FatalStop&) {
  }
  EXPECT_FALSE(memory.Exists(kFlag));
}

// A flag that cannot be made where none stands is refused, not busy: no
// wait, and the line names the flag's file and the code.
TEST_F(BusyFlagTest, AnOutboundThatCannotTakeTheFlagIsNamedAndNotWaitedFor) {
  struct Case {
    const char* what;
    const char* outbound;
    int16_t code;
  } cases[] = {
      {"no outbound directory", "C:\\NONE", kPathNotFound},
      {"a read-only outbound directory", "C:\\OUT", kAccessDenied},
  };
  for (const Case& c : cases) {
    MemoryPlatform fresh;
    fresh.PutDir("C:\\OUT");
    // The missing directory is refused at the first look. In the read-only one, access is denied
    // and no flag is found, so creation is tried once more at once before the refusal stands;
    // neither path sleeps.
    fresh.MakeDirReadOnly("C:\\OUT");
    Dos dos(fresh);
    RunContext run(dos);
    run.settings.OUTBOUND = c.outbound;
    NodeBusyFlag flag(run, 2, 9);
    EXPECT_FALSE(flag.taken()) << c.what;
    EXPECT_EQ(flag.refused(), c.code) << c.what;
    EXPECT_EQ(std::count(fresh.log().begin(), fresh.log().end(), std::string("sleep 500")), 0)
        << c.what;
    EXPECT_EQ(NotTakenLine(flag, "2/9", "outbound files"),
              std::string("COULD NOT WRITE ") + c.outbound + "\\00020009.bsy (ERROR " +
                  std::to_string(c.code) + "): THE OUTBOUND FILES OF 2/9 ARE LEFT FOR THE NEXT RUN")
        << c.what;
  }
  // Held by another program, the node is busy.
  memory.PutFile(kFlag, "", At(11, 59, 0));
  Dos dos(memory);
  RunContext run(dos);
  run.settings.OUTBOUND = "C:\\OUT";
  NodeBusyFlag held(run, 2, 9);
  // The whole wait ran out here, but a flag did stand there, so no code is kept and the busy
  // wording is chosen.
  EXPECT_EQ(held.refused(), kNoError);
  EXPECT_EQ(NotTakenLine(held, "2/9", "request"),
            "Node 2/9 is busy: its request is left for the next run");
}

}  // namespace
}  // namespace quorvane
