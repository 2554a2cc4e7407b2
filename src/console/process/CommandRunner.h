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

// What the sysop chose that runs a command line: a letter of the prompt (B, S,
// T), or E with the number of the utility taken from its menu.
struct CommandChoice {
  char letter = 0;
  // 1 to 10 for a utility, else 0.
  int utility = 0;

  friend bool operator==(const CommandChoice&, const CommandChoice&) = default;
};

// The record of what is run, made whole where the command line is run and
// handed down so: the host starts it and its log notes it, so that something
// more to be noted of a run is added here and where the record is made.
struct CommandToRun {
  CommandChoice choice;
  // As the board gives it; empty for the interactive shell.
  std::string commandLine;
  // What is started: the interpreter, and its arguments after its name.
  std::string interpreter;
  std::vector<std::string> arguments;
};

// How a command is started on this host: the interpreter with its arguments and
// the environment, waited for. A seam so that tests can record the calls.
class CommandHost {
 public:
  enum class StartResult { kStarted, kNoMemory, kFailed };
  virtual ~CommandHost() = default;
  virtual StartResult RunAndWait(const CommandToRun& command) = 0;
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
  // choice: what the sysop chose that runs it, for the record.
  void RunCommandLine(std::string_view command, CommandChoice choice);

 private:
  // RunCommandLine, whose errors leave with the command line.
  void RunCommand(std::string_view command, CommandChoice choice);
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
