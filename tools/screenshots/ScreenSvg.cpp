/*
 * Turns a screen of cells into SVG text in layers, because SVG paints later elements over earlier
 * ones. One rectangle in the commonest background covers the picture, then come the runs of cells
 * with another background, then characters and block elements, and the cursor last. Each layer
 * gets its colours from LookOf, so defaults and reverse video are settled in one place.
 * Neighbouring cells that look alike are merged into one element. Rows and columns count from 1,
 * pixels from 0.
 */
#include "ScreenSvg.h"

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

namespace kelvane::screenshots {
namespace {

using testing::CursorLook;
using testing::Rgb;
using testing::ScreenCell;
using testing::VirtualScreen;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr Rgb kLightGrey{0xAA, 0xAA, 0xAA};
constexpr Rgb kBlack{0x00, 0x00, 0x00};

std::string Hex(Rgb colour) {
  // Exactly enough for the hash sign, six digits and the closing null.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
  return text;
}

struct Look {
  Rgb foreground;
  Rgb background;
  bool blink = false;
  bool operator==(const Look&) const = default;
};

// Defaults are filled in before the swap, so a reversed cell in default colours comes out black on
// light grey.
Look LookOf(const ScreenCell& cell) {
  Look look{cell.defaultForeground ? kLightGrey : cell.foreground,
            cell.defaultBackground ? kBlack : cell.background, cell.blink};
  if (cell.reverse) std::swap(look.foreground, look.background);
  return look;
}

// A block element as the part of its cell it covers (in eighths of the cell's
// width and height from the top left) and how much of the foreground shows.
struct BlockShape {
  int left;
  int top;
  int width;
  int height;
  double coverage;
};

std::optional<BlockShape> BlockShapeOf(char32_t character) {
  switch (character) {
    case U'\u2588':
      return BlockShape{0, 0, 8, 8, 1.0};  // full block
    case U'\u2580':
      return BlockShape{0, 0, 8, 4, 1.0};  // upper half
    case U'\u2584':
      return BlockShape{0, 4, 8, 4, 1.0};  // lower half
    case U'\u258C':
      return BlockShape{0, 0, 4, 8, 1.0};  // left half
    case U'\u2590':
      return BlockShape{4, 0, 4, 8, 1.0};  // right half
    case U'\u2591':
      return BlockShape{0, 0, 8, 8, 0.25};  // light shade
    case U'\u2592':
      return BlockShape{0, 0, 8, 8, 0.5};  // medium shade
    case U'\u2593':
      return BlockShape{0, 0, 8, 8, 0.75};  // dark shade
    case U'\u25A0':
      // In pixels this is a 4 by 4 square, 2 from the left and 6 from the top of its cell, because
      // an eighth is 1 pixel across but 2 down.
      return BlockShape{2, 3, 4, 2, 1.0};  // small square
    default:
      return std::nullopt;
  }
}

// Going byte by byte works for UTF-8, since the bytes of a multibyte character never equal one of
// these ASCII signs.
std::string Escaped(const std::string& utf8) {
  std::string text;
  for (char c : utf8) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      case '"':
        text += "&quot;";
        break;
      default:
        text += c;
    }
  }
  return text;
}

// Blank cells need no glyph; what shows of them is their background, which Backgrounds() has
// drawn.
bool IsBlank(const ScreenCell& cell) {
  const char32_t c = cell.Character();
  return c == U' ' || c == U'\0' || c == U'\u00A0';
}

class SvgWriter {
 public:
  explicit SvgWriter(const VirtualScreen& shown) : screen(shown) {}

  // Meant for one call per writer, as the output stream is not emptied afterwards.
  std::string Write(const std::string& title) {
    const int width = screen.Columns() * kCellWidth;
    const int height = screen.Rows() * kCellHeight;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" xml:space=\"preserve\" viewBox=\"0 0 " << width << ' ' << height
        << "\" role=\"img\">\n"
        << "<title>" << Escaped(title) << "</title>\n"
        << "<style>text{font-family:'DejaVu Sans Mono','Liberation Mono',Consolas,monospace;"
           "font-size:13.3px;white-space:pre}rect{shape-rendering:crispEdges}"
           ".b{animation:b 1s step-end infinite}@keyframes b{50%{opacity:0}}</style>\n";
    // Must be known before Backgrounds() runs, which leaves out the cells that have this colour.
    screenBackground = MostCommonBackground();
    Rect(0, 0, width, height, screenBackground, false);
    for (int row = 1; row <= screen.Rows(); ++row) Backgrounds(row);
    for (int row = 1; row <= screen.Rows(); ++row) Foregrounds(row);
    Cursor();
    out << "</svg>\n";
    return out.str();
  }

 private:
  // Column 3 starts at pixel 16, and row 3 at pixel 32.
  int X(int column) const { return (column - 1) * kCellWidth; }
  int Y(int row) const { return (row - 1) * kCellHeight; }

  void Rect(int x, int y, int width, int height, Rgb colour, bool blink, double opacity = 1.0) {
    out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << width << "\" height=\"" << height
        << "\" fill=\"" << Hex(colour) << '"';
    if (opacity < 1.0) out << " fill-opacity=\"" << opacity << '"';
    if (blink) out << " class=\"b\"";
    out << "/>\n";
  }

