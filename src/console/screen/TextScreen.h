#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/OutputStream.h"
#include "console/screen/PrinterEcho.h"
#include "console/screen/Terminal.h"

namespace kelvane {

// Told once the screen has taken in a change of the terminal (a resize, or the
// continue after a stop), so that what must stay in view is shown again: the
// reply being typed. The print position is then where the terminal has its
// cursor, and the model knows no cell of the terminal's content.
class ScreenFollower {
 public:
  // `rowsDown`: after a resize that kept the number of rows, how many rows
  // lower the terminal now says its cursor is (a terminal that wraps lines
  // anew at the new width may push what is below them down); nullopt when
  // the terminal does not say, or the number of rows changed.
  virtual void TerminalChanged(bool continued, std::optional<int> rowsDown) = 0;

 protected:
  ~ScreenFollower() = default;
};

// The model of the PC text display: a grid of cells, the print position, the
// colours, the scrolling text window (every row but the last) and the soft-key
// line on the last row. It talks to the outside only through the Terminal seam
// and, when standard output is not the terminal, through standard output.
//
// Drawing reaches the terminal as runs of cells: glyphs that land side by side
// on one row are handed over in one WriteCells call, and a pending run is
// always handed over before any other call to the terminal, so the terminal
// sees the calls in the order the model made them.
//
// The display's cursor is kept apart from the print position: clearing, line
// endings, control bytes and every change of the cursor put it at the print
// position, while glyphs drawn under a hidden cursor leave it where it was.
// The error report (WriteDirect) starts there.
class TextScreen {
 public:
  // outputIsConsole: whether standard output is the terminal; when it is not,
  // PutChar writes its bytes to standardOutput instead of drawing them.
  TextScreen(Terminal& terminal, OutputStream& standardOutput, bool outputIsConsole);

  // Takes the display over: size and print position from the terminal. Draws
  // nothing; the first drawing operation sets the text window on the terminal
  // and scrolls it once when the cursor was found on the last row. A terminal
  // that reports no width or no height is taken as 80 by 25, one of a single
  // row as 2 rows (the soft-key row then lies beyond its edge).
  void StartScreen();
  void SetSoftKeyLine(bool on);
  void ClearScreen();
  // Each argument optional; error 5 when none is present or any is outside its
  // ColorRange, and then nothing changes. The border is checked and then has no
  // effect: a terminal has no border.
  void SetColors(std::optional<std::int16_t> foreground, std::optional<std::int16_t> background,
                 std::optional<std::int16_t> border);
  void PrintText(std::string_view text);
  void PrintLine(std::string_view text);
  void PutChar(std::uint8_t byte);
  void NewLine();
  void Beep();
  // Before a command: everything drawn is sent, the normal cursor is shown at
  // the print position (at the last column in the pending-wrap state) and the
  // terminal is handed over.
  void HandOverCursor();
  // After a command: takes the terminal back; the position the command left
  // becomes the print position (it may be on the last row), or the print
  // position stays when the terminal cannot tell; the cursor is hidden. What
  // the command drew is on the terminal but not in the model: no cell counts
  // as known until the program draws it again, and the program's later
  // drawing changes only the cells it writes. A resize while the command ran
  // is taken in here: the new size, and the soft-key line on its new row.
  void TakeBackCursor();
  // At the end: when the screen was used, the soft-key line goes off (its row,
  // when it was shown, blanked in the terminal's own colours at the release;
  // what is on the last row otherwise stays) and the cursor is shown at the
  // print position; in every case the terminal is then released.
  void EndScreen();

  // The error report's bytes, as the system's own console output writes them:
  // to standard output unchanged when it is redirected, otherwise at the
  // display's cursor in the colours the cells already have, CR to column 1, LF
  // to the next row (scrolling on the window's last row, a position on the last
  // row counting as that row), the print position following.
  void WriteDirect(std::string_view bytes);

  // The bytes that PutChar and PrintText draw go to echo as well (not when
  // standard output is redirected: then they are no drawing); nullptr: none.
  void SetPrinterEcho(PrinterEcho* echo) { printerEcho = echo; }
  // For the line editor: a reply's final drawing at Enter, for the echo.
  void EchoToPrinter(std::string_view bytes);

