#include "console/posix/SystemClock.h"

namespace kelvane {

ClockReading SystemClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The local time is worked out once a second: within one second only the
  // hundredths change, and the prompt reads the clock twice in a row.
  if (!known || now.tv_sec != second) {
    localtime_r(&now.tv_sec, &local);
    second = now.tv_sec;
    known = true;
  }
  return ClockReading{.year = local.tm_year + 1900,
                      .month = local.tm_mon + 1,
                      .day = local.tm_mday,
                      .hour = local.tm_hour,
                      .minute = local.tm_min,
                      .second = local.tm_sec,
                      .hundredths = static_cast<int>(now.tv_nsec / 10'000'000)};
}

void SystemClock::Wait(std::chrono::microseconds length) {
  const timespec span{static_cast<time_t>(length.count() / 1'000'000),
                      static_cast<long>(length.count() % 1'000'000 * 1000)};
  nanosleep(&span, nullptr);
}

}  // namespace kelvane
