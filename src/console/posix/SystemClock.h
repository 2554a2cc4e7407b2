#pragma once

#include <time.h>

#include "console/process/Clock.h"

namespace kelvane {

// The host's local time of day, with hundredths of a second, and date. A pause
// is one timed wait for all the passes left, which input at the terminal or a
// signal ends sooner; the passes the wait covered then go by at once.
class SystemClock : public Clock {
 public:
  // keysFd: the terminal the keys come from, whose input ends a wait so that
  // the hot keys act at once; -1 when there is none.
  explicit SystemClock(int keysFd = -1) : keys(keysFd) {}

  ClockReading Now() override;
  void WaitPass(std::chrono::microseconds passLength, int passesLeft) override;

 private:
  // Waits up to length, less when input or a signal comes.
  void WaitForWake(std::chrono::microseconds length) const;

  int keys;
  // Passes that a wait already covered, which go by without waiting.
  long passesAhead = 0;
  // The local time of the last second read.
  bool known = false;
  time_t second = 0;
  tm local{};
};

}  // namespace kelvane
