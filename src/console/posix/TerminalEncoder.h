#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen/Terminal.h"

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
// current background (back colour erase), as xterm and its descendants do.
class TerminalEncoder {
 public:
  struct Options {
    // 24-bit colour SGR; else the 16 SGR colours.
    bool trueColor = false;
    // Glyphs as UTF-8; else their ASCII stand-ins.
    bool utf8 = true;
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
  void MoveCursor(ScreenPosition to);
  // The cursor at `at` in a shape, shown; or hidden (not moved until shown again).
  void PlaceCursor(std::optional<ScreenPosition> at, CursorShape shape);

  // Terminal modes.
  void AutowrapOff() { out += kAutowrapOff; }
  void AutowrapOn() { out += kAutowrapOn; }
  void ResetRegion();
  // The region reset whatever the encoder believes, for a terminal that
  // something else had meanwhile.
  void ForceRegionReset();
  void HideCursor();
  void ResetAttribute() { out += kAttributeReset; }
  void DefaultCursorShape() { out += kShapeDefault; }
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
  // Whether colours or the cursor's look have been sent since the start.
  bool AttributeChanged() const { return attributeChanged; }
  bool CursorChanged() const { return cursorChanged; }

  const std::string& Bytes() const { return out; }
  std::string Take() { return std::exchange(out, {}); }

  // The restore that a crash handler writes: the scrolling region reset with
  // the cursor kept where it stands, autowrap on, colours reset, the default
  // cursor shape, the cursor shown.
  static std::string CrashRestore();

  static constexpr std::string_view kAutowrapOff = "\x1b[?7l";
  static constexpr std::string_view kAutowrapOn = "\x1b[?7h";
  static constexpr std::string_view kRegionReset = "\x1b[r";
  static constexpr std::string_view kCursorHide = "\x1b[?25l";
  static constexpr std::string_view kCursorShow = "\x1b[?25h";
  static constexpr std::string_view kShapeDefault = "\x1b[0 q";
  static constexpr std::string_view kShapeNormal = "\x1b[3 q";  // blinking underline
  static constexpr std::string_view kShapeInsert = "\x1b[1 q";  // blinking block
  static constexpr std::string_view kAttributeReset = "\x1b[0m";

 private:
  struct PendingClear {
    int top;
    int bottom;
    std::uint8_t attribute;
  };

  void SetAttribute(std::uint8_t attribute);
  void SetRegion(int top, int bottom);
  void EmitClear(int top, int bottom);
  void ShowCursorShape(CursorShape shape);

  Options options;
  ScreenSize screenSize;
  bool rawOutput = false;
  std::string out;
  // What the terminal has, as far as it is known.
  std::optional<ScreenPosition> realCursor;
  std::optional<std::uint8_t> realAttribute;
  // The scrolling region last set; nullopt when the terminal has its full
  // screen (as found, or after a reset).
  std::optional<std::pair<int, int>> region;
  std::optional<bool> cursorVisible;
  std::optional<CursorShape> cursorLook;
  std::optional<PendingClear> pendingClear;
  bool attributeChanged = false;
  bool cursorChanged = false;
};

}  // namespace kelvane
