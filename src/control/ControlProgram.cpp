/*
 * Drives the program as a state machine: each entry point runs to its end and returns the next
 * one, and the loop calls that until an end value comes back. Entry points share data only through
 * the context, so what one stores in the state is there for those after it.
 */
#include "control/ControlProgram.h"

#include <cassert>

#include "control/Board.h"
#include "control/EntryPoint.h"

namespace kelvane {
namespace {

// An entry point added to the enum needs its case here, or the assertion below stops the program
// when it is reached.
EntryPoint RunEntryPoint(EntryPoint entry, ControlContext& context) {
  switch (entry) {
    case EntryPoint::kStartUp:
      return RunStartUp(context);
    case EntryPoint::kMainScreen:
      return MainScreen(context);
    case EntryPoint::kReloadColors:
      return ReloadColors(context);
    case EntryPoint::kApplyColors:
      return ApplyColors(context);
    case EntryPoint::kShowPrompt:
      return ShowPrompt(context);
    case EntryPoint::kBbsCommand:
      return BbsCommand(context);
    case EntryPoint::kEditorCommand:
      return EditorCommand(context);
    case EntryPoint::kHelpCommand:
      return HelpCommand(context);
    case EntryPoint::kColorEditor:
      return ColorEditor(context);
    case EntryPoint::kDrawColorScreen:
      return DrawColorScreen(context);
    case EntryPoint::kEditPromptColor:
      return EditPromptColor(context);
    case EntryPoint::kEditInputColor:
      return EditInputColor(context);
    case EntryPoint::kEditTextColor:
      return EditTextColor(context);
    case EntryPoint::kEditBorderColor:
      return EditBorderColor(context);
    case EntryPoint::kEditBackgroundColor:
      return EditBackgroundColor(context);
    case EntryPoint::kSaveColors:
      return SaveColors(context);
    case EntryPoint::kUtilityMenu:
      return UtilityMenu(context);
    case EntryPoint::kRunUtility:
      return RunUtility(context);
    // Listed without a default, so a compiler can warn about an enumerator that has no case.
    case EntryPoint::kEnd:
    case EntryPoint::kEndRefused:
      break;
  }
  assert(false && "the ends have no steps");
  return entry;
}

}  // namespace

int RunControlProgram(ConsoleServices& console, FileChannels& files) {
  // Made once, outside the loop, so settings and colours outlast each entry point.
  ProgramState state;
  ControlContext context{state, console, files};
  EntryPoint entry = EntryPoint::kStartUp;
  // Returning here between entry points keeps the call stack flat, however often the prompt comes
  // round.
  while (entry != EntryPoint::kEnd && entry != EntryPoint::kEndRefused) {
    entry = RunEntryPoint(entry, context);
  }
  return entry == EntryPoint::kEnd ? 0 : kRefusedStatus;
}

}  // namespace kelvane
