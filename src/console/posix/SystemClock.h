#pragma once

#include <time.h>

#include "console/process/Clock.h"

namespace kelvane {

// The host's local time of day, with hundredths of a second, and date; its
// waits are sleeps.
class SystemClock : public Clock {
 public:
  ClockReading Now() override;
  void Wait(std::chrono::microseconds length) override;

 private:
  // The local time of the last second read.
  bool known = false;
  time_t second = 0;
  tm local{};
};

}  // namespace kelvane
