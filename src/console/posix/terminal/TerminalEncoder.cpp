#include "console/posix/terminal/TerminalEncoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "console/text/Cp437.h"

namespace kelvane {
namespace {

// The PC's 16 colours as the VGA shows them.
constexpr std::array<std::array<int, 3>, 16> kRgb = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kRegionReset = "\x1b[r";
constexpr std::string_view kOriginOff = "\x1b[?6l";
constexpr std::string_view kInsertOff = "\x1b[4l";
// Every mouse tracking mode (X10, clicks, drags, all motion): reports left on
// by a command would come in as typed text.
constexpr std::string_view kMouseReportsOff = "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l";
// Bracketed paste, which a command may leave on: a paste would come in framed
// by marks the program has no use for, and a shell run after the program
// would get them too.
constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
// Normal cursor keys, the mode the key decoder reads: in application mode the
// arrows come as SS3, which is PuTTY's Ctrl with the arrow in normal mode.
constexpr std::string_view kNormalCursorKeys = "\x1b[?1l";
// The normal screen buffer (NormalScreen): a full-screen command that was
// killed leaves the alternate one on.
constexpr std::string_view kNormalScreen = "\x1b[?1047l";
constexpr std::string_view kNormalScreenByMode47 = "\x1b[?47l";
// The cursor keys and the keypad in their normal forms, which a killed
// full-screen command leaves in their application forms.
constexpr std::string_view kNormalKeys =
    "\x1b[?1l\x1b"
    ">";
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kCursorShow = TerminalEncoder::kCursorShow;
constexpr std::string_view kCursorSave =
    "\x1b"
    "7";
constexpr std::string_view kCursorRestore =
    "\x1b"
    "8";
constexpr std::string_view kShapeNormal = "\x1b[3 q";  // blinking underline
constexpr std::string_view kShapeInsert = "\x1b[1 q";  // blinking block
constexpr std::string_view kAttributeReset = "\x1b[0m";
constexpr std::string_view kEraseRow = "\x1b[2K";

void AppendNumber(std::string& text, int number) { text += std::to_string(number); }

void AppendRgb(std::string& text, int color) {
  const auto& rgb = kRgb[static_cast<std::size_t>(color)];
  AppendNumber(text, rgb[0]);
  text += ';';
  AppendNumber(text, rgb[1]);
  text += ';';
  AppendNumber(text, rgb[2]);
}

// PC colour numbers are BGR, SGR's RGB.
int SgrColorOf(int color) { return ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2); }

// The parameters of a foreground colour: 24-bit, or 30-37 for a dark one and
// 90-97 for a bright one.
void AppendForeground(std::string& text, int color, bool trueColor) {
  if (trueColor) {
    text += "38;2;";
    AppendRgb(text, color);
  } else {
    AppendNumber(text, ((color & 8) != 0 ? 90 : 30) + SgrColorOf(color));
  }
}

void AppendBackground(std::string& text, int color, bool trueColor) {
  if (trueColor) {
    text += "48;2;";
    AppendRgb(text, color);
  } else {
    AppendNumber(text, 40 + SgrColorOf(color));
  }
}

}  // namespace

TerminalEncoder::TerminalEncoder(Options encoderOptions, ScreenSize size)
    : options(encoderOptions), screenSize(size) {}

std::string_view TerminalEncoder::CursorStyle(int style) {
  static constexpr std::array<std::string_view, 7> kStyles = {
      "\x1b[0 q", "\x1b[1 q", "\x1b[2 q", "\x1b[3 q", "\x1b[4 q", "\x1b[5 q", "\x1b[6 q"};
  return kStyles[static_cast<std::size_t>(std::clamp(style, 0, 6))];
}

void TerminalEncoder::AutowrapOff() { out += kAutowrapOff; }

void TerminalEncoder::AutowrapOn() { out += kAutowrapOn; }

