#include <time.h>

#include <string>

#include "common/Version.h"
#include "control/EntryPoint.h"

namespace kelvane {
namespace {

constexpr float kPausePasses = 2000.0f;

// One empty pass of the start-up pause. Half a millisecond makes the whole
// pause about a second; the count of passes, not a clock, decides its end.
void PausePass() {
  constexpr timespec kPassLength{0, 500'000};
  nanosleep(&kPassLength, nullptr);
}

}  // namespace

EntryPoint RunStartUp(ControlContext& context) {
  ProgramState& state = context.state;
  TextScreen& screen = context.console.screen;
  FileChannels& files = context.files;

  BeginStep(context, EntryPoint::kStartUp, 1);
  screen.SetSoftKeyLine(false);
  BeginStep(context, EntryPoint::kStartUp, 2);
  screen.ClearScreen();

  ReadUtilityList(files, state.utilityCommands, StepsOf(context, EntryPoint::kStartUp));

  BeginStep(context, EntryPoint::kStartUp, 7);
  screen.PrintLine("Kelvane " + std::string(ProgramVersion()));
  BeginStep(context, EntryPoint::kStartUp, 8);
  screen.PrintLine("Control your BBS system with style!");
  BeginStep(context, EntryPoint::kStartUp, 9);
  screen.PrintLine("Make sure you run the config program first!");

  BeginStep(context, EntryPoint::kStartUp, 10);
  // The banner must be on the terminal while the pause holds it there.
  screen.Flush();
  for (state.pauseCounter = 1.0f; state.pauseCounter <= kPausePasses; state.pauseCounter += 1.0f) {
    BeginStep(context, EntryPoint::kStartUp, 11);
    PausePass();
  }

  BeginStep(context, EntryPoint::kStartUp, 12);
  screen.ClearScreen();

  const SystemSettings& settings = state.settings;
  ReadSystemSettings(files, state.settings, StepsOf(context, EntryPoint::kStartUp));

  BeginStep(context, EntryPoint::kStartUp, 22);
  if (settings.colorSwitch == "YES") return EntryPoint::kMainScreen;
  BeginStep(context, EntryPoint::kStartUp, 23);
  if (settings.colorSwitch == "NO") return EntryPoint::kEditorCommand;
  BeginStep(context, EntryPoint::kStartUp, 24);
  screen.PrintLine("Line 1 (Color config) is unrecognizable!");
  BeginStep(context, EntryPoint::kStartUp, 25);
  screen.PrintLine("Please do-over!");
  return EntryPoint::kEndRefused;
}

}  // namespace kelvane
