/*
 * Checks the command interpreter first, then gathers the board's command lines, from the utility
 * list and from the settings, and passes each to CommandLineProblems. Every line carries its label
 * and its place in the file, so that a problem can be reported where the sysop finds it. Whether
 * the editor runs first decides if a fault stops the run at its start or only at a command. The
 * utility list and the settings must have been read into the context before.
 */
#include <optional>

#include "common/KelvaneError.h"
#include "console/process/CommandRunner.h"
#include "console/process/Interpreter.h"
#include "control/Board.h"
#include "control/CommandProgram.h"
#include "control/PromptCommands.h"
#include "control/check/FileChecks.h"

namespace kelvane {
namespace {

// Where a command line of the board stands and what runs it.
struct CheckedCommand {
  std::string command;
  // Points to a reading inside the BoardCheckContext, which must outlive this entry.
  const BoardFileReading* file;
  int line;
  std::string label;  // "utility 3", "the editor command", ...
  bool runsAtStart;
};

// False when the settings were not read to their end: a run stops at that error and never gets to
// choose a branch.
bool EditorRunsFirst(const BoardCheckContext& check) {
  return check.settings.Opened() && !check.settings.Failure() &&
         StartBranchOf(check.state.settings) == StartBranch::kEditorFirst;
}

// Tells how the interpreter's path came from the name in the environment. The result is empty when
// the path is the one named, as there is nothing to explain.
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
  // A path without a slash means a file in the board directory, but findProgram looks for a bare
  // name on PATH. So COMMAND.COM is asked for as ./COMMAND.COM, while /bin/sh goes through
  // unchanged.
  const std::string asStarted =
      interpreter.path.find('/') == std::string::npos ? "./" + interpreter.path : interpreter.path;
  if (check.host.findProgram(asStarted)) return;
  const bool editorFirst = EditorRunsFirst(check);
  // The empty file name makes the report put this under the program's name. After NO the editor is
  // the first command, so the same fault moves from the commands to the start of the run.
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

// The command lines of a command that come from the settings, made as a run
// makes them all at once: when one passes the length of a text, that is the
// problem, and none of them is run.
std::vector<CheckedCommand> SettingsLinesOf(BoardCheckContext& check, const PromptCommand& command,
                                            bool runsAtStart) {
  const BoardFileReading& file = check.settings;
  std::vector<CheckedCommand> lines;
  for (const CommandLineRow& row : command.lines) {
    // A row without a setting has no line in the settings file that a problem could point to.
    if (!row.setting) continue;
    const int line = file.LineOfField(*row.setting);
    const std::string label(LabelOf(row));
    try {
      lines.push_back(
          {MakeCommandLine(row, check.state.settings).text, &file, line, label, runsAtStart});
    } catch (const KelvaneError& error) {
      AddProblem(check, file, line, label + " would pass the 32,767 bytes of a text",
                 Effect::kStopsAtCommand, RunStage::kCommands, ErrorStop(error.Key()), error.Key());
      // Lines made before the failing one are dropped too, so they are not checked as if a run
      // could reach them.
      return {};
    }
  }
  return lines;
}

}  // namespace

void CheckCommands(BoardCheckContext& check) {
  CheckInterpreter(check);
  std::vector<CheckedCommand> commands;
  const BoardFileReading& utilities = check.utilityList;
  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    const std::size_t index = static_cast<std::size_t>(number - 1);
    // A list that was cut short is still checked as far as it was read: with 3 fields, utility 4
    // has index 3 and ends the loop.
    if (index >= utilities.FieldsRead()) break;
    commands.push_back({check.state.utilityCommands[number], &utilities,
                        utilities.LineOfField(index), "utility " + std::to_string(number), false});
  }
  const BoardFileReading& settingsFile = check.settings;
  // Settings count only as a whole. Both tests are needed: a file that ReadAsARun declined to open
  // has no failure, yet was not read either.
  if (!settingsFile.Failure() && settingsFile.Opened()) {
    for (const PromptCommand& command : kPromptCommands) {
      const bool runsAtStart = command.entry == kEntryAfterNo && EditorRunsFirst(check);
      const std::vector<CheckedCommand> lines = SettingsLinesOf(check, command, runsAtStart);
      commands.insert(commands.end(), lines.begin(), lines.end());
    }
  }
  for (const CheckedCommand& command : commands) CheckCommand(check, command);
}

}  // namespace kelvane
