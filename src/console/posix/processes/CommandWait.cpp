#include "console/posix/processes/CommandWait.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "console/posix/signals/Signals.h"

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

}  // namespace

int WaitForCommand(pid_t command) {
  // A signal ends the wait (the handlers of the signals that end the program
  // do not restart it), and so does each of the kicks that follow a
  // termination: a hang-up that came just before the wait began is passed on
  // at the next kick at the latest.
  bool hangUpPassedOn = false;
  for (;;) {
    if (!hangUpPassedOn && PendingTerminationSignal() == SIGHUP) {
      PassTheHangUpOn(command);
      hangUpPassedOn = true;
    }
    int status = 0;
    const pid_t ended = waitpid(command, &status, 0);
    if (ended == command) return status;
    if (ended < 0 && errno != EINTR) return 0;
  }
}

}  // namespace kelvane
