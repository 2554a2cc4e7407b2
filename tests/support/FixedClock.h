#pragma once

#include <chrono>
#include <functional>

#include "console/process/Clock.h"

namespace kelvane::testing {

// A clock that always reads what the test set, and passes every wait at once,
// counting the passes and the time it was asked to let pass and running onWait first.
class FixedClock : public Clock {
 public:
  explicit FixedClock(ClockReading fixedReading = {}) : reading(fixedReading) {}
  ClockReading Now() override { return reading; }
  void WaitPass(std::chrono::microseconds passLength, int) override {
    if (onWait) onWait();
    ++waits;
    waited += passLength;
  }

  ClockReading reading;
  std::function<void()> onWait;
  int waits = 0;
  std::chrono::microseconds waited{0};
};

}  // namespace kelvane::testing
