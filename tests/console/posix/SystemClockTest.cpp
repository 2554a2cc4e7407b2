#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/SignalNotes.h"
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

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A pause of four passes: the first waits for all four at once, the three
// that its wait covered go by without waiting.
TEST(SystemClock, APauseIsOneWaitForEveryPassLeft) {
  SystemClock clock;
  const auto before = steady_clock::now();
  clock.WaitPass(milliseconds(100), 4);
  const auto afterFirst = steady_clock::now();
  EXPECT_GE(afterFirst - before, milliseconds(400));
  for (int passesLeft = 3; passesLeft >= 1; --passesLeft)
    clock.WaitPass(milliseconds(100), passesLeft);
  EXPECT_LT(steady_clock::now() - afterFirst, milliseconds(100));
}

// Input at the terminal ends the wait so that the poll between steps reads it;
// the passes left are waited for again after it.
TEST(SystemClock, InputEndsAPauseWaitAndAsksThePollToLook) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  TakePollAttention();
  SystemClock clock(keys[0]);
  std::thread typist([&] {
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(write(keys[1], "k", 1), 1);
  });
  const auto before = steady_clock::now();
  clock.WaitPass(milliseconds(100), 50);
  const auto woken = steady_clock::now();
  typist.join();
  EXPECT_LT(woken - before, milliseconds(2500));
  EXPECT_TRUE(TakePollAttention());

  char key = 0;
  ASSERT_EQ(read(keys[0], &key, 1), 1);
  clock.WaitPass(milliseconds(100), 2);
  EXPECT_GE(steady_clock::now() - woken, milliseconds(200));
  close(keys[0]);
  close(keys[1]);
}

}  // namespace
}  // namespace kelvane
