#pragma once

#include <sys/types.h>

#include <string>

namespace kelvane::testing {

// A run under strace, which can hold one system call of it for a while
// (-e inject=CALL:delay_exit=...): a test then signals the program while the
// call is held, at the same point whatever the machine's speed.

// strace on PATH; empty when it is not installed.
std::string StraceProgram();

// The process that strace started, once it has been forked; 0 before.
pid_t TracedChild(pid_t strace);

}  // namespace kelvane::testing
