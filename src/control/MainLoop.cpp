#include <cstdint>
#include <string>

#include "common/TextValue.h"
#include "console/process/ClockText.h"
#include "control/ColorSteps.h"
#include "control/EntryPoint.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// The shell of the replies "S" and "s": the interpreter on its own, then a
// clean screen. Two steps, firstStep and the one after it.
void RunShell(ControlContext& context, std::uint16_t firstStep) {
  BeginStep(context, EntryPoint::kShowPrompt, firstStep);
  context.console.commands.RunCommandLine("");
  BeginStep(context, EntryPoint::kShowPrompt, static_cast<std::uint16_t>(firstStep + 1));
  context.console.screen.ClearScreen();
}

}  // namespace

EntryPoint MainScreen(ControlContext& context) {
  BeginStep(context, EntryPoint::kMainScreen, 1);
  context.console.screen.ClearScreen();
  return EntryPoint::kReloadColors;
}

EntryPoint ReloadColors(ControlContext& context) {
  ReadLiveColors(context.files, context.state.liveColors,
                 StepsOf(context, EntryPoint::kReloadColors));
  return EntryPoint::kApplyColors;
}

EntryPoint ApplyColors(ControlContext& context) {
  BeginStep(context, EntryPoint::kApplyColors, 1);
  SetScreenColors(context.console.screen, context.state.liveColors);
  return EntryPoint::kShowPrompt;
}

EntryPoint ShowPrompt(ControlContext& context) {
  ProgramState& state = context.state;
  TextScreen& screen = context.console.screen;

  ReadTitle(context.files, state.promptLine, StepsOf(context, EntryPoint::kShowPrompt));

  BeginStep(context, EntryPoint::kShowPrompt, 4);
  std::string prompt = TimeText(context.console.clock);
  AppendText(prompt, ":");
  AppendText(prompt, DateText(context.console.clock));
  AppendText(prompt, ":");
  AppendText(prompt, state.promptLine);
  state.promptLine = std::move(prompt);

  BeginStep(context, EntryPoint::kShowPrompt, 5);
  SetForeground(screen, state.liveColors.prompt);
  BeginStep(context, EntryPoint::kShowPrompt, 6);
  screen.PrintText(state.promptLine);
  BeginStep(context, EntryPoint::kShowPrompt, 7);
  screen.PrintText(">");
  BeginStep(context, EntryPoint::kShowPrompt, 8);
  SetForeground(screen, state.liveColors.input);
  BeginStep(context, EntryPoint::kShowPrompt, 9);
  state.commandReply = context.console.lineInput.ReadTextReply("");

  const std::string& reply = state.commandReply;
  BeginStep(context, EntryPoint::kShowPrompt, 10);
  if (reply.empty()) return EntryPoint::kShowPrompt;
  BeginStep(context, EntryPoint::kShowPrompt, 11);
  if (reply == "B" || reply == "b") return EntryPoint::kBbsCommand;
  BeginStep(context, EntryPoint::kShowPrompt, 12);
  if (reply == "E" || reply == "e") return EntryPoint::kUtilityMenu;
  BeginStep(context, EntryPoint::kShowPrompt, 13);
  if (reply == "Q" || reply == "q") return EntryPoint::kEnd;
  BeginStep(context, EntryPoint::kShowPrompt, 14);
  if (reply == "C" || reply == "c") return EntryPoint::kColorEditor;
  // The shell rows do not leave the table: comparing goes on below them.
  BeginStep(context, EntryPoint::kShowPrompt, 15);
  if (reply == "S") RunShell(context, 16);
  BeginStep(context, EntryPoint::kShowPrompt, 18);
  if (reply == "s") RunShell(context, 19);
  BeginStep(context, EntryPoint::kShowPrompt, 21);
  if (reply == "T" || reply == "t") return EntryPoint::kEditorCommand;
  BeginStep(context, EntryPoint::kShowPrompt, 22);
  if (reply == "?") return EntryPoint::kHelpCommand;
  BeginStep(context, EntryPoint::kShowPrompt, 23);
  return EntryPoint::kReloadColors;
}

EntryPoint BbsCommand(ControlContext& context) {
  CommandRunner& commands = context.console.commands;
  const SystemSettings& settings = context.state.settings;
  BeginStep(context, EntryPoint::kBbsCommand, 1);
  std::string boardCommand = "go ";
  AppendText(boardCommand, settings.bbsArgument);
  commands.RunCommandLine(boardCommand);
  BeginStep(context, EntryPoint::kBbsCommand, 2);
  commands.RunCommandLine(settings.afterBbsCommand);
  BeginStep(context, EntryPoint::kBbsCommand, 3);
  commands.RunCommandLine("go kelvane");
  return EntryPoint::kShowPrompt;
}

EntryPoint EditorCommand(ControlContext& context) {
  BeginStep(context, EntryPoint::kEditorCommand, 1);
  context.console.commands.RunCommandLine(context.state.settings.editorCommand);
  return EntryPoint::kMainScreen;
}

EntryPoint HelpCommand(ControlContext& context) {
  TextScreen& screen = context.console.screen;
  BeginStep(context, EntryPoint::kHelpCommand, 1);
  screen.ClearScreen();
  BeginStep(context, EntryPoint::kHelpCommand, 2);
  SetForeground(screen, context.state.liveColors.text);
  constexpr const char* kHelpLines[] = {
      "This version's commands are:", "B-Load the BBS up", "E-External programs", "Q-Quit to DOS",
      "C-Color configuration",        "S-Shell",           "T-Text editor"};
  std::uint16_t step = 3;
  for (const char* line : kHelpLines) {
    BeginStep(context, EntryPoint::kHelpCommand, step++);
    screen.PrintLine(line);
  }
  return EntryPoint::kReloadColors;
}

}  // namespace kelvane
