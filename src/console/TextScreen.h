#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/OutputStream.h"
#include "console/Terminal.h"

namespace kelvane {

// The model of the PC text display: a grid of cells, the print position, the
// colours, the scrolling text window (every row but the last) and the soft-key
// line on the last row. It talks to the outside only through the Terminal seam
// and, when standard output is not the terminal, through standard output.
class TextScreen {
 public:
  // outputIsConsole: whether standard output is the terminal; when it is not,
  // PutChar writes its bytes to standardOutput instead of drawing them.
  TextScreen(Terminal& terminal, OutputStream& standardOutput, bool outputIsConsole);

  // Takes the display over: size and print position from the terminal. Draws nothing.
  void StartScreen();
  void SetSoftKeyLine(bool on);
  void ClearScreen();
  // Each argument optional; error 5 when none is present or any is out of
  // range, and then nothing changes.
  void SetColors(std::optional<std::int16_t> foreground, std::optional<std::int16_t> background,
                 std::optional<std::int16_t> border);
  void PrintText(std::string_view text);
  void PrintLine(std::string_view text);
  void PutChar(std::uint8_t byte);
  void NewLine();
  void Beep();
  void HandOverCursor();
  void TakeBackCursor();
  void EndScreen();

  // The error report's bytes, as the system's own console output writes them:
  // to standard output when it is redirected, otherwise at the display's cursor
  // in the colours the cells already have, CR LF moving the print position to
  // the next row (scrolling on the window's last row).
  void WriteDirect(std::string_view bytes);

  // For the line editor: a byte drawn as its glyph whatever its value, always
  // on the screen even when standard output is redirected.
  void PutGlyph(std::uint8_t byte);
  // Shows the cursor at the print position in a shape, or hides it.
  void ShowCursor(CursorShape shape);
  ScreenPosition PrintPosition() const;
  void SetPrintPosition(ScreenPosition position);
  // Takes a pending terminal resize into the model, if there is one.
  void ApplyResize();
  // Sends buffered drawing to the terminal; before every wait.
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
  int Border() const { return border; }
  // The column PrintText's fitting rule looks at: the print position's column,
  // or the output column when standard output is redirected.
  int OutputColumn() const;
  Cell CellAt(ScreenPosition position) const;

 private:
  Terminal& terminal;
  OutputStream& standardOutput;
  bool outputIsConsole;
  int columns = 80;
  int rows = 25;
  int cursorRow = 1;
  int cursorColumn = 1;
  int foreground = 7;
  int background = 0;
  int border = 0;
  std::uint8_t attribute = 0x07;
  bool softKeysShown = false;
  bool screenUsed = false;
  std::vector<Cell> cells;
};

}  // namespace kelvane
