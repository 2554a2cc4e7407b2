#pragma once

namespace kelvane {

// The asynchronous signals the program acts on. Their handlers only set flags
// and write a byte to a self-pipe; the program's own flow does the work.
//   SIGTERM, SIGHUP: end through the close-down (TerminationRequested).
//   SIGINT: the break key, acted on at the next reply.
//   SIGWINCH: the terminal's size changed.
//   SIGIO: input arrived at the terminal while the keyboard watcher is in
//   (TerminalInputSignal); the poll between steps reads it.
// SIGPIPE is ignored, so a vanished reader shows up as a failed write, and
// SIGXFSZ, so a write beyond the file-size limit fails with EFBIG (disk full)
// instead of killing the program.
void InstallSignalHandlers();

// Readable whenever a signal arrived since the last DrainSignalWakeFd; waits
// poll it beside their own descriptor so a signal ends the wait at once.
int SignalWakeFd();
void DrainSignalWakeFd();

// SIGTERM or SIGHUP when one arrived, else 0. Stays set once set.
int PendingTerminationSignal();
// Throws TerminationRequested when a termination signal is pending.
void ThrowIfTerminationPending();
// Notes a termination that the program found itself (the terminal went away).
void NoteTermination(int signalNumber);

// Reads and clears the break request of SIGINT.
bool TakeBreakRequest();
// Reads and clears the resize note of SIGWINCH.
bool TakeResizeRequest();

// Reads and clears, in one exchange, the note that the poll between steps has
// something to look at: input arrived at the terminal (SIGIO), or a
// termination is pending (set with it, so the poll needs this one test).
bool TakePollAttention();
// Makes the next poll look, as if input had arrived.
void RequestPollAttention();
// Switches the input signal of a terminal descriptor on (SIGIO to this
// process whenever input arrives) or off; async-signal-safe when switching off.
void TerminalInputSignal(int fd, bool on);

}  // namespace kelvane
