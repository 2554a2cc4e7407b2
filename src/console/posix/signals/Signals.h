#pragma once

#include <signal.h>

#include "common/SignalNotes.h"

namespace kelvane {

// The asynchronous signals the program acts on. Their handlers only set the
// notes of common/SignalNotes.h and write a byte to a self-pipe; the program's
// own flow does the work.
//   SIGTERM, SIGHUP, and every other signal whose default ends the process
//   and that has no meaning of its own here (SIGQUIT outside a command,
//   SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPWR, SIGSYS,
//   SIGTRAP, SIGSTKFLT, the real-time signals): end through the close-down
//   (TerminationRequested), which gives the terminal back, with 128 + the
//   signal. Their handlers do not restart the call they interrupt, and from
//   the first one on the process is kicked every 50 ms, so no call that
//   blocks (a FIFO's open, a read, a write to a terminal that reads nothing)
//   outlasts a termination; every loop around such a call looks at the note
//   when it fails with EINTR. One that was ignored when the program started
//   stays ignored, except SIGTERM and SIGHUP.
//   SIGINT: the break key, acted on at the next reply.
//   SIGWINCH: the terminal's size changed.
//   SIGIO: input arrived at the terminal while the keyboard watcher is in
//   (TerminalInputSignal); the poll between steps reads it.
//   SIGTSTP: a stop from outside (kill -TSTP; Ctrl-Z is a typed key in raw
//   mode), SIGCONT: continued. Acted on in every wait for the terminal's keys
//   and in the poll between steps (ActOnJobControl): the terminal goes back to
//   its own settings, the process stops, and on continuing the terminal is
//   taken again, going on from where the shell left the cursor. SIGTTIN and SIGTTOU keep their
//   defaults: a program continued in the background stops again at once when
//   it takes its terminal back, until it is brought to the foreground.
// SIGPIPE is ignored, so a vanished reader shows up as a failed write, and
// SIGXFSZ, so a write beyond the file-size limit fails with EFBIG (disk full)
// instead of killing the program.
void InstallSignalHandlers();

// How often the kicks come once a termination is noted.
inline constexpr long kTerminationKickIntervalNs = 50'000'000;

// Notes a termination as its signal's handler does: the note, the wake-up
// byte and the kicks. Async-signal-safe.
void NoteHostTermination(int signalNumber);

// Readable whenever a signal arrived since the last DrainSignalWakeFd; waits
// poll it beside their own descriptor so a signal ends the wait at once. -1
// (which poll passes over) when InstallSignalHandlers found no two free
// descriptors for it: it is made there and only there, so that it never takes
// descriptors later that a board file needs. Without it a signal still ends a
// wait that it interrupts, and the kicks of a termination end one it came
// just before.
int SignalWakeFd();
void DrainSignalWakeFd();

// Stops the process as SIGTSTP's default does and returns once it has been
// continued, with the handler in again. In a process group that no shell
// watches (an orphaned one) the system does not stop it and this returns at once.
void StopForJobControl();

// Every signal that the program has given a handler of its own or ignored,
// which a child must put back to its default before it execs (an ignored
// signal stays ignored across an exec); every install here notes its signal.
const sigset_t& SignalsOfTheProgram();
// Notes a signal that the program handles, for an install elsewhere.
void NoteHandledSignal(int signalNumber);

// Gives a signal another handler (SIG_IGN, SIG_DFL or a function) for as long
// as it lives, and puts the one before back when it goes.
class ScopedSignalHandler {
 public:
  ScopedSignalHandler(int signalNumber, void (*handler)(int));
  ~ScopedSignalHandler();
  ScopedSignalHandler(const ScopedSignalHandler&) = delete;
  ScopedSignalHandler& operator=(const ScopedSignalHandler&) = delete;

 private:
  int signalNumber;
  struct sigaction previous {};
};

// Switches the input signal of a terminal descriptor on (SIGIO to this
// process whenever input arrives) or off; async-signal-safe when switching off.
void TerminalInputSignal(int fd, bool on);

}  // namespace kelvane
