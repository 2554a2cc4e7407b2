#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kelvane {

// 1-based row and column.
struct ScreenPosition {
  int row = 1;
  int column = 1;
  bool operator==(const ScreenPosition&) const = default;
};

struct ScreenSize {
  int columns = 80;
  int rows = 25;
  bool operator==(const ScreenSize&) const = default;
};

// One cell of the display: a code page 437 byte and a PC attribute byte
// (bit 7 blink, bits 6-4 background, bits 3-0 foreground).
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { kHidden, kNormal, kInsert };

// What changed under the program since it last looked (Terminal::TakeChange).
struct TerminalChange {
  ScreenSize size;
  // The terminal was given back to the program after a stop: the shell, and
  // whatever else ran meanwhile, wrote on it. Otherwise it was resized.
  bool continued = false;
  // Where the terminal has its cursor now, asked after the change, and where
  // it had it just before (a resize may move the rows and the cursor with
  // them); nullopt when unknown.
  std::optional<ScreenPosition> cursor;
  std::optional<ScreenPosition> cursorBefore;
  bool operator==(const TerminalChange&) const = default;
};

// The display as the screen model sees it: cells out, nothing else. The POSIX
// back end turns these calls into as few control sequences as it can; tests
// use a recording terminal; with no terminal at all a null terminal draws nothing.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // The size as found now (columns and rows capped at 255); 80 by 25 when
  // there is no terminal.
  virtual ScreenSize Size() = 0;
  // A resize, or the continue after a stop, noted since the last call; a
  // resize that left the size as it was is none.
  virtual std::optional<TerminalChange> TakeChange() = 0;
  // Where the terminal's cursor stands; nullopt when the terminal cannot tell.
  virtual std::optional<ScreenPosition> QueryCursor() = 0;

  // Rows top to bottom form the text window, the only rows ScrollUp moves.
  virtual void SetTextWindow(int top, int bottom) = 0;
  // Writes cells from a position on, all on that row.
  virtual void WriteCells(ScreenPosition at, std::span<const Cell> cells) = 0;
  // Blanks whole rows in an attribute.
  virtual void ClearRows(int top, int bottom, std::uint8_t attribute) = 0;
  // Moves rows top+1..bottom up by one row; row bottom becomes blanks.
  virtual void ScrollUp(int top, int bottom, std::uint8_t attribute) = 0;
  // Where the display's cursor stands and how it looks. Writing cells does not
  // move it: after a flush the terminal's cursor is where this last put it.
  virtual void SetCursor(ScreenPosition at, CursorShape shape) = 0;
  virtual void Bell() = 0;
  // The program set its colours anew (at every prompt): the next drawing
  // names them in full, not only what changed, since the terminal may have
  // lost them (one attached to a serial line after the start never saw them).
  virtual void StateColorsAnew() = 0;
  // Sends what is buffered. Called before the program waits and before it ends.
  virtual void Flush() = 0;

  // Around a command: gives the terminal its own settings with the cursor shown
  // at the display cursor in the normal shape, and takes it back afterwards,
  // returning where the command left the cursor (nullopt when unknown), with
  // every mode the program draws by set again, whatever the command left.
  virtual void HandOver() = 0;
  virtual std::optional<ScreenPosition> TakeBack() = 0;
  // At the end: the terminal's own settings, the full scrolling region,
  // origin and insert mode off, autowrap on, colours reset and the cursor
  // shown in the shape found at the start (the default where the terminal
  // does not say), also when a command was the last to touch the terminal.
  // `blankRow`, a row the program kept for itself (the soft-key line while it
  // is shown), is blanked after the colours are reset, so in the terminal's
  // own colours, never in the program's; not while a command has the
  // terminal, whose screen it then is.
  virtual void Release(std::optional<int> blankRow) = 0;
};

}  // namespace kelvane
