#include "console/process/ClockText.h"

#include <algorithm>

namespace kelvane {
namespace {

// The digits of value, width of them with leading zeros, at `at`.
void PutDigits(char* at, int value, int width) {
  for (int index = width - 1; index >= 0; --index) {
    at[index] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

std::string TimeText(Clock& clock) {
  const ClockReading now = clock.Now();
  int hour = now.hour;
  int minute = now.minute;
  int second = now.second + (now.hundredths >= 50 ? 1 : 0);
  // A leap second (60) carries like a rounded-up 59. The hour is not reduced,
  // so the last half second of the day reads 24:00:00.
  if (second >= 60) {
    second -= 60;
    ++minute;
  }
  if (minute >= 60) {
    minute -= 60;
    ++hour;
  }
  std::string text = "00:00:00";
  PutDigits(&text[0], hour, 2);
  PutDigits(&text[3], minute, 2);
  PutDigits(&text[6], second, 2);
  return text;
}

std::string DateText(Clock& clock) {
  const ClockReading now = clock.Now();
  std::string text = "00-00-0000";
  PutDigits(&text[0], now.month, 2);
  PutDigits(&text[3], now.day, 2);
  // From 1900 to 2099 these are the century digits (19, or 20 from 2000 on)
  // and the last two digits of the year. Later years show as they are; the
  // text keeps its ten characters, so a year is held to 0 to 9999.
  PutDigits(&text[6], std::clamp(now.year, 0, 9999), 4);
  return text;
}

}  // namespace kelvane
