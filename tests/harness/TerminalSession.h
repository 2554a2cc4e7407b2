#pragma once

// A program running in a real terminal emulator, as the cases that run on
// every emulator see it: libvterm fed from the harness's own pseudo-terminal
// (PtyProgram), or tmux, whose panes are pseudo-terminals of their own.
//
//   for (Emulator emulator : kEveryEmulator) {
//     SCOPED_TRACE(EmulatorName(emulator));
//     std::unique_ptr<TerminalSession> session = StartSession(emulator, options);
//     ASSERT_TRUE(session->WaitForRowText(1, "Night Owl>")) << session->Describe();
//     session->Resize(40, 10);
//     ...
//   }
//
// Only what every emulator offers is here: typing bytes, resizing, signals to
// the program, the cells with their colours, the cursor, and the exit status.
// Screen reads show the screen as the last Wait* or Refresh found it.

#include <sys/types.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "harness/PtyProgram.h"

namespace kelvane::testing {

enum class Emulator { kLibvterm, kTmux };
inline constexpr std::array kEveryEmulator = {Emulator::kLibvterm, Emulator::kTmux};
std::string_view EmulatorName(Emulator emulator);

class TerminalSession {
 public:
  virtual ~TerminalSession() = default;

  // The program's process (the one signals go to).
  virtual pid_t Pid() = 0;
  // Sends bytes as typed keys.
  virtual void Type(std::string_view bytes) = 0;
  // Resizes the terminal; the program gets SIGWINCH.
  virtual void Resize(int columns, int rows) = 0;
  virtual void Signal(int signalNumber) = 0;
  // Reads the screen afresh, then checks the condition, until it holds or the
  // deadline passes. When it gives up, Describe() begins with what names the
  // condition and how long the wait was.
  virtual bool WaitFor(const std::function<bool()>& condition,
                       Milliseconds timeout = kDefaultTimeout,
                       std::string_view what = "the test's condition") = 0;
  virtual std::optional<ExitStatus> WaitForExit(Milliseconds timeout = kDefaultTimeout) = 0;
  // Reads the screen afresh once.
  virtual void Refresh() = 0;

  virtual int Columns() = 0;
  virtual int Rows() = 0;
  virtual ScreenCell CellAt(int row, int column) = 0;
  virtual GridPosition CursorPosition() = 0;
  virtual bool CursorVisible() = 0;
  // The screen, the cursor and the exit status, for failure messages.
  virtual std::string Describe() = 0;
  // libvterm's own screen, for what only it can be asked (the modes, the
  // scrolling region); nullptr under tmux.
  virtual VirtualScreen* Emulated() { return nullptr; }

  // The row as UTF-8, one character per column, blanks included.
  std::string RowText(int row);
  bool WaitForText(std::string_view text, Milliseconds timeout = kDefaultTimeout);
  bool WaitForRowText(int row, std::string_view text, Milliseconds timeout = kDefaultTimeout);
};

// Starts options.arguments in the emulator with options.size,
// options.workingDirectory and exactly options.environment, except that under
// tmux TERM is tmux's own (tmux-256color), as it is for every program in tmux.
// The other options are libvterm's alone.
std::unique_ptr<TerminalSession> StartSession(Emulator emulator, const PtyOptions& options);

}  // namespace kelvane::testing
