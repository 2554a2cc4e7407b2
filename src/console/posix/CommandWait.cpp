#include "console/posix/CommandWait.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "console/posix/ChildProcess.h"
#include "console/posix/Signals.h"

namespace kelvane {
namespace {

// Under a shell the shell passes a hang-up on to the whole job, the command
// with it; only a program that leads its session has to do it itself. An
// interactive shell that made a process group of its own is hung up directly,
// and passes it on to its jobs in turn.
void PassTheHangUpOn(pid_t command) {
  if (getsid(0) != getpid()) return;
  if (getpgid(command) != getpgrp()) kill(command, SIGHUP);
  kill(-getpgrp(), SIGHUP);
}

// A descriptor that becomes readable when the process ends (Linux 5.3 and
// later), or -1. Called through syscall(), which every C library has.
int ProcessFd(pid_t process) { return static_cast<int>(syscall(SYS_pidfd_open, process, 0)); }

}  // namespace

int WaitForCommand(pid_t command) {
  // The command's descriptor becomes readable when it ends, the signal
  // pipe when a signal arrives: one wait for both, so no signal is missed
  // between a test and the wait.
  const int commandFd = ProcessFd(command);
  if (commandFd < 0) return WaitForChild(command).value_or(0);
  bool hangUpPassedOn = false;
  for (;;) {
    if (!hangUpPassedOn && PendingTerminationSignal() == SIGHUP) {
      PassTheHangUpOn(command);
      hangUpPassedOn = true;
    }
    pollfd waits[2] = {{commandFd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    if (poll(waits, 2, -1) < 0 && errno != EINTR) break;
    if (waits[0].revents != 0) break;
    if (waits[1].revents != 0) DrainSignalWakeFd();
  }
  close(commandFd);
  return WaitForChild(command).value_or(0);
}

}  // namespace kelvane
