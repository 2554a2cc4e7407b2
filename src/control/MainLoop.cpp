#include <optional>
#include <string>

#include "console/process/ClockText.h"
#include "control/Board.h"
#include "control/ColorSteps.h"
#include "control/EntryPoint.h"
#include "control/EntrySteps.h"
#include "control/ReplyTexts.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// What a reply at the command prompt leads to, compared row by row, one step a
// row. The shell rows lead nowhere: the shell runs, and the comparing goes on
// below them.
struct PromptChoice {
  ReplyTexts reply;
  std::optional<EntryPoint> next;
};
constexpr PromptChoice kPromptChoices[] = {
    {{""}, EntryPoint::kShowPrompt},
    {{"B", "b"}, EntryPoint::kBbsCommand},
    {{"E", "e"}, EntryPoint::kUtilityMenu},
    {{"Q", "q"}, EntryPoint::kEnd},
    {{"C", "c"}, EntryPoint::kColorEditor},
    {{"S"}, std::nullopt},
    {{"s"}, std::nullopt},
    {{"T", "t"}, EntryPoint::kEditorCommand},
    {{"?"}, EntryPoint::kHelpCommand},
};

// The shell of a shell row: the interpreter on its own, then a clean screen.
// Its two steps stand after the row's comparison whether or not it runs.
void ShellSteps(ControlContext& context, EntrySteps& steps, bool chosen) {
  const EntrySteps::Number shell = steps.Reserve();
  const EntrySteps::Number clear = steps.Reserve();
  if (!chosen) return;
  steps.Begin(shell);
  context.console.commands.RunCommandLine("", {'S'});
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

EntryPoint ReloadColors(ControlContext& context) {
  EntrySteps steps(context, EntryPoint::kReloadColors);
  ReadLiveColors(context.files, context.state.liveColors, steps.Watch());
  return EntryPoint::kApplyColors;
}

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

  ReadTitle(context.files, state.promptLine, steps.Watch());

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
  for (const PromptChoice& choice : kPromptChoices) {
    steps.Begin();
    const bool chosen = choice.reply.Match(reply);
    if (!choice.next) {
      ShellSteps(context, steps, chosen);
    } else if (chosen) {
      return *choice.next;
    }
  }
  steps.Begin();
  return EntryPoint::kReloadColors;
}

EntryPoint BbsCommand(ControlContext& context) {
  CommandRunner& commands = context.console.commands;
  const SystemSettings& settings = context.state.settings;
  EntrySteps steps(context, EntryPoint::kBbsCommand);
  // The three lines are made in the first step, which runs the first of them.
  steps.Begin();
  const auto lines = BbsCommandLines(settings);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (index > 0) steps.Begin();
    commands.RunCommandLine(lines[index].text, {'B'});
  }
  return EntryPoint::kShowPrompt;
}

EntryPoint EditorCommand(ControlContext& context) {
  EntrySteps steps(context, EntryPoint::kEditorCommand);
  steps.Begin();
  context.console.commands.RunCommandLine(EditorCommandLine(context.state.settings).text, {'T'});
  return EntryPoint::kMainScreen;
}

EntryPoint HelpCommand(ControlContext& context) {
  TextScreen& screen = context.console.screen;
  EntrySteps steps(context, EntryPoint::kHelpCommand);
  steps.Begin();
  screen.ClearScreen();
  steps.Begin();
  SetForeground(screen, context.state.liveColors.text);
  constexpr const char* kHelpLines[] = {
      "This version's commands are:", "B-Load the BBS up", "E-External programs", "Q-Quit to DOS",
      "C-Color configuration",        "S-Shell",           "T-Text editor"};
  for (const char* line : kHelpLines) {
    steps.Begin();
    screen.PrintLine(line);
  }
  return EntryPoint::kReloadColors;
}

}  // namespace kelvane
