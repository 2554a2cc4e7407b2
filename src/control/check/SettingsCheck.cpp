/*
 * Checks the settings file. The run's own reader fills check.state.settings first, and everything
 * after it draws on that: the list of fields, the branch taken at the start and the command lines
 * shown for the prompt's commands. A reading that failed adds its failure and says nothing of
 * start or commands, as the settings would be incomplete. Line ends, same names and comma cuts are
 * checked last, however the reading went.
 */
#include <span>

#include "common/KelvaneError.h"
#include "control/Board.h"
#include "control/BoardReading.h"
#include "control/PromptCommands.h"
#include "control/check/FileChecks.h"

namespace kelvane {
namespace {

std::string CommandShown(const BoardCheckContext& check, const std::string& command) {
  if (command.empty()) return "the interpreter on its own (an empty command)";
  return InQuotes(check.host.shown(command));
}

// The command lines a command runs, as the settings make them.
std::string RunsShown(const BoardCheckContext& check, std::span<const CommandLineRow> rows) {
  std::string shown;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    try {
      const BoardCommandLine line = MakeCommandLine(rows[index], check.state.settings);
      shown += (shown.empty() ? "" : ", then ") + CommandShown(check, line.text);
    } catch (const KelvaneError&) {
      return "nothing: its " + (index == 0 ? "first line" : "line " + std::to_string(index + 1)) +
             " is too long to be made";
    }
  }
  return shown;
}

}  // namespace

void CheckSettings(BoardCheckContext& check) {
  BoardFileReading& file = check.settings;
  const SystemSettings& settings = check.state.settings;
  ReadAsARun(check, file, RunStage::kSettings, [&](FileChannels& channels, StepCounter& steps) {
    ReadSystemSettings(channels, check.state.settings, steps);
  });
  check.text += file.Name() + ": the settings\n";
  if (!file.Opened()) check.text += "  (not read)\n";
  std::vector<std::string> labels;
  for (const SettingLine& line : kSettingLines) labels.emplace_back(line.label);
  // Field n of the file is row n of kSettingLines, so one index serves the line number, the label
  // and the member that holds the value. Fields the reading did not reach are left out.
  for (std::size_t index = 0; index < file.FieldsRead(); ++index) {
    const SettingLine& line = kSettingLines[index];
    check.text += "  line " + std::to_string(file.LineOfField(index)) + ", " + labels[index] +
                  ": " + check.host.shown(settings.*line.value) + (line.used ? "" : " (not used)") +
                  "\n";
  }
  // A file that was neither opened nor failed takes neither branch: ReadAsARun has noted a FIFO or
  // a device as its own problem.
  if (file.Failure()) {
    AddReadFailure(check, file, RunStage::kSettings,
                   "the file ends after " + std::to_string(file.FieldsRead()) + " of its " +
                       std::to_string(kSettingLines.size()) + " settings");
  } else if (file.Opened()) {
    check.text += "  at the start: ";
    switch (StartBranchOf(settings)) {
      case StartBranch::kMainScreen:
        check.text += "the main screen\n";
        break;
      case StartBranch::kEditorFirst:
        check.text += "the editor command, then the main screen\n";
        break;
      case StartBranch::kRefused:
        check.text += "neither YES nor NO: the run ends\n";
        // Dereferenced untested: ColorSwitchProblem has to give a problem whenever StartBranchOf
        // refuses, which holds while that branch depends on the colour switch alone.
        AddProblem(check, file, file.LineOfField(0),
                   *ColorSwitchProblem(settings.colorSwitch, check.host));
        break;
    }
    for (const PromptCommand& command : kPromptCommands) {
      if (TakesASetting(command.lines)) {
        check.text += "  " + std::string(command.reply.text) +
                      " runs: " + RunsShown(check, command.lines) + "\n";
      }
    }
  }
  CheckLineEnds(check, file);
  CheckSameNames(check, file);
  CheckCommaCuts(check, file, labels);
}

}  // namespace kelvane
