#pragma once

#include <functional>

namespace kelvane {

// Notes that the host's signal handlers leave for the program's own flow. A
// handler only sets a note (lock-free atomics, safe in a handler); the portable
// layers read them at their waits and between steps and never see a signal.
//   termination: SIGTERM, SIGHUP or another signal whose default ends the
//   process, or the terminal gone (end through the close-down);
//   break: SIGINT from outside, the break key at the next reply;
//   resize: the terminal's size changed;
//   poll attention: the poll between steps has something to look at;
//   stop and continue: a stop from outside, and the continue after it.

// The signal of the termination when one arrived, else 0. Stays set once set.
int PendingTerminationSignal();
// Throws TerminationRequested when a termination signal is pending.
void ThrowIfTerminationPending();
// Notes a termination; the first one noted stays. Also sets poll attention.
void NoteTermination(int signalNumber);

void NoteBreakRequest();
// Reads and clears the break request.
bool TakeBreakRequest();

void NoteResizeRequest();
// Reads and clears the resize note.
bool TakeResizeRequest();

// Reads and clears the note that the poll between steps has something to look
// at (an exchange, only when the note is set): input arrived at the terminal, or a termination,
// stop or continue is pending (each sets it, so the poll needs this one test).
bool TakePollAttention();
// Makes the next poll look, as if input had arrived.
void RequestPollAttention();

void NoteStopRequest();
void NoteContinued();
// Reads and clears the stop request.
bool TakeStopRequest();
// Reads and clears the note that the program was continued.
bool TakeContinueNote();

// What the program does on a stop request or a continue note: the owner of the
// terminal sets it, and clears it (nullptr) before the terminal goes.
void SetJobControlAction(std::function<void()> action);
// What happens without such an action: the host's plain stop, set once by the
// host when it installs its handlers.
void SetPlainStop(void (*stop)());
// In the program's own flow, where a stop may happen: runs the job-control
// action when a stop request or a continue note is there; without one a stop
// request stops the process as it is.
void ActOnJobControl();

}  // namespace kelvane
