#include <gtest/gtest.h>

#include <vector>

#include "control/EntrySteps.h"
#include "support/ControlFixture.h"

namespace kelvane::testing {
namespace {

TEST(EntrySteps, NumbersTheStepsInTheOrderTheyStand) {
  ControlFixture f;
  EntrySteps steps(f.context, EntryPoint::kDrawColorScreen);
  std::vector<std::uint16_t> begun;
  steps.Begin();
  begun.push_back(f.Location().offset);
  // A loop's step keeps its number on every pass; the step after the loop
  // comes after it, however many passes there were.
  const EntrySteps::Number inLoop = steps.Reserve();
  for (int pass = 0; pass < 3; ++pass) {
    steps.Begin(inLoop);
    begun.push_back(f.Location().offset);
  }
  // A branch not taken keeps its number all the same.
  [[maybe_unused]] const EntrySteps::Number notTaken = steps.Reserve();
  steps.Begin();
  begun.push_back(f.Location().offset);
  EXPECT_EQ(begun, (std::vector<std::uint16_t>{1, 2, 2, 2, 4}));
  EXPECT_EQ(f.Location().segment, 10);
}

TEST(EntrySteps, CountsOnAfterTheStepsABoardReadingNumbersItself) {
  ControlFixture f;
  EntrySteps steps(f.context, EntryPoint::kStartUp);
  steps.Begin();
  const ReadingWatch watch = steps.Watch();
  for (const std::uint16_t step : std::vector<std::uint16_t>{3, 4, 5, 4, 6}) {
    watch.beforeStep(step);
    EXPECT_EQ(f.Location(), (ErrorLocation{1, step}));
  }
  EXPECT_EQ(steps.Next(), 7);
  steps.Begin();
  EXPECT_EQ(f.Location().offset, 7);
}

}  // namespace
}  // namespace kelvane::testing
