#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "harness/TerminalSession.h"

namespace kelvane::testing {

// A program in a pane of its own tmux server (tmux -L <unique name> -f
// /dev/null, no status line, the pane kept once the program ends), started by
// exit_recorder, which tells its process id and how it ended: tmux may show a
// pane dead without ever giving its status. Keys go in with send-keys -H, byte for byte; the screen
// is read with capture-pane -p -e -N, the cursor with display-message; a resize is resize-window.
// The server ends with the session.
class TmuxSession final : public TerminalSession {
 public:
  explicit TmuxSession(const PtyOptions& options);
  ~TmuxSession() override;
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  pid_t Pid() override { return pid; }
  void Type(std::string_view bytes) override;
  void Resize(int columns, int rows) override;
  void Signal(int signalNumber) override;
  bool WaitFor(const std::function<bool()>& condition, Milliseconds timeout,
               std::string_view what) override;
  std::optional<ExitStatus> WaitForExit(Milliseconds timeout) override;
  void Refresh() override;
  int Columns() override { return columns; }
  int Rows() override { return rows; }
  ScreenCell CellAt(int row, int column) override;
  GridPosition CursorPosition() override { return cursor; }
  bool CursorVisible() override { return cursorVisible; }
  std::string Describe() override;

 private:
  // Runs one tmux command line (commands joined with ";") against this
  // server and returns what it printed; throws when tmux fails.
  std::string Tmux(const std::vector<std::string>& arguments);

  std::string socketName;
  std::filesystem::path recordDirectory;
  std::filesystem::path record;
  pid_t pid = -1;
  int columns;
  int rows;
  std::vector<std::vector<ScreenCell>> cells;
  GridPosition cursor;
  bool cursorVisible = true;
  std::optional<ExitStatus> exitStatus;
  // What the last wait that gave up waited for; empty while none has.
  std::string gaveUp;
};

}  // namespace kelvane::testing
