#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/hotkeys/HotKeys.h"
#include "console/process/Interpreter.h"
#include "console/screen/TextScreen.h"

namespace kelvane {

// How a command is started on this host: the interpreter with its arguments and
// the environment, waited for. A seam so that tests can record the calls.
class CommandHost {
 public:
  enum class StartResult { kStarted, kNoMemory, kFailed };
  virtual ~CommandHost() = default;
  virtual StartResult RunAndWait(const std::string& interpreter,
                                 const std::vector<std::string>& arguments) = 0;
};

// The argument text for the interpreter in its fixed layout: count text bytes
// ("/C " and the command, or none for the empty command), then a carriage
// return, in one buffer of 128 bytes. That buffer limits a command to 124
// characters.
struct CommandTail {
  static constexpr std::size_t kBufferSize = 128;
  std::uint8_t count = 0;
  std::array<char, kBufferSize> buffer{};

  std::string_view Text() const { return {buffer.data(), count}; }
};

// Error 5 for a command of more than 124 characters.
CommandTail BuildCommandTail(std::string_view command);

// Runs command lines through the command interpreter on the same terminal,
// handing the console over to the command and taking it back around it. A
// command line runs as `interpreter -c command`; the empty command starts the
// interpreter alone, to be used interactively until the operator leaves it.
class CommandRunner {
 public:
  // The screen hands its terminal to the command and takes it back
  // (HandOverCursor, TakeBackCursor). hotKeys: the keyboard watcher that goes
  // out before the command and in again after it; nullptr when the run has none.
  // lookUp finds an interpreter named without a slash (ChooseInterpreter).
  CommandRunner(TextScreen& screen, CommandHost& host, HotKeys* hotKeys,
                std::vector<std::string> environment, ProgramLookup lookUp);
  // Error 5 for a command over 124 characters (nothing runs) or one that cannot
  // be started, error 7 when the start fails for lack of memory or processes.
  // Whatever the command itself does or returns, the call returns normally.
  void RunCommandLine(std::string_view command);

 private:
  // RunCommandLine, whose errors leave with the command line.
  void RunCommand(std::string_view command);
  // The console goes to the command and comes back in these two places only;
  // the console is taken back also when the command could not be started.
  void ConsoleHandOver();
  void ConsoleTakeBack();

  TextScreen& screen;
  CommandHost& host;
  HotKeys* hotKeys;
  std::vector<std::string> environment;
  ProgramLookup lookUp;
};

}  // namespace kelvane
