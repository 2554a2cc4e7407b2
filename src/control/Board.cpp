/*
 * Turns the settings of a board into the command lines, the start branch and the prompt line that
 * a run acts on.
 */
#include "control/Board.h"

#include "common/TextValue.h"

namespace kelvane {

std::array<BoardCommandLine, 3> BbsCommandLines(const SystemSettings& settings) {
  std::string board = "go ";
  AppendText(board, settings.bbsArgument);
  return {{{std::move(board), kBbsArgumentSetting},
           {settings.afterBbsCommand, kAfterBbsSetting},
           {"go kelvane", std::nullopt}}};
}

BoardCommandLine EditorCommandLine(const SystemSettings& settings) {
  return {settings.editorCommand, kEditorSetting};
}

StartBranch StartBranchOf(const SystemSettings& settings) {
  // The match is exact, letter case and blanks included: "yes" is refused.
  if (settings.colorSwitch == "YES") return StartBranch::kMainScreen;
  if (settings.colorSwitch == "NO") return StartBranch::kEditorFirst;
  return StartBranch::kRefused;
}

std::string PromptLine(std::string_view time, std::string_view date, std::string_view title) {
  std::string prompt(title);
  PutClockBeforeTitle(prompt, time, date);
  return prompt;
}

void PutClockBeforeTitle(std::string& title, std::string_view time, std::string_view date) {
  // Joined in front in one step: time T, date D and title M become T:D:M.
  PrependText(title, {time, ":", date, ":"});
}

}  // namespace kelvane
