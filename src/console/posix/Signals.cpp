#include "console/posix/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "console/Termination.h"

namespace kelvane {
namespace {

std::atomic<int> terminationSignal{0};
std::atomic<bool> breakRequested{false};
std::atomic<bool> resizeRequested{false};
std::atomic<bool> pollAttention{false};
std::atomic<bool> stopRequested{false};
std::atomic<bool> continued{false};
int wakePipe[2] = {-1, -1};
std::function<void()> jobControlAction;

void WakeUp() {
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already wakes the reader; losing this byte loses nothing.
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void OnTermination(int signalNumber) {
  int expected = 0;
  terminationSignal.compare_exchange_strong(expected, signalNumber);
  pollAttention.store(true);
  WakeUp();
}

void OnBreak(int) {
  breakRequested.store(true);
  WakeUp();
}

void OnResize(int) {
  resizeRequested.store(true);
  WakeUp();
}

// Both for the poll between steps as well as for a wait for keys.
void OnStop(int) {
  stopRequested.store(true);
  pollAttention.store(true);
  WakeUp();
}

void OnContinue(int) {
  continued.store(true);
  pollAttention.store(true);
  WakeUp();
}

// No wake-up byte: a wait for input watches the terminal itself, and every
// other wait is one the watcher is out for or one that the poll follows.
void OnInput(int) { pollAttention.store(true); }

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

int PendingTerminationSignal() { return terminationSignal.load(); }

void ThrowIfTerminationPending() {
  if (const int signalNumber = terminationSignal.load(); signalNumber != 0) {
    throw TerminationRequested{signalNumber};
  }
}

void NoteTermination(int signalNumber) {
  int expected = 0;
  terminationSignal.compare_exchange_strong(expected, signalNumber);
  pollAttention.store(true);
}

bool TakeBreakRequest() { return breakRequested.exchange(false); }

bool TakeResizeRequest() { return resizeRequested.exchange(false); }

bool TakePollAttention() { return pollAttention.exchange(false); }

void RequestPollAttention() { pollAttention.store(true); }

bool TakeStopRequest() { return stopRequested.exchange(false); }

bool TakeContinueNote() { return continued.exchange(false); }

void StopForJobControl() {
  Handle(SIGTSTP, SIG_DFL);
  sigset_t stopSignal;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stopSignal, nullptr);
  raise(SIGTSTP);
  Handle(SIGTSTP, OnStop);
}

void SetJobControlAction(std::function<void()> action) { jobControlAction = std::move(action); }

void ActOnJobControl() {
  if (!stopRequested.load() && !continued.load()) return;
  if (jobControlAction) {
    jobControlAction();
    return;
  }
  if (TakeStopRequest()) StopForJobControl();
  TakeContinueNote();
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
