#pragma once

#include <string_view>

namespace kelvane {

// Writes all of bytes to fd, carrying on after interrupted and partial writes
// and waiting while a non-blocking descriptor takes nothing, each wait at most
// waitMs (negative: without limit). Returns 0, or the errno of the failure
// (ETIMEDOUT when a wait ran out). With a termination pending, a reader that
// has taken nothing for the kicks' interval (Signals.h) is given up: the
// interrupted write or wait returns EINTR and the rest is not written. A slow
// reader that still takes bytes gets them all. Only async-signal-safe calls
// are made, so the crash handler can use it too.
int WriteFully(int fd, std::string_view bytes, int waitMs = -1);

}  // namespace kelvane
