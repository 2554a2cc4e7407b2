#include <string>

#include "control/EntryPoint.h"

namespace kelvane {

EntryPoint UtilityMenu(ControlContext& context) {
  TextScreen& screen = context.console.screen;
  ProgramState& state = context.state;

  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    BeginStep(context, EntryPoint::kUtilityMenu, 1);
    screen.PrintText(std::to_string(number) + ":");
    BeginStep(context, EntryPoint::kUtilityMenu, 2);
    screen.PrintLine(state.utilityCommands[number]);
  }
  BeginStep(context, EntryPoint::kUtilityMenu, 3);
  screen.PrintLine("0:Exit to MAIN");
  BeginStep(context, EntryPoint::kUtilityMenu, 4);
  state.utilityReply = context.console.lineInput.ReadTextReply("Enter external utility : ");

  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    BeginStep(context, EntryPoint::kUtilityMenu, 5);
    if (state.utilityReply == std::to_string(number)) {
      BeginStep(context, EntryPoint::kUtilityMenu, 6);
      state.utilityReply = state.utilityCommands[number];
      return EntryPoint::kRunUtility;
    }
  }
  BeginStep(context, EntryPoint::kUtilityMenu, 7);
  if (state.utilityReply == "0") return EntryPoint::kApplyColors;
  BeginStep(context, EntryPoint::kUtilityMenu, 8);
  return EntryPoint::kUtilityMenu;
}

// The reply now holds the chosen command line; the menu is listed again after it.
EntryPoint RunUtility(ControlContext& context) {
  BeginStep(context, EntryPoint::kRunUtility, 1);
  context.console.commands.RunCommandLine(context.state.utilityReply);
  return EntryPoint::kUtilityMenu;
}

}  // namespace kelvane
