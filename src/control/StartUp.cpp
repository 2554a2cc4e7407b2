#include <chrono>
#include <string>

#include "common/Version.h"
#include "control/Board.h"
#include "control/BoardReading.h"
#include "control/EntryPoint.h"
#include "control/EntrySteps.h"
#include "control/PromptCommands.h"

namespace kelvane {
namespace {

// The start-up pause: 2000 empty passes of half a millisecond each, about a
// second in all; the count of passes, not a clock, decides its end.
constexpr float kPausePasses = 2000.0f;
constexpr std::chrono::microseconds kPausePassLength{500};

}  // namespace

EntryPoint RunStartUp(ControlContext& context) {
  ProgramState& state = context.state;
  TextScreen& screen = context.console.screen;
  FileChannels& files = context.files;
  EntrySteps steps(context, EntryPoint::kStartUp);

  steps.Begin();
  screen.SetSoftKeyLine(false);
  steps.Begin();
  screen.ClearScreen();

  ReadUtilityList(files, state.utilityCommands, steps);

  steps.Begin();
  screen.PrintLine("Kelvane " + std::string(ProgramVersion()));
  steps.Begin();
  screen.PrintLine("Control your BBS system with style!");
  steps.Begin();
  screen.PrintLine("Make sure you run the config program first!");

  steps.Begin();
  // The banner must be on the terminal while the pause holds it there.
  screen.Flush();
  const StepCounter::Reserved pausePass = steps.Reserve();
  for (state.pauseCounter = 1.0f; state.pauseCounter <= kPausePasses; state.pauseCounter += 1.0f) {
    steps.Begin(pausePass);
    context.console.clock.WaitPass(kPausePassLength,
                                   static_cast<int>(kPausePasses - state.pauseCounter) + 1);
  }

  steps.Begin();
  screen.ClearScreen();

  const SystemSettings& settings = state.settings;
  ReadSystemSettings(files, state.settings, steps);

  const StartBranch branch = StartBranchOf(settings);
  steps.Begin();
  if (branch == StartBranch::kMainScreen) return EntryPoint::kMainScreen;
  steps.Begin();
  if (branch == StartBranch::kEditorFirst) return kEntryAfterNo;
  for (std::string_view line : kRefusalLines) {
    steps.Begin();
    screen.PrintLine(line);
  }
  return EntryPoint::kEndRefused;
}

}  // namespace kelvane
