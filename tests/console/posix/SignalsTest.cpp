#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "console/posix/Signals.h"

namespace kelvane {
namespace {

// A pseudo-terminal pair: input written to the master arrives at the slave.
struct PtyPair {
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
      slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    }
    // Raw, as the program has its terminal: input counts as arrived at once,
    // not when a line is complete.
    termios settings{};
    if (slave >= 0 && tcgetattr(slave, &settings) == 0) {
      cfmakeraw(&settings);
      tcsetattr(slave, TCSANOW, &settings);
    }
  }
  ~PtyPair() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  int master = -1;
  int slave = -1;
};

bool AttentionWithin(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (TakePollAttention()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(TerminalInputSignal, InputAtTheTerminalMakesThePollLookUntilSwitchedOff) {
  InstallSignalHandlers();
  PtyPair pty;
  ASSERT_GE(pty.slave, 0);
  TakePollAttention();
  TerminalInputSignal(pty.slave, true);
  EXPECT_NE(fcntl(pty.slave, F_GETFL) & O_ASYNC, 0);
  EXPECT_EQ(fcntl(pty.slave, F_GETOWN), getpid());
  ASSERT_EQ(write(pty.master, "x", 1), 1);
  EXPECT_TRUE(AttentionWithin(std::chrono::seconds(5)));
  EXPECT_FALSE(TakePollAttention()) << "taking the note clears it";

  TerminalInputSignal(pty.slave, false);
  EXPECT_EQ(fcntl(pty.slave, F_GETFL) & O_ASYNC, 0);
}

}  // namespace
}  // namespace kelvane
