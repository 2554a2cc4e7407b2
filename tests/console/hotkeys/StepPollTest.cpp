/*
 * Checks the poll made between two steps of a program. Each poll records the step's location, but
 * looks at the keys only after attention was requested, and it acts once on a pending stop
 * request.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "console/hotkeys/HotKeys.h"
#include "console/hotkeys/StepPoll.h"
#include "console/posix/signals/Signals.h"
#include "support/RecordingPrinter.h"
#include "support/ScriptedKeyboard.h"

namespace kelvane {
namespace {

using testing::RecordingPrinter;
using testing::ScriptedKeyboard;

const Key kCtrlPrtSc = NamedKey(KeyName::kPrintScreen, {.ctrl = true});

TEST(PollBetweenSteps, RecordsTheStepAndLooksAtTheKeysOnlyWhenInputWasSignalled) {
  ScriptedKeyboard terminal;
  RecordingPrinter printer;
  HotKeys hotKeys(&terminal, terminal, printer, {});
  StepPoll poll(&hotKeys);
  hotKeys.InstallKeyboardWatcher();
  // Installing makes the first poll look: input may have come unannounced.
  terminal.Arrived({kCtrlPrtSc});
  poll.PollBetweenSteps({1, 2});
  EXPECT_EQ(poll.CurrentLocation(), (ErrorLocation{1, 2}));
  EXPECT_TRUE(hotKeys.State().printerEcho);

  // Taken after the first look, so the loop can show that no other was made; the second Ctrl+PrtSc
  // stays unread through all 100 steps.
  const int checks = terminal.WaitingChecks();
  terminal.Arrived({kCtrlPrtSc});
  for (std::uint16_t offset = 0; offset < 100; ++offset) poll.PollBetweenSteps({3, offset});
  EXPECT_EQ(terminal.WaitingChecks(), checks) << "no input signal, no look at the keys";
  EXPECT_EQ(poll.CurrentLocation(), (ErrorLocation{3, 99}));
  EXPECT_TRUE(hotKeys.State().printerEcho);

  RequestPollAttention();
  poll.PollBetweenSteps({4, 1});
  // The waiting key is read at last and switches the echo back off.
  EXPECT_FALSE(hotKeys.State().printerEcho);
}

TEST(PollBetweenSteps, WithoutHotKeysItOnlyRecordsTheStep) {
  StepPoll poll(nullptr);
  RequestPollAttention();
  poll.PollBetweenSteps({7, 8});
  EXPECT_EQ(poll.CurrentLocation(), (ErrorLocation{7, 8}));
}

TEST(PollBetweenSteps, ActsOnAStopRequestOnceAndLeavesTheSignalCaught) {
  InstallSignalHandlers();
  int acted = 0;
  SetJobControlAction([&] {
    // Taking the request clears it; the second poll then finds nothing to act on.
    ++acted;
    TakeStopRequest();
  });
  StepPoll poll(nullptr);
  // The handler has run by the time raise returns, so the next poll sees the request.
  raise(SIGTSTP);
  poll.PollBetweenSteps({5, 1});
  poll.PollBetweenSteps({5, 2});
  // The action refers to a local counter and must not outlive it.
  SetJobControlAction(nullptr);
  EXPECT_EQ(acted, 1);
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  EXPECT_NE(current.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace kelvane
