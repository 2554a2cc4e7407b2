#include "console/posix/SystemClock.h"

#include <time.h>

namespace kelvane {

ClockReading SystemClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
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
