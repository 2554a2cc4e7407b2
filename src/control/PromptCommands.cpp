/*
 * Answers questions about the rows of kPromptCommands and turns their command line rows into the
 * texts a run executes. MakeCommandLines builds on MakeCommandLine, which joins a row's fixed text
 * with the current value of its setting.
 */
#include "control/PromptCommands.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "common/TextValue.h"

namespace kelvane {

const PromptCommand& CommandOf(EntryPoint entry) {
  const auto* const found =
      std::find_if(std::begin(kPromptCommands), std::end(kPromptCommands),
                   [&](const PromptCommand& command) { return command.entry == entry; });
  // Having a row is not enough: kShowPrompt and kEnd have one but no run, and fail here.
  assert(found != std::end(kPromptCommands) && found->run != nullptr && "a command's own steps");
  return *found;
}

CommandChoice ChoiceOf(const PromptCommand& command) {
  assert(!command.reply.text.empty());
  return {command.reply.text.front()};
}

std::string HelpLine(const PromptCommand& command) {
  return std::string(command.reply.text) + "-" + std::string(command.help);
}

std::string_view LabelOf(const CommandLineRow& row) {
  // A row with neither label nor setting, such as the shell's, yields an empty label.
  if (!row.label.empty() || !row.setting) return row.label;
  return kSettingLines[*row.setting].label;
}

BoardCommandLine MakeCommandLine(const CommandLineRow& row, const SystemSettings& settings) {
  std::string text(row.text);
  if (row.setting) AppendText(text, settings.*kSettingLines[*row.setting].value);
  // The result points at the row instead of copying it, so the row must outlive the line; the
  // constant tables do.
  return {std::move(text), &row};
}

std::vector<BoardCommandLine> MakeCommandLines(std::span<const CommandLineRow> rows,
                                               const SystemSettings& settings) {
  std::vector<BoardCommandLine> lines;
  for (const CommandLineRow& row : rows) lines.push_back(MakeCommandLine(row, settings));
  return lines;
}

bool TakesASetting(std::span<const CommandLineRow> rows) {
  return std::any_of(rows.begin(), rows.end(),
                     [](const CommandLineRow& row) { return row.setting.has_value(); });
}

}  // namespace kelvane
