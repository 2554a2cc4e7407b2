#include <optional>

#include "common/KelvaneError.h"
#include "console/process/CommandRunner.h"
#include "control/Board.h"
#include "control/CommandProgram.h"
#include "control/check/FileChecks.h"

namespace kelvane {
namespace {

// Where a command line of the board stands and what runs it.
struct CheckedCommand {
  std::string command;
  const BoardFileReading* file;
  int line;
  std::string label;  // "utility 3", "the editor command", ...
  bool runsAtStart;
};

bool EditorRunsFirst(const BoardCheckContext& check) {
  return check.settings.Opened() && !check.settings.Failure() &&
         StartBranchOf(check.state.settings) == StartBranch::kEditorFirst;
}

// Every command line runs through the interpreter; one that cannot be
// started stops a run at its first command.
void CheckInterpreter(BoardCheckContext& check) {
  const std::string interpreter = FindInterpreter(check.host.environment);
  check.text += "Commands run through the interpreter " + interpreter + "\n";
  const std::string asStarted =
      interpreter.find('/') == std::string::npos ? "./" + interpreter : interpreter;
  if (check.host.foundOnPath(asStarted)) return;
  const bool editorFirst = EditorRunsFirst(check);
  check.problems.push_back(
      {"kelvane", 0,
       "the command interpreter " + Quoted(interpreter) + " is no program that can be started",
       editorFirst ? Effect::kStopsAtStart : Effect::kStopsAtCommand,
       editorFirst ? RunStage::kEditorAtStart : RunStage::kCommands,
       ErrorStop(errors::kIllegalFunctionCall), errors::kIllegalFunctionCall});
}

void CheckCommand(BoardCheckContext& check, const CheckedCommand& command) {
  try {
    BuildCommandTail(command.command);
  } catch (const KelvaneError& error) {
    AddProblem(check, *command.file, command.line,
               command.label + " is " + std::to_string(command.command.size()) +
                   " characters, over the 124 of a command line",
               command.runsAtStart ? Effect::kStopsAtStart : Effect::kStopsAtCommand,
               command.runsAtStart ? RunStage::kEditorAtStart : RunStage::kCommands,
               ErrorStop(error.Key()), error.Key());
    return;
  }
  const std::optional<std::string> program = ProgramOf(command.command);
  if (!program || check.host.foundOnPath(*program)) return;
  AddProblem(check, *command.file, command.line,
             Quoted(check.host.shown(*program)) + ", the program of " + command.label +
                 ", is not found on PATH; the interpreter may still run it");
}

}  // namespace

void CheckCommands(BoardCheckContext& check) {
  CheckInterpreter(check);
  std::vector<CheckedCommand> commands;
  const BoardFileReading& utilities = check.utilityList;
  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    const std::size_t index = static_cast<std::size_t>(number - 1);
    if (index >= utilities.FieldsRead()) break;
    commands.push_back({check.state.utilityCommands[number], &utilities,
                        utilities.LineOfField(index), "utility " + std::to_string(number), false});
  }
  const BoardFileReading& settingsFile = check.settings;
  const SystemSettings& settings = check.state.settings;
  if (!settingsFile.Failure() && settingsFile.Opened()) {
    const bool editorFirst = EditorRunsFirst(check);
    const auto add = [&](const BoardCommandLine& line, std::string_view label, bool runsAtStart) {
      commands.push_back({line.text, &settingsFile, settingsFile.LineOfField(*line.setting),
                          std::string(label), runsAtStart});
    };
    try {
      const auto bbs = BbsCommandLines(settings);
      add(bbs[0], "the BBS command", false);
      add(bbs[1], kSettingLines[kAfterBbsSetting].label, false);
    } catch (const KelvaneError& error) {
      AddProblem(check, settingsFile, settingsFile.LineOfField(kBbsArgumentSetting),
                 "the BBS command would pass the 32,767 bytes of a text", Effect::kStopsAtCommand,
                 RunStage::kCommands, ErrorStop(error.Key()), error.Key());
    }
    add(EditorCommandLine(settings), kSettingLines[kEditorSetting].label, editorFirst);
  }
  for (const CheckedCommand& command : commands) CheckCommand(check, command);
}

}  // namespace kelvane
