#pragma once

#include "console/posix/terminal/PosixTerminal.h"
#include "console/posix/terminal/RedirectedKeyboard.h"

namespace kelvane {

// The low-level fault handler. A fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT) gives the terminal back first (its prepared restore bytes and its
// own settings) and redirected standard input what was read ahead of the keys
// taken, then writes the low-level fault report to standard output with
// write(2): CR LF "run-time error " and the fault's text,
//   SIGFPE   R6003 - integer divide by 0
//   SIGSEGV  R6012 - illegal near pointer use (an invalid memory reference,
//            running off the stack included: the handler has a stack of its own)
//   SIGBUS   R6013 - illegal far pointer use (a mapping that cannot be reached)
//   SIGILL, SIGABRT  R6015 - unexpected interrupt (a failed assertion aborts)
// and ends the process with status 255, also when the terminal or standard
// output has stopped taking bytes (what they do not take is given up, as for a
// termination). Only async-signal-safe calls run in
// the handler; everything it writes is prepared when it is installed.
// terminal may be nullptr (no terminal), standardInput too (standard input is
// the terminal); both must outlive RemoveCrashHandler.
void InstallCrashHandler(const PosixTerminal* terminal, const RedirectedKeyboard* standardInput);
// Puts back the handlers that were in force before InstallCrashHandler.
void RemoveCrashHandler();

}  // namespace kelvane
