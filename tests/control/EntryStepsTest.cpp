#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/KelvaneError.h"
#include "control/BoardReading.h"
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
  const StepCounter::Reserved inLoop = steps.Reserve();
  for (int pass = 0; pass < 3; ++pass) {
    steps.Begin(inLoop);
    begun.push_back(f.Location().offset);
  }
  // A branch not taken keeps its number all the same.
  [[maybe_unused]] const StepCounter::Reserved notTaken = steps.Reserve();
  steps.Begin();
  begun.push_back(f.Location().offset);
  EXPECT_EQ(begun, (std::vector<std::uint16_t>{1, 2, 2, 2, 4}));
  EXPECT_EQ(f.Location().segment, 10);
}

// A board file's reading is steps of the entry point it runs in: it opens its
// file at the step after the last one begun, and the count goes on after its
// own, however many steps the entry point had before it.
TEST(EntrySteps, AReadingTakesTheNumbersThatFollowTheEntrysOwnSteps) {
  for (const int stepsBefore : {0, 1, 12}) {
    SCOPED_TRACE(std::to_string(stepsBefore) + " steps before the reading");
    ControlFixture f;
    EntrySteps steps(f.context, EntryPoint::kShowPrompt);
    for (int step = 0; step < stepsBefore; ++step) steps.Begin();
    std::string title;
    ReadTitle(f.files, title, steps);
    EXPECT_EQ(title, "Night Owl");
    EXPECT_EQ(f.Location(), (ErrorLocation{5, static_cast<std::uint16_t>(stepsBefore + 3)}))
        << "the closing, the reading's third step";
    EXPECT_EQ(steps.Next(), stepsBefore + 4);

    f.board.RemoveFile("UTILS.CNF");
    EntrySteps again(f.context, EntryPoint::kShowPrompt);
    for (int step = 0; step < stepsBefore; ++step) again.Begin();
    std::optional<MessageKey> failure;
    try {
      ReadTitle(f.files, title, again);
    } catch (const KelvaneError& error) {
      failure = error.Key();
    }
    EXPECT_EQ(failure, errors::kFileNotFound);
    EXPECT_EQ(f.Location(), (ErrorLocation{5, static_cast<std::uint16_t>(stepsBefore + 1)}))
        << "the opening, the reading's first step";
  }
}

// A step's number comes from the count that reserved it and no other, so no
// step of one entry point can be begun under the number of another's.
TEST(EntryStepsDeathTest, RefusesAStepReservedByAnotherCount) {
  ControlFixture f;
  EntrySteps first(f.context, EntryPoint::kStartUp);
  EntrySteps second(f.context, EntryPoint::kStartUp);
  const StepCounter::Reserved ofFirst = first.Reserve();
  EXPECT_DEBUG_DEATH(second.Begin(ofFirst), "the count that reserved it");
}

}  // namespace
}  // namespace kelvane::testing
