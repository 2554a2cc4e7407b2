/*
 * Keeps a wait's end as a steady-clock time, or no value for an endless wait.
 */
#include "common/Deadline.h"

namespace kelvane {

Deadline Deadline::After(int milliseconds) {
  Deadline deadline;
  if (milliseconds >= 0) deadline.end = Clock::now() + std::chrono::milliseconds(milliseconds);
  return deadline;
}

int Deadline::MillisecondsLeft() const {
  if (!end) return -1;
  // With 0.3 ms left this gives 1; cutting to 0 would make polls spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool Deadline::Passed() const { return end && Clock::now() >= *end; }

}  // namespace kelvane