void TerminalEncoder::TakeModes() {
  out += kInsertOff;
  out += kOriginOff;
  out += kMouseReportsOff;
  out += kBracketedPasteOff;
  out += kNormalCursorKeys;
  out += kRegionReset;
  region.reset();
  // Both origin mode and the region reset home the cursor.
  realCursor = ScreenPosition{1, 1};
}

void TerminalEncoder::GiveBack(std::optional<ScreenPosition> cursorAt, int cursorStyle,
                               NormalScreen normalScreen, std::optional<int> blankRow) {
  // The colours first: whatever a terminal erases on what follows is erased
  // in its own colours, not in the board's.
  out += kAttributeReset;
  realAttribute.reset();
  if (normalScreen == NormalScreen::kAlternateOn) out += kNormalScreen;
  if (normalScreen == NormalScreen::kAlternateMaybeOn) {
    out += options.normalScreenByMode47 ? kNormalScreenByMode47 : kNormalScreen;
  }
  out += kNormalKeys;
  out += kBracketedPasteOff;
  if (cursorAt) {
    out += kRegionReset;
    out += kOriginOff;
    realCursor = ScreenPosition{1, 1};
  } else {
    out += kCursorSave;
    out += kRegionReset;
    out += kCursorRestore;
  }
  region.reset();
  out += kInsertOff;
  out += kAutowrapOn;
  if (cursorAt && blankRow) {
    MoveCursor({*blankRow, 1});
    out += kEraseRow;
  }
  if (cursorAt) MoveCursor(*cursorAt);
  out += CursorStyle(cursorStyle);
  out += kCursorShow;
  cursorVisible = true;
  cursorLook.reset();
}

void TerminalEncoder::Forget() {
  realCursor.reset();
  realAttribute.reset();
  cursorVisible.reset();
  cursorLook.reset();
}

void TerminalEncoder::NoteCursor(std::optional<ScreenPosition> at) {
  if (at) {
    at->row = std::min(at->row, screenSize.rows);
    at->column = std::min(at->column, screenSize.columns);
  }
  realCursor = at;
}

void TerminalEncoder::EmitPendingClear() {
  if (!pendingClear) return;
  const PendingClear clear = *pendingClear;
  pendingClear.reset();
  // A terminal may have lost the colours before a clear (one attached to the
  // line after the start never saw them): both are stated again.
  SetAttribute(clear.attribute, true);
  EmitClear(clear.top, clear.bottom);
}

void TerminalEncoder::PaintRows(int top, int bottom) {
  for (int row = top; row <= bottom; ++row) {
    MoveCursor({row, 1});
    out.append(static_cast<std::size_t>(screenSize.columns), ' ');
    // Autowrap is off: the last column keeps the cursor.
    realCursor = ScreenPosition{row, screenSize.columns};
  }
}

void TerminalEncoder::EmitClear(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, screenSize.rows);
  if (top > bottom) return;
  if (!options.backColorErase) {
    PaintRows(top, bottom);
    return;
  }
  if (top == 1 && bottom == screenSize.rows) {
    out += "\x1b[2J";
  } else if (bottom == screenSize.rows) {
    MoveCursor({top, 1});
    out += "\x1b[J";
  } else if (top == 1) {
    // Erase from the top to the cursor, then the rest of the cursor's row.
    MoveCursor({bottom, 1});
    out += "\x1b[1J\x1b[K";
  } else {
    for (int row = top; row <= bottom; ++row) {
      MoveCursor({row, 1});
      out += kEraseRow;
    }
  }
}

