#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/posix/terminal/GlyphRoutes.h"
#include "console/screen/Terminal.h"
#include "console/text/Cp437.h"

namespace kelvane {

// The control sequences that take a VT100-class terminal from what it is known
// to show to what the program asks for, and no more: the cursor moves only
// where the next cell is not where the terminal's cursor already stands, with
// the shortest sequence that gets it there; colours change only when the
// attribute changes; adjacent erasures of rows in one attribute become one.
//
// Pure: it knows no descriptor and makes no system call. The bytes pile up
// until the terminal shell takes them (Take) and writes them out. What the
// terminal shows is tracked as far as the bytes sent make it known; after
// anything else had the terminal (a command, a stop) the shell calls Forget.
//
// Erasing and scrolling rely on the terminal filling the blanks with the
// current background (back colour erase), as xterm and its descendants do;
// on a terminal without it the blanks are written instead.
class TerminalEncoder {
 public:
  struct Options {
    // 24-bit colour SGR; else the 16 SGR colours.
    bool trueColor = false;
    GlyphSet glyphs = GlyphSet::kUtf8;
    // How each glyph goes (RouteGlyphs); all as the glyph set says by default.
    GlyphRoutes routes = {};
    // The terminal erases in the current background (bce). Without it
    // (dvtm, GNU screen without defbce, Emacs's terminal) erased cells show
    // the terminal's own background, and rows are painted with blanks.
    bool backColorErase = true;
    // The terminal clears its whole screen, in the colours then set, when told
    // with mode 1047 to show the normal screen where that one is shown
    // already (rxvt-unicode, Eterm): a normal screen that may not be shown is
    // given back with mode 47, which clears nothing there. Elsewhere it is
    // 1047, which every terminal with an alternate screen knows (libvterm
    // knows no 47), and never 1049, which moves the cursor to wherever it was
    // last saved.
    bool normalScreenByMode47 = false;
  };

  TerminalEncoder(Options options, ScreenSize size);

  void SetTrueColor(bool trueColor) { options.trueColor = trueColor; }
  // The terminal's size; drawing outside it is dropped.
  void SetSize(ScreenSize size) { screenSize = size; }
  ScreenSize Size() const { return screenSize; }
  // Whether output post-processing is off (raw mode): only then does a line
  // feed move straight down without a carriage return.
  void SetRaw(bool raw) { rawOutput = raw; }

  // Drawing.
  void WriteCells(ScreenPosition at, std::span<const Cell> cells);
  // Blanks rows in an attribute; sent with the next drawing, so that adjacent
  // clearings in one attribute go out as one erase.
  void ClearRows(int top, int bottom, std::uint8_t attribute);
  // Scrolls rows top to bottom up by one, the last becoming blanks.
  void ScrollUp(int top, int bottom, std::uint8_t attribute);
  void Bell() { out += '\a'; }
  // The next colour the encoder sets names both colours, whatever the terminal
  // is known to have.
  void StateColorsAnew() { colorsToState = true; }
  void MoveCursor(ScreenPosition to);
  // The cursor at `at` in a shape, shown; or hidden (not moved until shown again).
  void PlaceCursor(std::optional<ScreenPosition> at, CursorShape shape);

  // Terminal modes.
  void AutowrapOff();
  void AutowrapOn();
  void ResetRegion();
  void HideCursor();
  // After anything else had the terminal (the shell before the start, a
  // command, a stop): insert and origin mode off, mouse reports and bracketed
  // paste off, normal cursor keys and the full screen as the scrolling
  // region, whatever was left, so that cursor addressing and drawing mean what
  // the program means and only keys come in, as the key decoder reads them.
  // The cursor goes home.
  void TakeModes();
  // Whether the end tells the terminal to show its normal screen buffer: not
  // where it shows it; where it says a command left the alternate one on (or
  // said which screen it showed before it stopped answering); where a command
  // may have, on a terminal that does not say.
  enum class NormalScreen { kShown, kAlternateOn, kAlternateMaybeOn };
  // At the end: the terminal as a shell expects it, whatever the program or a
  // command left: colours reset (before anything else, so that nothing is
  // ever erased in the program's colours), the normal screen buffer where
  // `normalScreen` says a command left or may have left the alternate one on, normal
  // cursor keys and keypad, bracketed paste off, the full screen as scrolling
  // region, origin and insert mode off, autowrap on, and the cursor shown in a
  // shape (a DECSCUSR number, 0 the terminal's default), at `cursorAt`, or
  // where it stands when that is nullopt (origin mode is then left alone,
  // since switching it homes the cursor). `blankRow` is erased once the colours are
  // reset, in the terminal's own colours; only with `cursorAt`, since without
  // it the screen is a command's.
  void GiveBack(std::optional<ScreenPosition> cursorAt, int cursorStyle, NormalScreen normalScreen,
                std::optional<int> blankRow);
  // Sends an erasure still held back by ClearRows.
  void EmitPendingClear();
  void Append(std::string_view bytes) { out += bytes; }

  // What the terminal shows is not known any more: its cursor, colours and the
  // cursor's look (a command or a stop had the terminal meanwhile).
  void Forget();
  // The terminal's cursor is known to stand here (a position report), or no
  // longer known.
  void NoteCursor(std::optional<ScreenPosition> at);
  std::optional<ScreenPosition> KnownCursor() const { return realCursor; }

  const std::string& Bytes() const { return out; }
  std::string Take() { return std::exchange(out, {}); }

  // What a crash handler writes, in two parts around the cursor's shape: the
  // scrolling region reset with the cursor kept where it stands, autowrap on,
  // colours reset; then the cursor shown.
  static constexpr std::string_view kCrashRestore =
      "\x1b"
      "7\x1b[r\x1b"
      "8\x1b[?7h\x1b[0m";
  static constexpr std::string_view kCursorShow = "\x1b[?25h";
  // DECSCUSR: the cursor's shape by number, 0 to 6.
  static std::string_view CursorStyle(int style);

 private:
  struct PendingClear {
    int top;
    int bottom;
    std::uint8_t attribute;
  };

  // The pen to the attribute, naming only what changed; with `stateColors`
  // both colours are named even where the terminal is known to have them.
  void SetAttribute(std::uint8_t attribute, bool stateColors = false);
  void AppendCellGlyph(std::uint8_t glyph);
  void SetRegion(int top, int bottom);
  void EmitClear(int top, int bottom);
  // Rows written with blanks in the current attribute, for a terminal without
  // back colour erase.
  void PaintRows(int top, int bottom);
  void ShowCursorShape(CursorShape shape);

  Options options;
  ScreenSize screenSize;
  bool rawOutput = false;
  std::string out;
  // What the terminal has, as far as it is known.
  std::optional<ScreenPosition> realCursor;
  std::optional<std::uint8_t> realAttribute;
  bool colorsToState = false;
  // The scrolling region last set; nullopt when the terminal has its full
  // screen (as found, or after a reset).
  std::optional<std::pair<int, int>> region;
  std::optional<bool> cursorVisible;
  std::optional<CursorShape> cursorLook;
  std::optional<PendingClear> pendingClear;
};

}  // namespace kelvane
