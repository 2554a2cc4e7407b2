#pragma once

namespace kelvane {

// Thrown where the program learns that it must end at once: SIGTERM or SIGHUP
// arrived, or the terminal read end of file or failed (taken as SIGHUP). main
// runs the close-down and exits with 128 + signalNumber.
struct TerminationRequested {
  int signalNumber;
};

}  // namespace kelvane
