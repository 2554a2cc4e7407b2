#pragma once

namespace kelvane {

// Thrown where the program learns that it must end at once: SIGTERM, SIGHUP or
// another signal whose default ends the process arrived, or the terminal read
// end of file or failed (taken as SIGHUP). The process layer runs the
// close-down and the program exits with 128 + signalNumber.
struct TerminationRequested {
  int signalNumber;
};

}  // namespace kelvane
