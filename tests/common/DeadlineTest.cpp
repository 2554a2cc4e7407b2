/*
 * Pins what a deadline reports as time left: -1 for a wait without end, whole milliseconds
 * otherwise, and 0 once it has passed.
 */
#include "common/Deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kelvane {
namespace {

TEST(Deadline, AWaitWithoutEndNeverPasses) {
  const Deadline deadline = Deadline::After(-1);
  EXPECT_EQ(deadline.MillisecondsLeft(), -1);
  EXPECT_FALSE(deadline.Passed());
}

TEST(Deadline, LeavesWholeMillisecondsRoundedUpAndNothingOncePassed) {
  const Deadline now = Deadline::After(0);
  EXPECT_EQ(now.MillisecondsLeft(), 0) << "a look without waiting";
  EXPECT_TRUE(now.Passed());

  const Deadline far = Deadline::After(5000);
  EXPECT_GT(far.MillisecondsLeft(), 0);
  EXPECT_LE(far.MillisecondsLeft(), 5000);
  EXPECT_FALSE(far.Passed());

  const Deadline soon = Deadline::After(30);
  // Rounding down would break this: with 29.4 ms left a report of 29 could end the sleep before
  // the deadline.
  std::this_thread::sleep_for(std::chrono::milliseconds(soon.MillisecondsLeft()));
  EXPECT_TRUE(soon.Passed()) << "a wait of what was left ends at or after the deadline";
  EXPECT_EQ(soon.MillisecondsLeft(), 0);
}

}  // namespace
}  // namespace kelvane
