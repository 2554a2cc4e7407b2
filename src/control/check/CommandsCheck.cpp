#include <optional>

#include "common/KelvaneError.h"
#include "console/process/CommandRunner.h"
#include "console/process/Interpreter.h"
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

std::string HowFound(const BoardCheckHost& host, const Interpreter& interpreter) {
  const std::string named = FromOutside(host, interpreter.name, true);
  switch (interpreter.source) {
    case Interpreter::Source::kAsNamed:
      return "";
    case Interpreter::Source::kFoundOnPath:
      return " (named " + named + ", found on PATH)";
    case Interpreter::Source::kComspecAsIs:
      return " (named " + named + " by COMSPEC, not found on PATH: taken from the board directory)";
    case Interpreter::Source::kShellFallback:
      return " (SHELL names " + named + ", which is not found on PATH)";
  }
  return "";
}

// Every command line runs through the interpreter; one that cannot be
// started stops a run at its first command, whichever that is.
void CheckInterpreter(BoardCheckContext& check) {
  const Interpreter interpreter = ChooseInterpreter(check.host.environment, check.host.findProgram);
  check.text += "Commands run through the interpreter " +
                FromOutside(check.host, interpreter.path, false) +
                HowFound(check.host, interpreter) + "\n";
  const std::string asStarted =
      interpreter.path.find('/') == std::string::npos ? "./" + interpreter.path : interpreter.path;
  if (check.host.findProgram(asStarted)) return;
  const bool editorFirst = EditorRunsFirst(check);
  check.problems.push_back({"", 0,
                            "the command interpreter " +
                                FromOutside(check.host, interpreter.path, true) +
                                " is no program that can be started",
                            editorFirst ? Effect::kStopsAtStart : Effect::kStopsAtCommand,
                            editorFirst ? RunStage::kInterpreterAtStart : RunStage::kCommands,
                            ErrorStop(errors::kIllegalFunctionCall), errors::kIllegalFunctionCall});
}

void CheckCommand(BoardCheckContext& check, const CheckedCommand& command) {
  for (ValueProblem& problem :
       CommandLineProblems(command.command, command.label, check.host, command.runsAtStart)) {
    AddProblem(check, *command.file, command.line, std::move(problem));
  }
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