  // Counts the backgrounds after reverse video, so a mostly reversed screen gets its visible
  // colour as the base.
  Rgb MostCommonBackground() const {
    std::map<std::tuple<int, int, int>, int> counts;
    Rgb common = kBlack;
    int most = 0;
    for (int row = 1; row <= screen.Rows(); ++row) {
      for (int column = 1; column <= screen.Columns(); ++column) {
        const Rgb colour = LookOf(screen.CellAt(row, column)).background;
        const int count = ++counts[{colour.red, colour.green, colour.blue}];
        // Strictly greater, so on a tie the colour that reached the count first stays. A screen
        // without cells gives black.
        if (count > most) {
          most = count;
          common = colour;
        }
      }
    }
    return common;
  }

  // One rectangle per run of cells whose background is not the screen's.
  void Backgrounds(int row) {
    for (int column = 1; column <= screen.Columns();) {
      const Rgb background = LookOf(screen.CellAt(row, column)).background;
      // end is one past the run: a run over columns 3 to 5 ends with 6 and is (6 - 3) * 8 = 24
      // pixels wide.
      int end = column + 1;
      while (end <= screen.Columns() && LookOf(screen.CellAt(row, end)).background == background)
        ++end;
      if (!(background == screenBackground))
        Rect(X(column), Y(row), (end - column) * kCellWidth, kCellHeight, background, false);
      column = end;
    }
  }

  // Block elements as rectangles; every other run of characters in one look
  // as one text stretched over its cells.
  void Foregrounds(int row) {
    for (int column = 1; column <= screen.Columns();) {
      const ScreenCell cell = screen.CellAt(row, column);
      const Look look = LookOf(cell);
      // Moves on by a single cell, so a text element never starts with a blank.
      if (IsBlank(cell) || cell.text.empty()) {
        ++column;
        continue;
      }
      if (const auto block = BlockShapeOf(cell.Character())) {
        int end = column + 1;
        // A run needs the same character as well as the same look, since one shape and coverage
        // serve for all of it.
        while (end <= screen.Columns() && screen.CellAt(row, end).Character() == cell.Character() &&
               LookOf(screen.CellAt(row, end)) == look)
          ++end;
        // The left offset applies to the first cell and the shape's width to the last, with whole
        // cells for the rest. Three full blocks from column 5 give end 8, x 32 and a width of 2 *
        // 8 + 8 = 24.
        Rect(X(column) + block->left * kCellWidth / 8, Y(row) + block->top * kCellHeight / 8,
             (end - column - 1) * kCellWidth + block->width * kCellWidth / 8,
             block->height * kCellHeight / 8, look.foreground, look.blink, block->coverage);
        column = end;
        continue;
      }
      std::string text;
      int end = column;
      // A single blank between characters stays in the run, while two in a row or one in the last
      // column end it. "AB", two blanks and "C" from column 1 become a text at column 1 and
      // another at column 5. The first cell is neither blank nor a block element, so the run holds
      // at least one cell and the outer loop moves forward.
      while (end <= screen.Columns()) {
        const ScreenCell next = screen.CellAt(row, end);
        if (!(LookOf(next) == look) || BlockShapeOf(next.Character()) ||
            (IsBlank(next) && (end + 1 > screen.Columns() || IsBlank(screen.CellAt(row, end + 1)))))
          break;
        // A null or no-break space inside a run is written as a plain space, so it still takes up
        // its cell.
        text += IsBlank(next) ? std::string(" ") : next.Utf8();
        ++end;
      }
      // y is the baseline, 12 pixels down the 16 pixel cell. textLength ties the run to its cells:
      // five characters in five cells are fitted to 40 pixels, whatever the font's own widths.
      out << "<text x=\"" << X(column) << "\" y=\"" << Y(row) + 12 << "\" textLength=\""
          << (end - column) * kCellWidth << "\" lengthAdjust=\"spacingAndGlyphs\" fill=\""
          << Hex(look.foreground) << '"' << (look.blink ? " class=\"b\"" : "") << '>'
          << Escaped(text) << "</text>\n";
      column = end;
    }
  }

  void Cursor() {
    if (!screen.CursorVisible()) return;
    const auto [row, column] = screen.CursorPosition();
    // A cursor outside the grid is not drawn; this check also keeps CellAt() below within the
    // screen.
    if (row < 1 || row > screen.Rows() || column < 1 || column > screen.Columns()) return;
    // The cursor takes the foreground of its cell after reverse video, so it follows the colours
    // shown there.
    const Rgb colour = LookOf(screen.CellAt(row, column)).foreground;
    switch (screen.CursorShape()) {
      case CursorLook::kUnderline:
        // Covers pixel rows 13 and 14 of the cell, counted from 0, and leaves the last one free.
        Rect(X(column), Y(row) + kCellHeight - 3, kCellWidth, 2, colour, screen.CursorBlinking());
        break;
      case CursorLook::kBar:
        Rect(X(column), Y(row), 2, kCellHeight, colour, screen.CursorBlinking());
        break;
      case CursorLook::kBlock:
        // Partly transparent, because the cursor is drawn over the character, which would vanish
        // under a solid block of its own colour.
        Rect(X(column), Y(row), kCellWidth, kCellHeight, colour, screen.CursorBlinking(), 0.7);
        break;
    }
  }

  // Held by reference, so the screen must outlive the writer.
  const VirtualScreen& screen;
  Rgb screenBackground;
  std::ostringstream out;
};

}  // namespace

std::string ScreenSvg(const VirtualScreen& screen, const std::string& title) {
  return SvgWriter(screen).Write(title);
}

}  // namespace kelvane::screenshots
