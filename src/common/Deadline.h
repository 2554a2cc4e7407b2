#pragma once

#include <chrono>
#include <optional>

namespace kelvane {

// The end of a wait that may be cut into several polls: each poll may wait
// what is left of it.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  // milliseconds from now; a negative count: a wait without end.
  static Deadline After(int milliseconds);

  // What is left, in whole milliseconds rounded up, so that a poll of that
  // long ends at or after the deadline; 0 once it has passed, -1 without end.
  int MillisecondsLeft() const;
  // The deadline has passed; never for a wait without end.
  bool Passed() const;

 private:
  std::optional<Clock::time_point> end;
};

}  // namespace kelvane
