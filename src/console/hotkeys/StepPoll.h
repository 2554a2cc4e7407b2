#pragma once

#include <cstdint>

namespace kelvane {

// Where in the control program a step runs: the pair of numbers that the error
// report shows as the error location, four hex digits each.
struct ErrorLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  bool operator==(const ErrorLocation&) const = default;
};

// Runs before every step of the control program: records the step as the
// error location, ends the program at once when a termination signal is
// pending, and acts on the hot-key requests that the keyboard watcher noted.
void PollBetweenSteps(ErrorLocation step);

// The step recorded by the last poll.
ErrorLocation CurrentLocation();

}  // namespace kelvane
