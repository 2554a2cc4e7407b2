#pragma once

#include "console/process/Clock.h"

namespace kelvane::testing {

// A clock that always reads what the test set.
class FixedClock : public Clock {
 public:
  explicit FixedClock(ClockReading fixedReading = {}) : reading(fixedReading) {}
  ClockReading Now() override { return reading; }

  ClockReading reading;
};

}  // namespace kelvane::testing
