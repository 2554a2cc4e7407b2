#pragma once

#include <string_view>

namespace kelvane {

// Writes all of bytes to fd, carrying on after interrupted and partial writes
// and waiting while a non-blocking descriptor takes nothing, each wait at most
// waitMs (negative: without limit). Returns 0, or the errno of the failure
// (ETIMEDOUT when a wait ran out). With a termination pending, a write or a
// wait that a signal interrupts before it took a byte gives up with EINTR and
// the rest is not written: the kicks of Signals.h interrupt a write that
// blocks, so a reader that takes nothing for their interval is given up,
// while a slow one that still takes bytes gets them all. Only
// async-signal-safe calls are made, so the crash handler can use it too.
int WriteFully(int fd, std::string_view bytes, int waitMs = -1);

}  // namespace kelvane
