/*
 * Lists the utility commands, reads a reply and compares it, as text, with each slot's number. A
 * match leaves that slot's command line and number in the program state, where the run entry point
 * picks them up; control then comes back to the menu. A reply of 0 goes on to the colours, and
 * anything else lists the menu again.
 */
#include <string>

#include "control/EntryPoint.h"
#include "control/EntrySteps.h"

namespace kelvane {

EntryPoint UtilityMenu(ControlContext& context) {
  TextScreen& screen = context.console.screen;
  ProgramState& state = context.state;
  EntrySteps steps(context, EntryPoint::kUtilityMenu);

  // Both numbers are reserved before the loop, so each pass repeats steps 1 and 2 and the step
  // after the loop is 3.
  const StepCounter::Reserved listNumber = steps.Reserve();
  const StepCounter::Reserved listCommand = steps.Reserve();
  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    steps.Begin(listNumber);
    screen.PrintText(std::to_string(number) + ":");
    steps.Begin(listCommand);
    screen.PrintLine(state.utilityCommands[number]);
  }
  steps.Begin();
  screen.PrintLine("0:Exit to MAIN");
  steps.Begin();
  state.utilityReply = context.console.lineInput.ReadTextReply("Enter external utility : ");

  const StepCounter::Reserved compare = steps.Reserve();
  const StepCounter::Reserved choose = steps.Reserve();
  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    steps.Begin(compare);
    if (state.utilityReply == std::to_string(number)) {
      steps.Begin(choose);
      // Overwrites the reply that the loop compares, so the return must follow before another
      // pass.
      state.utilityReply = state.utilityCommands[number];
      state.chosenUtility = number;
      return EntryPoint::kRunUtility;
    }
  }
  steps.Begin();
  if (state.utilityReply == "0") return EntryPoint::kApplyColors;
  steps.Begin();
  return EntryPoint::kUtilityMenu;
}

// The reply now holds the chosen command line; the menu is listed again after it.
EntryPoint RunUtility(ControlContext& context) {
  EntrySteps steps(context, EntryPoint::kRunUtility);
  steps.Begin();
  context.console.commands.RunCommandLine(context.state.utilityReply,
                                          {'E', context.state.chosenUtility});
  return EntryPoint::kUtilityMenu;
}

}  // namespace kelvane
