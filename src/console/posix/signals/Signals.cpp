#include "console/posix/signals/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace kelvane {
namespace {

int wakePipe[2] = {-1, -1};

// The signals whose handling the program has changed; read by a vfork child.
sigset_t handledSignals = [] {
  sigset_t none;
  sigemptyset(&none);
  return none;
}();

// Signals whose default ends the process and that have no other meaning here
// (the crash signals have the crash handler, SIGINT is the break, SIGPIPE and
// SIGXFSZ are ignored). Each ends the program as SIGTERM does.
constexpr int kEndingSignals[] = {
    SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Once a termination is noted the process is kicked every interval by
// SIGALRM from this timer, whose handler has no SA_RESTART: a call that blocks
// (a FIFO's open, a read, a write to a terminal that reads nothing) fails with
// EINTR, and the loop around it looks at the note. The signal that noted the
// termination interrupts such a call at once; the kicks catch the call that
// began just after the loop's last look, so none outlasts a termination by
// more than the interval.
timer_t kickTimer{};
std::atomic<bool> kickTimerReady{false};
// SIGALRM is taken for the kicks also when the program was started with it
// ignored; an alarm from outside is then ignored still.
bool alarmIgnoredAtStart = false;

void WakeUp() {
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already wakes the reader; losing this byte loses nothing.
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void StartKicks() {
  if (!kickTimerReady.load()) return;
  itimerspec every{};
  every.it_interval.tv_nsec = kTerminationKickIntervalNs;
  every.it_value.tv_nsec = kTerminationKickIntervalNs;
  // timer_settime is async-signal-safe.
  timer_settime(kickTimer, 0, &every, nullptr);
}

void OnEndingSignal(int signalNumber, siginfo_t* info, void*) {
  // A kick only interrupts what blocks; it has nothing to note.
  if (info != nullptr && info->si_code == SI_TIMER) return;
  if (signalNumber == SIGALRM && alarmIgnoredAtStart) return;
  const int savedErrno = errno;
  NoteHostTermination(signalNumber);
  errno = savedErrno;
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
  NoteHandledSignal(signalNumber);
  sigaction(signalNumber, &action, nullptr);
}

// Without SA_RESTART, so that the signal ends a call that blocks.
void HandleEnding(int signalNumber) {
  struct sigaction action {};
  action.sa_sigaction = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  NoteHandledSignal(signalNumber);
  sigaction(signalNumber, &action, nullptr);
}

bool IgnoredNow(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The signals that end the program through the close-down. SIGTERM and SIGHUP
// are always taken; any other one that the program was started with ignored
// stays ignored, as whoever started it meant (a shell ignores SIGQUIT for a
// job started with &), except SIGALRM, which the kicks need.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGTERM, SIGHUP};
  for (const int signalNumber : kEndingSignals) {
    if (signalNumber == SIGALRM || !IgnoredNow(signalNumber)) signals.push_back(signalNumber);
  }
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    if (!IgnoredNow(signalNumber)) signals.push_back(signalNumber);
  }
  return signals;
}

// Once: a later install would find the program's own handler in SIGALRM.
void CreateKickTimer() {
  if (kickTimerReady.load()) return;
  alarmIgnoredAtStart = IgnoredNow(SIGALRM);
  sigevent kick{};
  kick.sigev_notify = SIGEV_SIGNAL;
  kick.sigev_signo = SIGALRM;
  if (timer_create(CLOCK_MONOTONIC, &kick, &kickTimer) == 0) kickTimerReady.store(true);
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
  CreateKickTimer();
  for (const int signalNumber : EndingSignals()) HandleEnding(signalNumber);
  Handle(SIGINT, OnBreak);
  Handle(SIGWINCH, OnResize);
  Handle(SIGIO, OnInput);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  SetPlainStop(StopForJobControl);
  Handle(SIGPIPE, SIG_IGN);
  Handle(SIGXFSZ, SIG_IGN);
}

void NoteHostTermination(int signalNumber) {
  NoteTermination(signalNumber);
  WakeUp();
  StartKicks();
}

int SignalWakeFd() { return wakePipe[0]; }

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

const sigset_t& SignalsOfTheProgram() { return handledSignals; }

void NoteHandledSignal(int signalNumber) { sigaddset(&handledSignals, signalNumber); }

ScopedSignalHandler::ScopedSignalHandler(int handled, void (*handler)(int))
    : signalNumber(handled) {
  NoteHandledSignal(signalNumber);
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, &previous);
}

ScopedSignalHandler::~ScopedSignalHandler() { sigaction(signalNumber, &previous, nullptr); }

}  // namespace kelvane
