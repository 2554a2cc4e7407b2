#include "console/posix/SystemClock.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

#include "console/posix/signals/Signals.h"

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

void SystemClock::WaitPass(std::chrono::microseconds passLength, int passesLeft) {
  if (passesAhead > 0) {
    --passesAhead;
    return;
  }
  // This pass is always one of those left.
  passesLeft = std::max(passesLeft, 1);
  const auto start = std::chrono::steady_clock::now();
  WaitForWake(passLength * passesLeft);
  const long passesWaited = (std::chrono::steady_clock::now() - start) / passLength;
  // This pass and the ones after it that the wait covered; a wait that a key
  // or a signal cut shorter than a pass has made this pass a short one.
  passesAhead = std::clamp<long>(passesWaited, 1, passesLeft) - 1;
}

void SystemClock::WaitForWake(std::chrono::microseconds length) const {
  pollfd waits[2] = {{SignalWakeFd(), POLLIN, 0}, {keys, POLLIN, 0}};
  const timespec span{static_cast<time_t>(length.count() / 1'000'000),
                      static_cast<long>(length.count() % 1'000'000 * 1000)};
  if (ppoll(waits, keys >= 0 ? 2 : 1, &span, nullptr) <= 0) return;
  if (waits[0].revents != 0) DrainSignalWakeFd();
  // The poll between steps reads what came, as after the input signal, also
  // if that signal has not arrived yet.
  if (waits[1].revents != 0) RequestPollAttention();
}

}  // namespace kelvane