void TerminalEncoder::MoveCursor(ScreenPosition to) {
  to.row = std::clamp(to.row, 1, screenSize.rows);
  to.column = std::clamp(to.column, 1, screenSize.columns);
  if (realCursor == to) return;
  // CUP always works; from a known position on the same row, in the same
  // column or on the next row a shorter sequence may do.
  std::string best = "\x1b[";
  if (to.row != 1 || to.column != 1) AppendNumber(best, to.row);
  if (to.column != 1) {
    best += ';';
    AppendNumber(best, to.column);
  }
  best += 'H';
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  // `move` followed by the move along a row from one column to another.
  auto onRow = [](std::string move, int from, int column) {
    if (column == from) return move;
    if (column == 1) {
      move += '\r';
    } else if (column == from - 1) {
      move += '\b';
    } else {
      move += "\x1b[";
      if (std::abs(column - from) != 1) AppendNumber(move, std::abs(column - from));
      move += column > from ? 'C' : 'D';
    }
    return move;
  };
  if (realCursor) {
    const ScreenPosition from = *realCursor;
    const int marginTop = region ? region->first : 1;
    const int marginBottom = region ? region->second : screenSize.rows;
    // Without output post-processing a line feed only moves down; it must not
    // meet the bottom margin, where it would scroll.
    const bool lineFeedMoves = rawOutput && from.row != marginBottom && from.row < screenSize.rows;
    // Cursor up and down stop at a margin of the scrolling region when they
    // start inside it: a move to a row beyond the margin must be absolute.
    const bool crossesMargin = (from.row <= marginBottom && to.row > marginBottom) ||
                               (from.row >= marginTop && to.row < marginTop);
    if (to.row == from.row) {
      consider(onRow("", from.column, to.column));
      if (to.column > 1) consider(onRow("\r", 1, to.column));
    } else if (to.row == from.row + 1 && lineFeedMoves) {
      consider(onRow("\r\n", 1, to.column));
      consider(onRow("\n", from.column, to.column));
    } else if (to.column == from.column && !crossesMargin) {
      std::string vertical = "\x1b[";
      if (std::abs(to.row - from.row) != 1) AppendNumber(vertical, std::abs(to.row - from.row));
      vertical += to.row > from.row ? 'B' : 'A';
      consider(std::move(vertical));
    }
  }
  out += best;
  realCursor = to;
}

void TerminalEncoder::SetAttribute(std::uint8_t attribute, bool stateColors) {
  // A clear that states the colours anyway takes the place of the next one.
  stateColors = std::exchange(colorsToState, false) || stateColors;
  if (realAttribute == attribute && !stateColors) return;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool blink = (attribute & 0x80) != 0;
  std::string parameters;
  auto add = [&parameters](auto append) {
    if (!parameters.empty()) parameters += ';';
    append();
  };
  // In the 16-colour form a bright foreground is also bold on the Linux
  // console (90-97), which a dark one (30-37) leaves on: the intensity goes
  // back to normal with a reset, not with SGR 22, after which Emacs's terminal
  // shows no background.
  const bool boldToEnd = !options.trueColor && realAttribute && (*realAttribute & 0x08) != 0 &&
                         (foreground & 0x08) == 0;
  if (!realAttribute || boldToEnd) {
    // The terminal's pen is unknown, or to be reset: everything is set.
    parameters = "0";
    add([&] { AppendForeground(parameters, foreground, options.trueColor); });
    add([&] { AppendBackground(parameters, background, options.trueColor); });
    if (blink) add([&] { parameters += '5'; });
  } else {
    const std::uint8_t before = *realAttribute;
    if ((before & 0x0F) != foreground || stateColors) {
      add([&] { AppendForeground(parameters, foreground, options.trueColor); });
    }
    if (((before >> 4) & 0x07) != background || stateColors) {
      add([&] { AppendBackground(parameters, background, options.trueColor); });
    }
    if (((before & 0x80) != 0) != blink) add([&] { parameters += blink ? "5" : "25"; });
  }
  realAttribute = attribute;
  if (parameters.empty()) return;
  out += "\x1b[";
  out += parameters;
  out += 'm';
}

void TerminalEncoder::SetRegion(int top, int bottom) {
  if (region == std::pair{top, bottom}) return;
  out += "\x1b[";
  AppendNumber(out, top);
  out += ';';
  AppendNumber(out, bottom);
  out += 'r';
  region = std::pair{top, bottom};
  // Setting the region homes the cursor.
  realCursor = ScreenPosition{1, 1};
}

