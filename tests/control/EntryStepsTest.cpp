#include <gtest/gtest.h>

#include <vector>

#include "control/EntrySteps.h"
#include "support/FixedClock.h"
#include "support/RecordingCommandHost.h"
#include "support/RecordingTerminal.h"
#include "support/ReplyNumberParser.h"
#include "support/ScriptedKeyboard.h"
#include "support/StringOutputStream.h"

namespace kelvane {
namespace {

using testing::FixedClock;
using testing::ParseReplyNumber;
using testing::RecordingCommandHost;
using testing::RecordingTerminal;
using testing::ScriptedKeyboard;
using testing::StringOutputStream;

// A control context on test doubles whose poll between steps is watched.
struct ContextFixture {
  ContextFixture()
      : screen(terminal, output, true),
        lineInput(screen, keys, true, true, ParseReplyNumber),
        commands(screen, host, nullptr, {}),
        console{screen, lineInput, commands, clock, poll},
        context{state, console, files} {}

  std::uint16_t At() const { return poll.CurrentLocation().offset; }

  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen;
  ScriptedKeyboard keys;
  LineInput lineInput;
  RecordingCommandHost host;
  CommandRunner commands;
  FixedClock clock;
  StepPoll poll{nullptr};
  ConsoleServices console;
  ProgramState state;
  FileChannels files;
  ControlContext context;
};

TEST(EntrySteps, NumbersTheStepsInTheOrderTheyStand) {
  ContextFixture f;
  EntrySteps steps(f.context, EntryPoint::kDrawColorScreen);
  std::vector<std::uint16_t> begun;
  steps.Begin();
  begun.push_back(f.At());
  // A loop's step keeps its number on every pass; the step after the loop
  // comes after it, however many passes there were.
  const EntrySteps::Number inLoop = steps.Reserve();
  for (int pass = 0; pass < 3; ++pass) {
    steps.Begin(inLoop);
    begun.push_back(f.At());
  }
  // A branch not taken keeps its number all the same.
  [[maybe_unused]] const EntrySteps::Number notTaken = steps.Reserve();
  steps.Begin();
  begun.push_back(f.At());
  EXPECT_EQ(begun, (std::vector<std::uint16_t>{1, 2, 2, 2, 4}));
  EXPECT_EQ(f.poll.CurrentLocation().segment, 10);
}

TEST(EntrySteps, CountsOnAfterTheStepsABoardReadingNumbersItself) {
  ContextFixture f;
  EntrySteps steps(f.context, EntryPoint::kStartUp);
  steps.Begin();
  const ReadingWatch watch = steps.Watch();
  for (const std::uint16_t step : std::vector<std::uint16_t>{3, 4, 5, 4, 6}) {
    watch.beforeStep(step);
    EXPECT_EQ(f.poll.CurrentLocation(), (ErrorLocation{1, step}));
  }
  EXPECT_EQ(steps.Next(), 7);
  steps.Begin();
  EXPECT_EQ(f.At(), 7);
}

}  // namespace
}  // namespace kelvane
