#pragma once

#include <chrono>

#include "console/process/Clock.h"

namespace kelvane::testing {

// A clock that always reads what the test set, and passes every wait at once,
// counting the time it was asked to let pass.
class FixedClock : public Clock {
 public:
  explicit FixedClock(ClockReading fixedReading = {}) : reading(fixedReading) {}
  ClockReading Now() override { return reading; }
  void Wait(std::chrono::microseconds length) override {
    ++waits;
    waited += length;
  }

  ClockReading reading;
  int waits = 0;
  std::chrono::microseconds waited{0};
};

}  // namespace kelvane::testing
