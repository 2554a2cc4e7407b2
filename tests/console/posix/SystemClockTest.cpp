#include <gtest/gtest.h>
#include <time.h>

#include <chrono>

#include "console/posix/SystemClock.h"

namespace kelvane {
namespace {

long SecondsOfDay(int hour, int minute, int second) {
  return static_cast<long>(hour) * 3600 + minute * 60 + second;
}

// time() reads a coarse clock that may lag the precise one by a tick, so the
// bounds come from the same clock the system clock reads.
time_t PreciseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST(SystemClock, ReadsTheLocalTimeWithHundredths) {
  const time_t before = PreciseNow();
  const ClockReading reading = SystemClock().Now();
  const time_t after = PreciseNow();
  tm first{};
  tm last{};
  localtime_r(&before, &first);
  localtime_r(&after, &last);

  EXPECT_GE(reading.hundredths, 0);
  EXPECT_LE(reading.hundredths, 99);
  EXPECT_GE(reading.year, first.tm_year + 1900);
  EXPECT_LE(reading.year, last.tm_year + 1900);
  EXPECT_GE(reading.month, 1);
  EXPECT_LE(reading.month, 12);
  if (first.tm_mday == last.tm_mday) {
    EXPECT_EQ(reading.day, first.tm_mday);
    EXPECT_EQ(reading.month, first.tm_mon + 1);
    const long seconds = SecondsOfDay(reading.hour, reading.minute, reading.second);
    EXPECT_GE(seconds, SecondsOfDay(first.tm_hour, first.tm_min, first.tm_sec));
    EXPECT_LE(seconds, SecondsOfDay(last.tm_hour, last.tm_min, last.tm_sec));
  }
}

TEST(SystemClock, LetsAWaitsTimePass) {
  const auto before = std::chrono::steady_clock::now();
  SystemClock().Wait(std::chrono::milliseconds(20));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace kelvane