void TerminalEncoder::ResetRegion() {
  if (!region) return;
  out += kRegionReset;
  region.reset();
  realCursor = ScreenPosition{1, 1};
}

void TerminalEncoder::WriteCells(ScreenPosition at, std::span<const Cell> cells) {
  EmitPendingClear();
  if (at.row < 1 || at.row > screenSize.rows) return;
  int column = at.column;
  for (const Cell& cell : cells) {
    if (column > screenSize.columns) break;
    if (column >= 1) {
      MoveCursor({at.row, column});
      SetAttribute(cell.attribute);
      AppendCellGlyph(cell.glyph);
      // Autowrap is off: the last column keeps the cursor.
      realCursor = ScreenPosition{at.row, std::min(column + 1, screenSize.columns)};
    }
    ++column;
  }
}

void TerminalEncoder::AppendCellGlyph(std::uint8_t glyph) {
  switch (options.routes[glyph]) {
    case GlyphRoute::kAsGlyphSet:
      AppendGlyph(out, glyph, options.glyphs);
      return;
    case GlyphRoute::kUnicodeMoment:
      // The console's eight-bit mode comes straight back after the character.
      out += "\x1b%G";
      out += Cp437ToUtf8(glyph);
      out += "\x1b%@";
      return;
    case GlyphRoute::kStandIn:
      out += Cp437ToAscii(glyph);
      return;
  }
}

void TerminalEncoder::ClearRows(int top, int bottom, std::uint8_t attribute) {
  // Clearings of adjacent rows in one attribute become one erase, so that the
  // window and the soft-key line cleared one after the other erase the whole
  // screen at once.
  if (pendingClear && pendingClear->attribute == attribute && pendingClear->bottom + 1 == top) {
    pendingClear->bottom = bottom;
    return;
  }
  EmitPendingClear();
  pendingClear = PendingClear{top, bottom, attribute};
}

void TerminalEncoder::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  EmitPendingClear();
  top = std::max(top, 1);
  bottom = std::min(bottom, screenSize.rows);
  if (top > bottom) return;
  SetAttribute(attribute);
  if (top == bottom) {
    // A one-row window cannot be a scrolling region; scrolling it blanks it.
    EmitClear(top, bottom);
    return;
  }
  SetRegion(top, bottom);
  // A line feed at the bottom margin scrolls the region on every VT100-class
  // terminal (the Linux console has no SU, CSI S). With output post-processing
  // on, a line feed may also return the carriage: index (ESC D) does not.
  MoveCursor({bottom, realCursor ? realCursor->column : 1});
  out += rawOutput ? "\n"
                   : "\x1b"
                     "D";
  // Terminals without back colour erase on scrolling (kitty) bring the new
  // row in blank in their default colours; erasing it fills it with the
  // window's.
  if (options.backColorErase) {
    out += kEraseRow;
  } else {
    PaintRows(bottom, bottom);
  }
}

void TerminalEncoder::ShowCursorShape(CursorShape shape) {
  if (cursorLook != shape) {
    out += shape == CursorShape::kInsert ? kShapeInsert : kShapeNormal;
    cursorLook = shape;
  }
  if (cursorVisible != true) {
    out += kCursorShow;
    cursorVisible = true;
  }
}

void TerminalEncoder::HideCursor() {
  if (cursorVisible == false) return;
  out += kCursorHide;
  cursorVisible = false;
}

void TerminalEncoder::PlaceCursor(std::optional<ScreenPosition> at, CursorShape shape) {
  if (shape == CursorShape::kHidden) {
    // A hidden cursor is moved when it is shown again, not before.
    HideCursor();
    return;
  }
  if (at) MoveCursor(*at);
  ShowCursorShape(shape);
}

}  // namespace kelvane
