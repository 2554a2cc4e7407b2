/*
 * Drives the control program as a loop over entry points: each function runs its steps on the
 * shared context and returns the entry point to run next, until one of the two ends comes back.
 * StepsOf finds the function, first among the prompt commands' rows, then in the table here.
 */
#include "control/ControlProgram.h"

#include <cassert>

#include "control/Board.h"
#include "control/EntryPoint.h"
#include "control/PromptCommands.h"

namespace kelvane {
namespace {

// The entry points that are no prompt command's own, with their steps; a
// command's own entry point runs as its row in kPromptCommands says.
struct EntryRow {
  EntryPoint entry;
  EntryFunction run;
};
constexpr EntryRow kEntryRows[] = {
    {EntryPoint::kStartUp, RunStartUp},
    {EntryPoint::kMainScreen, MainScreen},
    {EntryPoint::kReloadColors, ReloadColors},
    {EntryPoint::kApplyColors, ApplyColors},
    {EntryPoint::kShowPrompt, ShowPrompt},
    {EntryPoint::kDrawColorScreen, DrawColorScreen},
    {EntryPoint::kEditPromptColor, EditPromptColor},
    {EntryPoint::kEditInputColor, EditInputColor},
    {EntryPoint::kEditTextColor, EditTextColor},
    {EntryPoint::kEditBorderColor, EditBorderColor},
    {EntryPoint::kEditBackgroundColor, EditBackgroundColor},
    {EntryPoint::kSaveColors, SaveColors},
    {EntryPoint::kRunUtility, RunUtility},
};

}  // namespace

EntryFunction StepsOf(EntryPoint entry) {
  for (const PromptCommand& command : kPromptCommands) {
    // A row can name an entry point without having its steps: kShowPrompt falls through to the
    // table below, and kEnd to nullptr.
    if (command.entry == entry && command.run != nullptr) return command.run;
  }
  for (const EntryRow& row : kEntryRows) {
    if (row.entry == entry) return row.run;
  }
  return nullptr;
}

int RunControlProgram(ConsoleServices& console, FileChannels& files) {
  // Made once outside the loop, so settings, colours and replies carry over from one entry point
  // to the next.
  ProgramState state;
  ControlContext context{state, console, files};
  EntryPoint entry = EntryPoint::kStartUp;
  while (entry != EntryPoint::kEnd && entry != EntryPoint::kEndRefused) {
    const EntryFunction run = StepsOf(entry);
    assert(run != nullptr && "every entry point but the ends has steps");
    entry = run(context);
  }
  return entry == EntryPoint::kEnd ? 0 : kRefusedStatus;
}

}  // namespace kelvane
