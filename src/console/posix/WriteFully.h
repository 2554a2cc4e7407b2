#pragma once

#include <string_view>

namespace kelvane {

// Writes all of bytes to fd, carrying on after interrupted and partial writes
// and waiting while a non-blocking descriptor takes nothing, each wait at most
// waitMs (negative: without limit). Returns 0, or the errno of the failure
// (ETIMEDOUT when a wait ran out). With a termination pending, a write or wait
// that a signal interrupts before a byte went out gives up: EINTR, and the
// rest is not written (the kicks of Signals.h see that a write that blocks is
// interrupted); one that is interrupted after some bytes carries on, so a
// slow terminal that still takes bytes is not cut short. Only
// async-signal-safe calls are made, so the crash handler can use it too.
int WriteFully(int fd, std::string_view bytes, int waitMs = -1);

}  // namespace kelvane
