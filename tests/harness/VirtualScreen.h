#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/PcColors.h"

struct VTerm;
struct VTermScreen;

namespace kelvane::testing {

// 1-based row and column on the emulated screen.
struct GridPosition {
  int row = 1;
  int column = 1;
  bool operator==(const GridPosition&) const = default;
};
std::ostream& operator<<(std::ostream& out, GridPosition position);

// One cell of the emulated screen as a person sees it.
struct ScreenCell {
  // The characters in the cell; a single blank for a cell that was never
  // written or was erased, empty for the right half of a wide character.
  std::u32string text = U" ";
  // Colours after the palette lookup: SGR 30-37/90-97 and 40-47/100-107 show in
  // the PC colours (see VirtualScreen), 24-bit SGR as sent.
  Rgb foreground;
  Rgb background;
  // No SGR colour was in force: the terminal's own default colours, which are
  // deliberately none of the PC colours.
  bool defaultForeground = false;
  bool defaultBackground = false;
  bool blink = false;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  // Erased (or never written), not written with a blank; libvterm's alone
  // (false under tmux). Terminals that wrap lines anew on a resize take
  // written blanks for text and erased cells for none.
  bool erased = false;

  char32_t Character() const { return text.empty() ? U'\0' : text[0]; }
  std::string Utf8() const;
};

enum class CursorLook { kBlock, kUnderline, kBar };

// A terminal emulator (libvterm, xterm-like, UTF-8) that shows what a program
// wrote. Its 16-colour palette is set to the exact PC colours in ANSI order
// (index 1 red AA0000, 3 brown AA5500, 4 blue 0000AA, ...), so a cell drawn
// with SGR 31 and one drawn with 24-bit AA0000 read as the same Rgb. The
// default colours are #D0D0D0 on #101010, none of the PC colours, so a cell
// that relies on the terminal's defaults never passes for a PC colour.
class VirtualScreen {
 public:
  VirtualScreen(int columns, int rows);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // Interprets bytes the program wrote to its terminal.
  void Feed(std::string_view bytes);
  // The terminal's answers to queries in what was fed (cursor position report,
  // device attributes, mode reports), in order; taken and cleared.
  std::string TakeAnswers();
  void Resize(int columns, int rows);
  // How a terminal that wraps its lines anew on a resize does it.
  enum class Rewrap {
    // Konsole: blanks at a line's end are no text; the rows stay from the top
    // down, pushed down by the rows that wrapping adds (the top ones go when
    // the screen is full); a cursor beyond its line's end goes in its column
    // to the line's first row.
    kKonsole,
    // VTE (GNOME Terminal): blanks in a colour of their own are text too; the
    // cursor keeps its row, the rows above it pushed up and those below down
    // by the rows that wrapping adds; a cursor beyond its line's end stays
    // after it.
    kVte,
  };
  // Resizes as Konsole or VTE does, standing in for it: each line is wrapped
  // anew at the new width, a line being a row and the rows that an earlier
  // rewrap made of it, and the cursor goes with its cell. The cells a row
  // gains beyond its line's end show the terminal's own colours. Rows the
  // program scrolls afterwards are not followed: a stand-in for a resize of a
  // still screen.
  void ResizeRewrappingLines(int columns, int rows, Rewrap rewrap = Rewrap::kKonsole);

  int Columns() const { return columns; }
  int Rows() const { return rows; }
  ScreenCell CellAt(int row, int column) const;
  // The row as UTF-8, one character per column, blanks included.
  std::string RowText(int row) const;
  // Every row, each followed by '\n'.
  std::string Text() const;

  GridPosition CursorPosition() const { return cursor; }
  bool CursorVisible() const { return cursorVisible; }
  CursorLook CursorShape() const { return cursorShape; }
  // Whether the alternate screen buffer is shown (modes 47, 1047, 1049).
  bool AlternateScreen() const { return alternateScreen; }
  bool CursorBlinking() const { return cursorBlinking; }
  int BellCount() const { return bells; }

  // The emulator's own state, asked as a program would (DECRQM, DECRQSS); the
  // answers do not reach the program. Ask only while the program's output is
  // complete (it waits or has ended), since the question is interpreted after
  // whatever was fed last. nullopt when the emulator gives no usable answer.
  std::optional<bool> DecPrivateMode(int mode);
  // The scrolling region's first and last row, 1-based.
  std::optional<std::pair<int, int>> ScrollRegion();

 private:
  std::string Ask(std::string_view question);
  static void OnOutput(const char* bytes, std::size_t length, void* self);

  VTerm* terminal = nullptr;
  VTermScreen* screen = nullptr;
  int columns;
  int rows;
  std::string answers;
  bool asking = false;
  std::string askedAnswer;
  GridPosition cursor;
  bool cursorVisible = true;
  bool alternateScreen = false;
  // For ResizeRewrappingLines: the rows, 0-based, that go on the line of the
  // row above them.
  std::vector<bool> continuesLine;
  bool cursorBlinking = true;
  CursorLook cursorShape = CursorLook::kBlock;
  int bells = 0;

  friend struct VirtualScreenCallbacks;
};

// UTF-8 of a UTF-32 text.
std::string EncodeUtf8(std::u32string_view text);

}  // namespace kelvane::testing