  // For the line editor: a byte drawn as its glyph whatever its value, always
  // on the screen even when standard output is redirected.
  void PutGlyph(std::uint8_t byte);
  // For the line editor: a cell drawn as PutGlyph draws, in its own attribute.
  void PutCell(Cell cell);
  // For the line editor: rows of the text window from top to bottom erased in
  // the current attribute (not written with blanks: a terminal that wraps
  // lines anew on a resize takes erased cells for no text, but blanks for text).
  // The print position stays.
  void EraseRows(int top, int bottom);
  // For the line editor: a line ending on the screen even when standard output
  // is redirected (the second line ending of a reply typed at the terminal).
  void NewLineOnScreen();
  // Shows the cursor at the print position in a shape, or hides it.
  void ShowCursor(CursorShape shape);
  ScreenPosition PrintPosition() const;
  // Row 1 to Rows(), column 1 to Columns() + 1 (the pending-wrap state). The
  // display's cursor goes there too.
  void SetPrintPosition(ScreenPosition position);
  // Takes a pending change of the terminal into the model, if there is one: a
  // resize, or the continue after a stop. A resize of a window that nothing
  // but the program wrote on since it was last cleared draws it again whole
  // at the new size: its rows from the top (moved up where the print position
  // no longer fits), each cut at the new width or made longer with blanks in
  // the colours of that clear, the print position on its cell. Otherwise the
  // change is handled like the take-back after a command: the terminal's
  // content is the truth and nothing of it is drawn over. The grid takes the new size with no cell
  // known; the print position goes where the terminal has its cursor (moved with the rows on a
  // resize, where the shell left it on a continue); a position on the new last
  // row is moved up by scrolling the whole screen one row, as at the start. The
  // text window is set for the new size, the soft-key line (when shown) is
  // drawn on its new row and the old one blanked where it still shows; then
  // the follower, if any, shows its reply again, and the drawing is sent.
  void ApplyResize();
  // The one that ApplyResize tells; nullptr: none.
  void SetFollower(ScreenFollower* newFollower) { follower = newFollower; }
  // Sends buffered drawing to the terminal and buffered bytes to standard
  // output; before every wait.
  void Flush();

  int Columns() const { return columns; }
  int Rows() const { return rows; }
  int WindowTop() const { return 1; }
  int WindowBottom() const { return rows - 1; }
  bool SoftKeysShown() const { return softKeysShown; }
  bool ScreenUsed() const { return screenUsed; }
  bool OutputIsConsole() const { return outputIsConsole; }
  std::uint8_t Attribute() const { return attribute; }
  int Foreground() const { return foreground; }
  int Background() const { return background; }
  // The column PrintText's fitting rule looks at: the print position's column,
  // or the output column when standard output is redirected.
  int OutputColumn() const;
  Cell CellAt(ScreenPosition position) const;
  // Whether the terminal shows the cell as the model has it: the program drew
  // it since the terminal's content last changed outside its hands (at the
  // start, a command, a resize, a continue).
  bool CellKnown(ScreenPosition position) const;

 private:
  // The terminal, with any pending run of cells handed over first.
  Terminal& Settled();
  void FlushRun();
  void CompleteStart();
  std::size_t IndexOf(ScreenPosition position) const;
  Cell& CellRef(ScreenPosition position);
  void DrawGlyph(std::uint8_t byte);
  void WrapIfPending();
  void StoreGlyph(Cell cell);
  void LineEnding();
  void LineFeed();
  void ScrollWindow();
  // The control table; false for a byte that is drawn as its glyph instead.
  bool RunControl(std::uint8_t byte);
  void OutputByte(std::uint8_t byte);
  void FollowWithCursor();
  void WriteRedirected(std::string_view bytes);
  void Tab();
  void DrawSoftKeyLine();
  void PlaceDisplayCursor(CursorShape shape);
  // The grid in a new size, with no cell known.
  void AdoptSize(ScreenSize size);
  // Whether every cell of the text window is known (CellKnown).
  bool WindowKnown() const;
  // After a resize of a window that is known: the grid in the new size with
  // what it held, and the screen drawn again from it (ApplyResize).
  void RedrawAtNewSize(ScreenSize size);
  // Where the print position and the display cursor go after a change.
  void FollowTerminalCursor(const TerminalChange& change);
  void AppendRedirected(std::uint8_t byte, std::string& out);

  Terminal& terminal;
  OutputStream& standardOutput;
  bool outputIsConsole;
  PrinterEcho* printerEcho = nullptr;
  int columns = 80;
  int rows = 25;
  int cursorRow = 1;
  int cursorColumn = 1;
  int foreground = 7;
  int background = 0;
  std::uint8_t attribute = 0x07;
  // The attribute the screen was last cleared in: what a redraw at a new size
  // fills the cells with that the old size did not have.
  std::uint8_t clearAttribute = 0x07;
  bool softKeysShown = false;
  bool screenUsed = false;
  // Set by StartScreen when the cursor was found on the last row.
  bool scrollAtFirstUse = false;
  // The column counted for redirected standard output.
  int outputColumn = 1;
  // Text on its way to redirected standard output with its line endings
  // made CR LF; kept from one print to the next, so a print allocates nothing.
  std::string redirected;
  // Where the display's cursor stands and how it looks, as last set.
  ScreenPosition displayCursor;
  CursorShape cursorShape = CursorShape::kHidden;
  std::vector<Cell> cells;
  // Per cell: whether the terminal shows it as the model has it.
  std::vector<bool> known;
  ScreenFollower* follower = nullptr;
  // Cells drawn but not yet handed to the terminal: one row, side by side.
  ScreenPosition runStart;
  std::vector<Cell> run;
};

}  // namespace kelvane
