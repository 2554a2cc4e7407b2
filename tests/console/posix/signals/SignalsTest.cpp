#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "console/posix/signals/Signals.h"
#include "support/InChildProcess.h"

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

// The race that no loop can close alone: the termination comes after the
// loop's last look and before the call that blocks. The kicks end that call.
TEST(TerminationKicks, ACallThatBlocksAfterATerminationIsInterrupted) {
  EXPECT_EQ(testing::ExitStatusInChild(
                [] {
                  InstallSignalHandlers();
                  raise(SIGTERM);
                  int ends[2];
                  if (pipe(ends) != 0) return 2;
                  char byte = 0;
                  const ssize_t got = read(ends[0], &byte, 1);
                  return got < 0 && errno == EINTR && PendingTerminationSignal() == SIGTERM ? 0 : 1;
                },
                std::chrono::seconds(2)),
            0);
}

// Each of them ends the program as SIGTERM does, and is noted as itself.
TEST(TerminationSignals, EverySignalWhoseDefaultEndsTheProcessIsNotedAsATermination) {
  for (const int signalNumber : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
                                 SIGPROF, SIGSYS, SIGTRAP, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(signalNumber));
    EXPECT_EQ(testing::ExitStatusInChild(
                  [signalNumber] {
                    InstallSignalHandlers();
                    raise(signalNumber);
                    return PendingTerminationSignal() == signalNumber ? 0 : 1;
                  },
                  std::chrono::seconds(2)),
              0);
  }
}

TEST(TerminationSignals, OneIgnoredWhenTheProgramStartedStaysIgnored) {
  EXPECT_EQ(testing::ExitStatusInChild(
                [] {
                  signal(SIGUSR1, SIG_IGN);
                  InstallSignalHandlers();
                  raise(SIGUSR1);
                  return PendingTerminationSignal() == 0 ? 0 : 1;
                },
                std::chrono::seconds(2)),
            0);
}

}  // namespace
}  // namespace kelvane
