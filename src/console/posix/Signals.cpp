#include "console/posix/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace kelvane {
namespace {

int wakePipe[2] = {-1, -1};

void WakeUp() {
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already wakes the reader; losing this byte loses nothing.
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void OnTermination(int signalNumber) {
  NoteTermination(signalNumber);
  WakeUp();
}

void OnBreak(int) {
  NoteBreakRequest();
  WakeUp();
}

void OnResize(int) {
  NoteResizeRequest();
  WakeUp();
}

// Both for the poll between steps as well as for a wait for keys.
void OnStop(int) {
  NoteStopRequest();
  WakeUp();
}

void OnContinue(int) {
  NoteContinued();
  WakeUp();
}

// No wake-up byte: a wait for input watches the terminal itself, and every
// other wait is one the watcher is out for or one that the poll follows.
void OnInput(int) { RequestPollAttention(); }

void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

void OpenWakePipe() {
  if (wakePipe[0] >= 0) return;
  if (pipe(wakePipe) != 0) return;
  for (int fd : wakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

}  // namespace

void InstallSignalHandlers() {
  OpenWakePipe();
  Handle(SIGTERM, OnTermination);
  Handle(SIGHUP, OnTermination);
  Handle(SIGINT, OnBreak);
  Handle(SIGWINCH, OnResize);
  Handle(SIGIO, OnInput);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  SetPlainStop(StopForJobControl);
  Handle(SIGPIPE, SIG_IGN);
  Handle(SIGXFSZ, SIG_IGN);
}

int SignalWakeFd() {
  OpenWakePipe();
  return wakePipe[0];
}

void DrainSignalWakeFd() {
  char bytes[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

void StopForJobControl() {
  Handle(SIGTSTP, SIG_DFL);
  sigset_t stopSignal;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stopSignal, nullptr);
  raise(SIGTSTP);
  Handle(SIGTSTP, OnStop);
}

void TerminalInputSignal(int fd, bool on) {
  if (fd < 0) return;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  fcntl(fd, F_SETFL, on ? flags | O_ASYNC : flags & ~O_ASYNC);
  // Switching the signal on makes a terminal's foreground process group its
  // receiver; the signal is for this process alone, whose handler is ready.
  if (on) fcntl(fd, F_SETOWN, getpid());
}

ScopedSignalHandler::ScopedSignalHandler(int handled, void (*handler)(int))
    : signalNumber(handled) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, &previous);
}

ScopedSignalHandler::~ScopedSignalHandler() { sigaction(signalNumber, &previous, nullptr); }

}  // namespace kelvane
