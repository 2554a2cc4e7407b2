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
  // Lets one pass of a pause go by: passLength, with passesLeft passes of
  // that length still to go, this one included. The host may let the time of
  // every pass left go by in one wait, and then the passes that it covered go
  // by at once. A key or a signal may end that wait sooner: whoever waits polls
  // between passes, and a termination must not wait it out.
  virtual void WaitPass(std::chrono::microseconds passLength, int passesLeft) = 0;
};

}  // namespace kelvane
