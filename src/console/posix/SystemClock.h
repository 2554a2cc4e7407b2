#pragma once

#include "console/process/Clock.h"

namespace kelvane {

// The host's local time of day, with hundredths of a second, and date; its
// waits are sleeps.
class SystemClock : public Clock {
 public:
  ClockReading Now() override;
  void Wait(std::chrono::microseconds length) override;
};

}  // namespace kelvane
