/*
 * Turns the colour switch into a start branch and joins clock and title into the prompt line.
 */
#include "control/Board.h"

#include "common/TextValue.h"

namespace kelvane {

StartBranch StartBranchOf(const SystemSettings& settings) {
  // The comparison is exact, so "yes" or an empty setting is refused.
  if (settings.colorSwitch == "YES") return StartBranch::kMainScreen;
  if (settings.colorSwitch == "NO") return StartBranch::kEditorFirst;
  return StartBranch::kRefused;
}

std::string PromptLine(std::string_view time, std::string_view date, std::string_view title) {
  // Works on a copy, leaving the caller's title unchanged.
  std::string prompt(title);
  PutClockBeforeTitle(prompt, time, date);
  return prompt;
}

void PutClockBeforeTitle(std::string& title, std::string_view time, std::string_view date) {
  PrependText(title, {time, ":", date, ":"});
}

}  // namespace kelvane
