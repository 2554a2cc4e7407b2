#pragma once

#include "console/process/Clock.h"

namespace kelvane {

// The host's local time of day, with hundredths of a second, and date.
class SystemClock : public Clock {
 public:
  ClockReading Now() override;
};

}  // namespace kelvane
