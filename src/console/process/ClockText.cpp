#include "console/process/ClockText.h"

#include <algorithm>
#include <cassert>

namespace kelvane {
namespace {

// Two digits, or the year's four.
void AppendDigits(std::string& text, int value, int width) {
  char digits[4];
  assert(width >= 1 && width <= 4);
  for (int index = width - 1; index >= 0; --index) {
    digits[index] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(digits, static_cast<std::size_t>(width));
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
  std::string text;
  AppendDigits(text, hour, 2);
  text += ':';
  AppendDigits(text, minute, 2);
  text += ':';
  AppendDigits(text, second, 2);
  return text;
}

std::string DateText(Clock& clock) {
  const ClockReading now = clock.Now();
  std::string text;
  AppendDigits(text, now.month, 2);
  text += '-';
  AppendDigits(text, now.day, 2);
  text += '-';
  // From 1900 to 2099 these are the century digits (19, or 20 from 2000 on)
  // and the last two digits of the year. Later years show as they are; the
  // text keeps its ten characters, so a year is held to 0 to 9999.
  AppendDigits(text, std::clamp(now.year, 0, 9999), 4);
  return text;
}

}  // namespace kelvane
