#pragma once

#include <functional>

#include "console/ConsoleServices.h"

namespace kelvane {

// The process around the control program. Sets the process up on the real
// terminal (StartProcessLayer), runs the control program, and owns every end:
// the normal end when it returns (exit status as it returns it), the error stop
// for a KelvaneError, the break stop, a termination signal (128 + signal).
// closeAllChannels closes every open file channel with its data written; the
// close-down calls it first on every end. Returns the process exit status.
int RunKelvane(const std::function<int(ConsoleServices&)>& controlProgram,
               const std::function<void()>& closeAllChannels);

}  // namespace kelvane
