#pragma once

#include <chrono>

namespace kelvane {

struct ClockReading {
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// The local time of day and date, and the passing of time; a seam so that
// tests can fix the clock and pass a wait at once.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading Now() = 0;
  // Lets about `length` pass. A signal may end the wait sooner: whoever
  // waits polls between waits, and a termination must not wait it out.
  virtual void Wait(std::chrono::microseconds length) = 0;
};

}  // namespace kelvane
