#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/process/CommandRunner.h"
#include "console/process/ConsoleServices.h"
#include "console/process/ProcessLayer.h"
#include "console/reply/LineInput.h"
#include "console/screen/TextScreen.h"
#include "control/ControlContext.h"
#include "support/BoardFixture.h"
#include "support/FixedClock.h"
#include "support/RecordingCommandHost.h"
#include "support/RecordingTerminal.h"
#include "support/ScriptedKeyboard.h"
#include "support/StringOutputStream.h"

namespace kelvane::testing {

// Where the control program's console is in a ControlFixture.
enum class ConsoleKind {
  // Replies come from redirected input and the program's text goes to
  // standard output, as bytes a test compares whole.
  kRedirected,
  // The terminal is the console: keys from its keyboard, text on its screen.
  kTerminal,
};

// The control program in the test's own process, wired as the process wires
// it but on the seams' stand-ins: a board in a fresh directory (the current
// one), a scripted keyboard, a recording terminal, standard output as a
// string, a recording command host that starts nothing, a fixed clock whose
// waits pass at once, and a poll between steps without hot keys.
struct ControlFixture {
  explicit ControlFixture(const BoardFiles& boardFiles = {},
                          ConsoleKind kind = ConsoleKind::kRedirected);

  // The whole program on what was typed, as one burst, to whichever end it
  // reaches, through the process layer: its error stop writes the report.
  // Returns the exit status.
  int Run(std::string_view typed);
  // The commands started, each as the interpreter's arguments: {"-c", "go
  // NIGHTOWL"} for a command line, {} for the interpreter on its own.
  std::vector<std::vector<std::string>> CommandsRun() const;
  // What the sysop chose that ran each of them.
  std::vector<CommandChoice> ChoicesRun() const;
  // The error location that the last poll between steps recorded.
  ErrorLocation Location() const { return poll.CurrentLocation(); }

  BoardFixture board;
  bool redirected;
  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen;
  ScriptedKeyboard keys;
  LineInput lineInput;
  RecordingCommandHost host;
  CommandRunner commands;
  FixedClock clock;
  StepPoll poll{nullptr};
  ConsoleServices console;
  // For one entry point at a time; a whole Run keeps its own state.
  ProgramState state;
  FileChannels files;
  ControlContext context;
};

}  // namespace kelvane::testing
