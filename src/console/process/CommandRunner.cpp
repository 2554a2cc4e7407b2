/*
 * Turns one command line into an interpreter call and runs it with the console lent out.
 * RunCommandLine tags any error with the command text; RunCommand checks the length, picks the
 * interpreter, hands the console over, waits for the host and takes the console back before it
 * judges the result.
 */
#include "console/process/CommandRunner.h"

#include <algorithm>
#include <utility>

#include "common/AtScopeEnd.h"
#include "common/KelvaneError.h"

namespace kelvane {
namespace {

constexpr std::string_view kCommandSwitch = "/C ";
// One byte is kept for the closing carriage return: 128 - 3 - 1 = 124.
constexpr std::size_t kLongestCommand = CommandTail::kBufferSize - kCommandSwitch.size() - 1;

}  // namespace

CommandTail BuildCommandTail(std::string_view command) {
  CommandTail tail;
  if (!command.empty()) {
    if (command.size() > kLongestCommand) RaiseError(errors::kIllegalFunctionCall);
    std::copy(kCommandSwitch.begin(), kCommandSwitch.end(), tail.buffer.begin());
    std::copy(command.begin(), command.end(), tail.buffer.begin() + kCommandSwitch.size());
    tail.count = static_cast<std::uint8_t>(kCommandSwitch.size() + command.size());
  }
  // At the longest command count is 3 + 124 = 127, so the carriage return lands in the buffer's
  // last byte; for the empty command it is byte 0.
  tail.buffer[tail.count] = '\r';
  return tail;
}

CommandRunner::CommandRunner(TextScreen& textScreen, CommandHost& commandHost, HotKeys* runHotKeys,
                             std::vector<std::string> commandEnvironment,
                             ProgramLookup programLookUp)
    : screen(textScreen),
      host(commandHost),
      hotKeys(runHotKeys),
      environment(std::move(commandEnvironment)),
      lookUp(std::move(programLookUp)) {}

void CommandRunner::RunCommandLine(std::string_view command, CommandChoice choice) {
  WithErrorSubject(
      KelvaneError::Subject::Kind::kCommand, [command] { return std::string(command); },
      [&] { RunCommand(command, choice); });
}

void CommandRunner::RunCommand(std::string_view command, CommandChoice choice) {
  // Built before the hand-over, so a command that is too long raises its error while the console
  // is still the program's.
  const CommandTail tail = BuildCommandTail(command);
  CommandToRun toRun{choice, std::string(command), ChooseInterpreter(environment, lookUp).path, {}};
  if (tail.count > 0) {
    // The switch served only the length layout; the interpreter gets the bare command after -c.
    // With no arguments it starts interactively.
    toRun.arguments = {"-c", std::string(tail.Text().substr(kCommandSwitch.size()))};
  }

  CommandHost::StartResult result = CommandHost::StartResult::kFailed;
  {
    ConsoleHandOver();
    // The inner block ends before the switch below, so the console is back before an error is
    // raised.
    const AtScopeEnd takeBack([this] { ConsoleTakeBack(); });
    result = host.RunAndWait(toRun);
  }

  switch (result) {
    case CommandHost::StartResult::kStarted:
      return;
    case CommandHost::StartResult::kNoMemory:
      RaiseError(errors::kOutOfMemory);
    case CommandHost::StartResult::kFailed:
      RaiseError(errors::kIllegalFunctionCall);
  }
}

// The terminal's own settings come back with the cursor (the user's settings
// hold the break keys, ISIG, that the program switches off for itself). The
// fault handlers stay: they are the program's, and the command, a process of
// its own, starts with the default ones.
void CommandRunner::ConsoleHandOver() {
  if (hotKeys != nullptr) hotKeys->RemoveKeyboardWatcher();
  screen.HandOverCursor();
}

void CommandRunner::ConsoleTakeBack() {
  if (hotKeys != nullptr) hotKeys->InstallKeyboardWatcher();
  screen.TakeBackCursor();
  // Comes last, once the watcher is in and the screen has its terminal again.
  if (hotKeys != nullptr) hotKeys->TakeKeysTypedDuringCommand();
}

}  // namespace kelvane
