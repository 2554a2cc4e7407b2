/*
 * Runs the command prompt and the commands whose steps are plain screen output or command lines.
 * Control passes from MainScreen through ReloadColors and ApplyColors to ShowPrompt, which reads a
 * reply, compares it with kPromptCommands and returns the chosen entry point. The commands come
 * back into that chain at different places, depending on whether the screen must be cleared or the
 * colours read again. Step numbers follow the rows of the table, so numbers are reserved even for
 * steps that do not run.
 */
#include <span>
#include <string>
#include <vector>

#include "console/process/ClockText.h"
#include "control/Board.h"
#include "control/BoardReading.h"
#include "control/ColorSteps.h"
#include "control/EntryPoint.h"
#include "control/EntrySteps.h"
#include "control/PromptCommands.h"
#include "control/ReplyTexts.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// The command lines of a command, a step each, standing where they are
// whether or not they run; all of them are made in the first step, before any
// runs.
void CommandLineSteps(ControlContext& context, EntrySteps& steps, const PromptCommand& command,
                      bool run) {
  const std::span<const CommandLineRow> rows = command.lines;
  std::vector<StepCounter::Reserved> lineSteps;
  // Reserved before the early return, so that a command not chosen still uses up its numbers and
  // the steps after it keep theirs.
  for (std::size_t index = 0; index < rows.size(); ++index) lineSteps.push_back(steps.Reserve());
  if (!run) return;
  std::vector<BoardCommandLine> lines;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    steps.Begin(lineSteps[index]);
    // Every line is made before the first runs, so a line that is too long stops the command at
    // its first step with nothing started.
    if (index == 0) lines = MakeCommandLines(rows, context.state.settings);
    context.console.commands.RunCommandLine(lines[index].text, ChoiceOf(command));
  }
}

// A command that runs where it is chosen: its command lines, then a clean
// screen. Its steps stand after the row's comparison whether or not it runs.
void InPlaceSteps(ControlContext& context, EntrySteps& steps, const PromptCommand& command,
                  bool chosen) {
  CommandLineSteps(context, steps, command, chosen);
  const StepCounter::Reserved clear = steps.Reserve();
  if (!chosen) return;
  steps.Begin(clear);
  context.console.screen.ClearScreen();
}

}  // namespace

EntryPoint MainScreen(ControlContext& context) {
  EntrySteps steps(context, EntryPoint::kMainScreen);
  steps.Begin();
  context.console.screen.ClearScreen();
  return EntryPoint::kReloadColors;
}

// Reading the file again is what brings colours saved in the editor into use, as SaveColors writes
// only the file and leaves liveColors alone.
EntryPoint ReloadColors(ControlContext& context) {
  EntrySteps steps(context, EntryPoint::kReloadColors);
  ReadLiveColors(context.files, context.state.liveColors, steps);
  return EntryPoint::kApplyColors;
}

// Leaving the colour editor without saving comes straight here: the edits are in workingColors, so
// liveColors still holds the set to restore.
EntryPoint ApplyColors(ControlContext& context) {
  EntrySteps steps(context, EntryPoint::kApplyColors);
  steps.Begin();
  SetScreenColors(context.console.screen, context.state.liveColors);
  return EntryPoint::kShowPrompt;
}

EntryPoint ShowPrompt(ControlContext& context) {
  ProgramState& state = context.state;
  TextScreen& screen = context.console.screen;
  EntrySteps steps(context, EntryPoint::kShowPrompt);

  // Read again for every prompt, because the next step puts the time and date into the same
  // string; a title kept from the last prompt would already carry them.
  ReadTitle(context.files, state.promptLine, steps);

  steps.Begin();
  // In the string that holds the title, which the time and the date go before.
  PutClockBeforeTitle(state.promptLine, TimeText(context.console.clock),
                      DateText(context.console.clock));

  steps.Begin();
  SetForeground(screen, state.liveColors.prompt);
  steps.Begin();
  screen.PrintText(state.promptLine);
  steps.Begin();
  screen.PrintText(kPromptMark);
  steps.Begin();
  SetForeground(screen, state.liveColors.input);
  steps.Begin();
  state.commandReply = context.console.lineInput.ReadTextReply("");

  const std::string& reply = state.commandReply;
  for (const PromptCommand& command : kPromptCommands) {
    // With casesApart each case becomes a row with its own steps after it. The reply is read at
    // step 9 and the rows start at 10, so "S" is compared at 15, with its line at 16 and its clear
    // at 17, and "s" at 18.
    const ReplyTexts eachCase[] = {{command.reply.text}, {command.reply.otherCase}};
    const std::span<const ReplyTexts> rows =
        command.casesApart ? std::span<const ReplyTexts>(eachCase) : std::span(&command.reply, 1);
    for (const ReplyTexts& row : rows) {
      steps.Begin();
      const bool chosen = row.Match(reply);
      if (!command.entry) {
        // Called even when the row does not match, to use up the step numbers.
        InPlaceSteps(context, steps, command, chosen);
      } else if (chosen) {
        return *command.entry;
      }
    }
  }
  // Reached by an unknown reply, and also after the shell, whose row does not return.
  steps.Begin();
  return EntryPoint::kReloadColors;
}

EntryPoint BbsCommand(ControlContext& context) {
  EntrySteps steps(context, EntryPoint::kBbsCommand);
  CommandLineSteps(context, steps, CommandOf(EntryPoint::kBbsCommand), true);
  return EntryPoint::kShowPrompt;
}

EntryPoint EditorCommand(ControlContext& context) {
  EntrySteps steps(context, EntryPoint::kEditorCommand);
  CommandLineSteps(context, steps, CommandOf(EntryPoint::kEditorCommand), true);
  // Goes through the main screen so that the colours are loaded afterwards, also when start-up
  // came here directly after NO.
  return EntryPoint::kMainScreen;
}

EntryPoint HelpCommand(ControlContext& context) {
  TextScreen& screen = context.console.screen;
  EntrySteps steps(context, EntryPoint::kHelpCommand);
  steps.Begin();
  screen.ClearScreen();
  steps.Begin();
  SetForeground(screen, context.state.liveColors.text);
  steps.Begin();
  screen.PrintLine(kHelpHeading);
  for (const PromptCommand& command : kPromptCommands) {
    // Rows without help take no step, so the six listed commands are steps 4 to 9.
    if (command.help.empty()) continue;
    steps.Begin();
    screen.PrintLine(HelpLine(command));
  }
  // Skips MainScreen, which would clear the help before it could be read.
  return EntryPoint::kReloadColors;
}

}  // namespace kelvane
