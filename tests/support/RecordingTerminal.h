#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen/Terminal.h"

namespace kelvane::testing {

// One call made to a RecordingTerminal, with its arguments. Fields that the
// kind of call does not use keep their defaults.
struct TerminalCall {
  enum class Kind {
    kSize,
    kTakeChange,
    kQueryCursor,
    kSetTextWindow,
    kWriteCells,
    kClearRows,
    kScrollUp,
    kSetCursor,
    kBell,
    kFlush,
    kHandOver,
    kTakeBack,
    kRelease,
  };
  Kind kind = Kind::kSize;
  ScreenPosition at;                         // WriteCells, SetCursor
  int top = 0;                               // SetTextWindow, ClearRows, ScrollUp, Release
  int bottom = 0;                            // SetTextWindow, ClearRows, ScrollUp
  std::uint8_t attribute = 0;                // ClearRows, ScrollUp
  std::vector<Cell> cells;                   // WriteCells
  CursorShape shape = CursorShape::kHidden;  // SetCursor

  // A readable form for failure messages, e.g. `WriteCells 3,1 "abc"`.
  std::string Describe() const;
};

// An in-memory terminal: every call is applied to its own grid of cells and its
// own cursor, so a test can assert what the display shows, and recorded in
// order, so a test can assert what was sent. Calls outside the grid, and
// drawing while the terminal is handed to a command or after it was released,
// fail the running test. Like the real back end, HandOver gives the command the
// whole screen and a visible cursor, TakeBack puts the program's text window
// back and hides the cursor, and Release leaves the whole screen as the
// scrolling region with the cursor shown, the row it is told to blank (its
// number in `top`, else 0) blanks in the terminal's own colours, the
// default cell's.
class RecordingTerminal : public Terminal {
 public:
  explicit RecordingTerminal(ScreenSize size = {});

  // Terminal
  ScreenSize Size() override;
  std::optional<TerminalChange> TakeChange() override;
  std::optional<ScreenPosition> QueryCursor() override;
  void SetTextWindow(int top, int bottom) override;
  void WriteCells(ScreenPosition at, std::span<const Cell> cells) override;
  void ClearRows(int top, int bottom, std::uint8_t attribute) override;
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override;
  void SetCursor(ScreenPosition at, CursorShape shape) override;
  void Bell() override;
  void StateColorsAnew() override;
  void Flush() override;
  void HandOver() override;
  std::optional<ScreenPosition> TakeBack() override;
  void Release(std::optional<int> blankRow) override;

  // Setting up the terminal as a test needs it.
  // A new size at once, the grid keeping what fits (no resize is queued).
  void SetSize(ScreenSize size);
  // The terminal is resized now (the grid keeps what fits, the cursor stays
  // on its row unless the row is gone) and the next TakeChange reports it
  // once, with the cursor before and after, as the real back end asks it.
  void QueueResize(ScreenSize size);
  // The terminal comes back after a stop, the cursor where the shell left it:
  // the next TakeChange reports the continue once.
  void QueueContinue(ScreenPosition cursorLeft);
  // What QueryCursor answers. By default the terminal's own cursor, as a real
  // terminal reports it; nullopt for a terminal that cannot tell.
  void AnswerQueryCursor(std::optional<ScreenPosition> answer);
  // What TakeBack answers; by default the terminal's own cursor.
  void AnswerTakeBack(std::optional<ScreenPosition> answer);
  // Draws text as a command would while it owns the terminal: straight into
  // the grid, not recorded, the cursor left after the text.
  void DrawAsCommand(ScreenPosition at, std::string_view text, std::uint8_t attribute = 0x07);
  // Moves the cursor as a command would (not recorded).
  void MoveCursorAsCommand(ScreenPosition at);

  // What the display shows.
  ScreenSize CurrentSize() const { return size; }
  Cell CellAt(ScreenPosition at) const;
  // The glyphs of a row as a string; trailing blanks cut off unless keepTrailing.
  std::string RowText(int row, bool keepTrailing = false) const;
  // True when every cell of the row is a blank in the attribute.
  bool RowIsBlank(int row, std::uint8_t attribute) const;
  ScreenPosition Cursor() const { return cursor; }
  CursorShape Shape() const { return shape; }
  int WindowTop() const { return windowTop; }
  int WindowBottom() const { return windowBottom; }
  bool HandedOver() const { return handedOver; }
  bool Released() const { return released; }

  // What was sent.
  const std::vector<TerminalCall>& Calls() const { return calls; }
  // Forgets the calls recorded so far (the grid and cursor stay).
  void ClearCalls() { calls.clear(); }
  int CountOf(TerminalCall::Kind kind) const;
  // The kinds of the calls in order, for sequence assertions.
  std::vector<TerminalCall::Kind> Kinds() const;
  // All recorded calls, one Describe() per line.
  std::string Transcript() const;
  int BellCount() const { return CountOf(TerminalCall::Kind::kBell); }
  // How often the program asked for its colours to be named in full (not a
  // recorded call: it draws nothing of its own).
  int ColorsStatedAnew() const { return colorsStatedAnew; }
  int FlushCount() const { return CountOf(TerminalCall::Kind::kFlush); }
  int HandOverCount() const { return CountOf(TerminalCall::Kind::kHandOver); }
  int TakeBackCount() const { return CountOf(TerminalCall::Kind::kTakeBack); }
  int ReleaseCount() const { return CountOf(TerminalCall::Kind::kRelease); }

 private:
  TerminalCall& Record(TerminalCall::Kind kind);
  Cell& CellRef(ScreenPosition at);
  bool RowsInside(int top, int bottom) const;
  void CheckOwned(const char* what) const;
  void Resize(ScreenSize newSize);

  ScreenSize size;
  std::vector<Cell> grid;
  ScreenPosition cursor;
  CursorShape shape = CursorShape::kNormal;
  int windowTop = 1;
  int windowBottom;
  bool handedOver = false;
  // The text window in force when the terminal was handed over.
  std::pair<int, int> programWindow{1, 1};
  bool released = false;
  std::optional<TerminalChange> pendingChange;
  std::optional<std::optional<ScreenPosition>> queryAnswer;
  std::optional<std::optional<ScreenPosition>> takeBackAnswer;
  std::vector<TerminalCall> calls;
  int colorsStatedAnew = 0;
};

}  // namespace kelvane::testing
