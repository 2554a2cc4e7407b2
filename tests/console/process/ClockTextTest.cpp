/*
 * Pins down the text that TimeText and DateText make of a clock reading. Each case wraps its
 * reading in a FixedClock and passes that clock to the function, so the result does not depend on
 * the time of the run. The expected text doubles as the trace label.
 */
#include <gtest/gtest.h>

#include "console/process/ClockText.h"
#include "support/FixedClock.h"

namespace kelvane {
namespace {

using testing::FixedClock;

// The date is arbitrary: no part of it appears in the expected time texts.
ClockReading TimeOfDay(int hour, int minute, int second, int hundredths) {
  return ClockReading{.year = 1994,
                      .month = 3,
                      .day = 7,
                      .hour = hour,
                      .minute = minute,
                      .second = second,
                      .hundredths = hundredths};
}

ClockReading Date(int year, int month, int day) {
  return ClockReading{.year = year, .month = month, .day = day};
}

// From 50 hundredths on, a second is added and carried upwards: 9:59:59.50 becomes 10:00:00, while
// 23:59:59.49 stays 23:59:59.
TEST(TimeText, RoundsToTheNearestSecondAndCarries) {
  struct Case {
    ClockReading reading;
    const char* text;
  };
  const Case cases[] = {
      {TimeOfDay(21, 5, 7, 3), "21:05:07"},
      {TimeOfDay(9, 5, 7, 49), "09:05:07"},
      {TimeOfDay(9, 5, 7, 50), "09:05:08"},
      {TimeOfDay(9, 5, 59, 50), "09:06:00"},
      {TimeOfDay(9, 59, 59, 50), "10:00:00"},
      {TimeOfDay(0, 0, 0, 0), "00:00:00"},
      {TimeOfDay(23, 59, 59, 49), "23:59:59"},
      // The hour is not reduced: the last half second of the day reads 24:00:00.
      {TimeOfDay(23, 59, 59, 50), "24:00:00"},
      {TimeOfDay(23, 59, 59, 99), "24:00:00"},
      // A leap second carries into the next minute.
      {TimeOfDay(12, 30, 60, 10), "12:31:00"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    FixedClock clock(testCase.reading);
    EXPECT_EQ(TimeText(clock), testCase.text);
  }
}

// Month and day are padded to two digits, so 1994, 3, 7 reads 03-07-1994.
TEST(DateText, WritesMonthDayAndFourDigitYear) {
  struct Case {
    ClockReading reading;
    const char* text;
  };
  const Case cases[] = {
      {Date(1994, 3, 7), "03-07-1994"},
      {Date(2000, 1, 1), "01-01-2000"},
      {Date(1999, 12, 31), "12-31-1999"},
      {Date(1900, 1, 1), "01-01-1900"},
      {Date(2099, 12, 31), "12-31-2099"},
      {Date(2026, 10, 5), "10-05-2026"},
      // Past the range of the two century digits the year shows as it is.
      {Date(2100, 1, 1), "01-01-2100"},
      {Date(1899, 6, 30), "06-30-1899"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    FixedClock clock(testCase.reading);
    EXPECT_EQ(DateText(clock), testCase.text);
  }
}

}  // namespace
}  // namespace kelvane
