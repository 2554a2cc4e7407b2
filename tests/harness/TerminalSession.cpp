/*
 * Puts two terminal emulators behind one interface, so that a test can run unchanged on either.
 * StartSession picks the implementation: VtermSession here forwards each call to the PtyProgram it
 * owns, and TmuxSession does its own work. The text helpers of the base class are built only on
 * the virtual calls, so they serve both.
 */
#include "harness/TerminalSession.h"

#include "harness/TmuxSession.h"

namespace kelvane::testing {

namespace {

// libvterm behind the harness's own pseudo-terminal.
class VtermSession final : public TerminalSession {
 public:
  explicit VtermSession(const PtyOptions& options) : program(options) {}

  pid_t Pid() override { return program.Pid(); }
  void Type(std::string_view bytes) override { program.Type(bytes); }
  void Resize(int columns, int rows) override { program.Resize(columns, rows); }
  void Signal(int signalNumber) override { program.Signal(signalNumber); }
  bool WaitFor(const std::function<bool()>& condition, Milliseconds timeout,
               std::string_view what) override {
    return program.WaitFor(condition, timeout, what);
  }
  std::optional<ExitStatus> WaitForExit(Milliseconds timeout) override {
    return program.WaitForExit(timeout);
  }
  void Refresh() override { program.Running(); }
  int Columns() override { return program.Screen().Columns(); }
  int Rows() override { return program.Screen().Rows(); }
  ScreenCell CellAt(int row, int column) override { return program.Screen().CellAt(row, column); }
  GridPosition CursorPosition() override { return program.Screen().CursorPosition(); }
  bool CursorVisible() override { return program.Screen().CursorVisible(); }
  std::string Describe() override { return "libvterm " + program.Describe(); }
  VirtualScreen* Emulated() override { return &program.Screen(); }

 private:
  PtyProgram program;
};

}  // namespace

std::string_view EmulatorName(Emulator emulator) {
  return emulator == Emulator::kTmux ? "tmux" : "libvterm";
}

// Joins the cells as last read; it does not refresh the screen itself.
std::string TerminalSession::RowText(int row) {
  std::string text;
  for (int column = 1; column <= Columns(); ++column) text += CellAt(row, column).Utf8();
  return text;
}

bool TerminalSession::WaitForText(std::string_view text, Milliseconds timeout) {
  // Rows() is asked again on every check, so a resize during the wait is followed. Each row is
  // searched alone, so text that wraps onto the next row is not found.
  return WaitFor(
      [&] {
        for (int row = 1; row <= Rows(); ++row) {
          if (RowText(row).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout, "the text \"" + Printable(text) + "\" on the screen");
}

bool TerminalSession::WaitForRowText(int row, std::string_view text, Milliseconds timeout) {
  // The size check must come first: under tmux CellAt throws for a row below the pane, while here
  // such a row just means not yet.
  return WaitFor([&] { return row <= Rows() && RowText(row).find(text) != std::string::npos; },
                 timeout, "row " + std::to_string(row) + " to show \"" + Printable(text) + "\"");
}

std::unique_ptr<TerminalSession> StartSession(Emulator emulator, const PtyOptions& options) {
  if (emulator == Emulator::kTmux) return std::make_unique<TmuxSession>(options);
  return std::make_unique<VtermSession>(options);
}

}  // namespace kelvane::testing
