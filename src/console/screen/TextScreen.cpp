#include "console/screen/TextScreen.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>

#include "common/KelvaneError.h"
#include "console/screen/ColorRange.h"

namespace kelvane {

namespace {

constexpr std::uint8_t kBlank = ' ';
// The control bytes that act when printed, as the PC's display runs them; every
// other byte below 32 shows as its glyph.
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
// Byte 11 takes the print position to the top left of the text window.
constexpr std::uint8_t kHome = 11;
// Byte 12 clears the screen.
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
// Bytes 28 to 31 move the print position one cell right, left, up and down.
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr std::uint8_t kCursorUp = 30;
constexpr std::uint8_t kCursorDown = 31;
// The first byte that always shows as a glyph.
constexpr std::uint8_t kFirstGlyph = 32;
constexpr int kSoftKeyWidth = 8;
constexpr int kFunctionKeys = 12;
constexpr int kTabWidth = 8;
constexpr int kMaxDimension = 255;

// A size the model can work in: a terminal that reports no width or height is
// taken as the usual 80 by 25; one row is too few for a text window above the
// soft-key line, so the model keeps two.
ScreenSize UsableSize(ScreenSize size) {
  if (size.columns <= 0 || size.rows <= 0) return ScreenSize{};
  return ScreenSize{std::min(size.columns, kMaxDimension), std::clamp(size.rows, 2, kMaxDimension)};
}

std::uint8_t AttributeOf(int foreground, int background) {
  const int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>(blink | ((background % 8) << 4) | (foreground % 16));
}

}  // namespace

TextScreen::TextScreen(Terminal& terminalSeam, OutputStream& output, bool outputConsole)
    : terminal(terminalSeam), standardOutput(output), outputIsConsole(outputConsole) {
  cells.assign(static_cast<std::size_t>(columns * rows), Cell{});
  known.assign(cells.size(), false);
}

void TextScreen::StartScreen() {
  const ScreenSize size = UsableSize(terminal.Size());
  columns = size.columns;
  rows = size.rows;
  cells.assign(static_cast<std::size_t>(columns * rows), Cell{});
  known.assign(cells.size(), false);
  const std::optional<ScreenPosition> found = terminal.QueryCursor();
  const ScreenPosition at = found.value_or(ScreenPosition{});
  cursorRow = std::clamp(at.row, 1, rows);
  cursorColumn = std::clamp(at.column, 1, columns);
  displayCursor = {cursorRow, cursorColumn};
  if (cursorRow == rows) {
    cursorRow = rows - 1;
    scrollAtFirstUse = true;
  }
}

Terminal& TextScreen::Settled() {
  FlushRun();
  return terminal;
}

void TextScreen::FlushRun() {
  if (run.empty()) return;
  terminal.WriteCells(runStart, run);
  run.clear();
}

void TextScreen::CompleteStart() {
  if (screenUsed) return;
  screenUsed = true;
  Settled().SetTextWindow(WindowTop(), WindowBottom());
  Settled().SetCursor(displayCursor, CursorShape::kHidden);
  cursorShape = CursorShape::kHidden;
  if (scrollAtFirstUse) ScrollWindow();
  scrollAtFirstUse = false;
}

std::size_t TextScreen::IndexOf(ScreenPosition position) const {
  assert(position.row >= 1 && position.row <= rows);
  assert(position.column >= 1 && position.column <= columns);
  return static_cast<std::size_t>((position.row - 1) * columns + position.column - 1);
}

Cell& TextScreen::CellRef(ScreenPosition position) { return cells[IndexOf(position)]; }

Cell TextScreen::CellAt(ScreenPosition position) const { return cells[IndexOf(position)]; }

bool TextScreen::CellKnown(ScreenPosition position) const { return known[IndexOf(position)]; }

ScreenPosition TextScreen::PrintPosition() const { return {cursorRow, cursorColumn}; }

void TextScreen::SetPrintPosition(ScreenPosition position) {
  assert(position.row >= 1 && position.row <= rows);
  assert(position.column >= 1 && position.column <= columns + 1);
  CompleteStart();
  cursorRow = position.row;
  cursorColumn = position.column;
  PlaceDisplayCursor(cursorShape);
}

int TextScreen::OutputColumn() const { return outputIsConsole ? cursorColumn : outputColumn; }

void TextScreen::PlaceDisplayCursor(CursorShape shape) {
  // In the pending-wrap state the cursor shows at the last column.
  displayCursor = {cursorRow, std::min(cursorColumn, columns)};
  cursorShape = shape;
  Settled().SetCursor(displayCursor, shape);
}

void TextScreen::SetSoftKeyLine(bool on) {
  if (on == softKeysShown) return;
  CompleteStart();
  softKeysShown = on;
  DrawSoftKeyLine();
}

void TextScreen::DrawSoftKeyLine() {
  const auto lastRow = cells.begin() + (rows - 1) * columns;
  std::fill(lastRow, cells.end(), Cell{kBlank, attribute});
  std::fill(known.begin() + (rows - 1) * columns, known.end(), true);
  if (!softKeysShown) {
    Settled().ClearRows(rows, rows, attribute);
    return;
  }
  // A cell of 8 columns per key as far as the row reaches; on a terminal wider
  // than 96 columns the labels stop after F12, the last key there is.
  const int keys = std::min(columns / kSoftKeyWidth, kFunctionKeys);
  for (int key = 1; key <= keys; ++key) {
    const std::string number = std::to_string(key);
    auto cell = lastRow + (key - 1) * kSoftKeyWidth;
    for (const char digit : number) (cell++)->glyph = static_cast<std::uint8_t>(digit);
  }
  Settled().WriteCells({rows, 1},
                       std::span<const Cell>(&*lastRow, static_cast<std::size_t>(columns)));
}

void TextScreen::ClearScreen() {
  CompleteStart();
  std::fill(cells.begin(), cells.end(), Cell{kBlank, attribute});
  std::fill(known.begin(), known.end(), true);
  clearAttribute = attribute;
  if (softKeysShown) {
    Settled().ClearRows(WindowTop(), WindowBottom(), attribute);
    DrawSoftKeyLine();
  } else {
    Settled().ClearRows(WindowTop(), rows, attribute);
  }
  cursorRow = WindowTop();
  cursorColumn = 1;
  PlaceDisplayCursor(cursorShape);
}

void TextScreen::SetColors(std::optional<std::int16_t> newForeground,
                           std::optional<std::int16_t> newBackground,
                           std::optional<std::int16_t> newBorder) {
  if (!newForeground && !newBackground && !newBorder) RaiseError(errors::kIllegalFunctionCall);
  const auto outside = [](std::optional<std::int16_t> colour, ColorRange range) {
    return colour && !range.Holds(*colour);
  };
  if (outside(newForeground, kForegroundColors) || outside(newBackground, kBackgroundColors) ||
      outside(newBorder, kBorderColors)) {
    RaiseError(errors::kIllegalFunctionCall);
  }
  CompleteStart();
  if (newForeground) foreground = *newForeground;
  if (newBackground) background = *newBackground;
  attribute = AttributeOf(foreground, background);
  // Both colours come at every prompt, from the colour file: the terminal
  // gets the whole attribute again there, in case it lost it.
  if (newForeground && newBackground) Settled().StateColorsAnew();
}

void TextScreen::PrintText(std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int left = columns - OutputColumn() + 1;
  if (length > 0 && OutputColumn() > 1 && length > left) NewLine();
  if (!outputIsConsole) {
    WriteRedirected(text);
    return;
  }
  if (text.empty()) return;
  CompleteStart();
  for (const char byte : text) OutputByte(static_cast<std::uint8_t>(byte));
  FollowWithCursor();
  EchoToPrinter(text);
}

void TextScreen::PrintLine(std::string_view text) {
  PrintText(text);
  NewLine();
}

void TextScreen::NewLine() { PutChar(kCarriageReturn); }

void TextScreen::NewLineOnScreen() {
  CompleteStart();
  LineEnding();
  PlaceDisplayCursor(cursorShape);
}

void TextScreen::PutChar(std::uint8_t byte) {
  if (!outputIsConsole) {
    const char one = static_cast<char>(byte);
    WriteRedirected({&one, 1});
    return;
  }
  CompleteStart();
  OutputByte(byte);
  FollowWithCursor();
  const char one = static_cast<char>(byte);
  EchoToPrinter({&one, 1});
}

void TextScreen::EchoToPrinter(std::string_view bytes) {
  if (printerEcho != nullptr) printerEcho->EchoPrinted(bytes);
}

void TextScreen::PutGlyph(std::uint8_t byte) { PutCell(Cell{byte, attribute}); }

void TextScreen::PutCell(Cell cell) {
  CompleteStart();
  WrapIfPending();
  StoreGlyph(cell);
  FollowWithCursor();
}

void TextScreen::EraseRows(int top, int bottom) {
  top = std::max(top, WindowTop());
  bottom = std::min(bottom, WindowBottom());
  if (top > bottom) return;
  CompleteStart();
  const auto from = static_cast<std::ptrdiff_t>((top - 1) * columns);
  const auto to = static_cast<std::ptrdiff_t>(bottom * columns);
  std::fill(cells.begin() + from, cells.begin() + to, Cell{kBlank, attribute});
  std::fill(known.begin() + from, known.begin() + to, true);
  Settled().ClearRows(top, bottom, attribute);
}

void TextScreen::OutputByte(std::uint8_t byte) {
  if (byte >= kFirstGlyph || !RunControl(byte)) DrawGlyph(byte);
}

void TextScreen::FollowWithCursor() {
  // A visible cursor stays on the print position; a hidden one is left where
  // it was.
  if (cursorShape != CursorShape::kHidden) PlaceDisplayCursor(cursorShape);
}

void TextScreen::WriteRedirected(std::string_view bytes) {
  // Text without control bytes goes out as it is, a column per byte.
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char byte) { return static_cast<std::uint8_t>(byte) > kCarriageReturn; })) {
    if (bytes.empty()) return;
    outputColumn += static_cast<int>(bytes.size());
    standardOutput.Write(bytes);
    return;
  }
  redirected.clear();
  for (const char byte : bytes) AppendRedirected(static_cast<std::uint8_t>(byte), redirected);
  if (!redirected.empty()) standardOutput.Write(redirected);
}

void TextScreen::AppendRedirected(std::uint8_t byte, std::string& out) {
  if (byte == 0) return;
  if (byte == kCarriageReturn || byte == kLineFeed) {
    out += "\r\n";
  } else {
    out += static_cast<char>(byte);
  }
  if (byte >= kLineFeed && byte <= kCarriageReturn) {
    outputColumn = 1;
  } else if (byte == kTab) {
    outputColumn = (outputColumn - 1) / kTabWidth * kTabWidth + kTabWidth + 1;
  } else {
    ++outputColumn;
  }
}

bool TextScreen::RunControl(std::uint8_t byte) {
  const int windowTop = WindowTop();
  const int windowBottom = WindowBottom();
  switch (byte) {
    case kBell:
      Beep();
      break;
    case kTab:
      Tab();
      break;
    case kLineFeed:
    case kCarriageReturn:
      LineEnding();
      break;
    case kHome:
      cursorRow = windowTop;
      cursorColumn = 1;
      break;
    case kFormFeed:
      ClearScreen();
      return true;
    case kCursorRight:
      if (cursorColumn < columns) {
        ++cursorColumn;
      } else if (cursorRow < windowBottom) {
        ++cursorRow;
        cursorColumn = 1;
      }
      break;
    case kCursorLeft:
      if (cursorColumn > 1) {
        cursorColumn = std::min(cursorColumn - 1, columns);
      } else if (cursorRow > windowTop) {
        --cursorRow;
        cursorColumn = columns;
      }
      break;
    case kCursorUp:
      if (cursorRow > windowTop) --cursorRow;
      break;
    case kCursorDown:
      if (cursorRow < windowBottom) ++cursorRow;
      break;
    default:
      return false;
  }
  PlaceDisplayCursor(cursorShape);
  return true;
}

void TextScreen::Tab() {
  // Tab stops at 9, 17, ...; the blanks stop at the right edge, in the
  // pending-wrap state, on a width that is not a multiple of 8.
  DrawGlyph(kBlank);
  while ((cursorColumn - 1) % kTabWidth != 0 && cursorColumn <= columns) DrawGlyph(kBlank);
}

void TextScreen::DrawGlyph(std::uint8_t byte) {
  WrapIfPending();
  StoreGlyph(Cell{byte, attribute});
}

void TextScreen::WrapIfPending() {
  if (cursorColumn > columns) LineEnding();
}

void TextScreen::StoreGlyph(Cell cell) {
  const ScreenPosition at{cursorRow, cursorColumn};
  CellRef(at) = cell;
  known[IndexOf(at)] = true;
  const bool continuesRun = !run.empty() && runStart.row == at.row &&
                            runStart.column + static_cast<int>(run.size()) == at.column;
  if (!continuesRun) {
    FlushRun();
    runStart = at;
  }
  run.push_back(cell);
  ++cursorColumn;
}

void TextScreen::LineEnding() {
  cursorColumn = 1;
  LineFeed();
}

void TextScreen::LineFeed() {
  if (cursorRow == rows) cursorRow = WindowBottom();
  if (cursorRow < WindowBottom()) {
    ++cursorRow;
  } else {
    ScrollWindow();
  }
}

void TextScreen::ScrollWindow() {
  const int bottom = WindowBottom();
  Settled().ScrollUp(WindowTop(), bottom, attribute);
  const auto windowEnd = cells.begin() + bottom * columns;
  std::copy(cells.begin() + columns, windowEnd, cells.begin());
  std::fill(windowEnd - columns, windowEnd, Cell{kBlank, attribute});
  const auto knownEnd = known.begin() + bottom * columns;
  std::copy(known.begin() + columns, knownEnd, known.begin());
  std::fill(knownEnd - columns, knownEnd, true);
}

void TextScreen::Beep() { Settled().Bell(); }

void TextScreen::ShowCursor(CursorShape shape) {
  CompleteStart();
  PlaceDisplayCursor(shape);
}

void TextScreen::HandOverCursor() {
  CompleteStart();
  PlaceDisplayCursor(CursorShape::kNormal);
  standardOutput.Flush();
  Settled().Flush();
  terminal.HandOver();
}

void TextScreen::TakeBackCursor() {
  const std::optional<ScreenPosition> left = Settled().TakeBack();
  cursorShape = CursorShape::kHidden;
  if (const std::optional<TerminalChange> change = terminal.TakeChange()) {
    const bool onLastRow = cursorRow == rows;
    AdoptSize(UsableSize(change->size));
    cursorRow = onLastRow ? rows : std::min(cursorRow, WindowBottom());
    cursorColumn = std::min(cursorColumn, columns + 1);
    if (screenUsed) {
      terminal.SetTextWindow(WindowTop(), WindowBottom());
      if (softKeysShown) DrawSoftKeyLine();
    }
  }
  std::fill(known.begin(), known.end(), false);
  if (left) {
    cursorRow = std::clamp(left->row, 1, rows);
    cursorColumn = std::clamp(left->column, 1, columns);
  }
  PlaceDisplayCursor(CursorShape::kHidden);
}

void TextScreen::WriteDirect(std::string_view bytes) {
  if (!outputIsConsole) {
    standardOutput.Write(bytes);
    return;
  }
  CompleteStart();
  cursorRow = displayCursor.row;
  cursorColumn = displayCursor.column;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kCarriageReturn) {
      cursorColumn = 1;
    } else if (byte == kLineFeed) {
      LineFeed();
    } else {
      WrapIfPending();
      StoreGlyph(Cell{byte, CellRef({cursorRow, cursorColumn}).attribute});
    }
  }
  PlaceDisplayCursor(cursorShape);
}

void TextScreen::AdoptSize(ScreenSize size) {
  // A pending run may lie outside the new size, and the terminal has moved
  // what it showed: it is not drawn.
  run.clear();
  columns = size.columns;
  rows = size.rows;
  cells.assign(static_cast<std::size_t>(columns * rows), Cell{kBlank, attribute});
  known.assign(cells.size(), false);
}

void TextScreen::FollowTerminalCursor(const TerminalChange& change) {
  ScreenPosition print{cursorRow, cursorColumn};
  if (change.cursor && change.cursorBefore) {
    // A resize moves the rows, and the cursor with them; the print position,
    // which need not be where the cursor is, moves as far.
    print.row += change.cursor->row - change.cursorBefore->row;
    print.column += change.cursor->column - change.cursorBefore->column;
  } else if (change.cursor) {
    print = *change.cursor;
  }
  cursorRow = std::clamp(print.row, 1, rows);
  cursorColumn = std::clamp(print.column, 1, columns + 1);
  const ScreenPosition shown = change.cursor.value_or(ScreenPosition{cursorRow, cursorColumn});
  displayCursor = {std::clamp(shown.row, 1, rows), std::clamp(shown.column, 1, columns)};
}

bool TextScreen::WindowKnown() const {
  const auto windowEnd = known.begin() + WindowBottom() * columns;
  return std::all_of(known.begin(), windowEnd, [](bool cell) { return cell; });
}

void TextScreen::RedrawAtNewSize(ScreenSize size) {
  const std::vector<Cell> oldCells = cells;
  const int oldColumns = columns;
  const int oldRows = rows;
  AdoptSize(size);
  // The print position stays on its row where the window still has it; else
  // the rows move up as far as a terminal scrolls them.
  const int shift = std::max(cursorRow - WindowBottom(), 0);
  const Cell erased{kBlank, clearAttribute};
  std::fill(cells.begin(), cells.end(), erased);
  const int kept = std::min(columns, oldColumns);
  const auto copyRow = [&](int from, int to) {
    const auto source = oldCells.begin() + (from - 1) * oldColumns;
    std::copy(source, source + kept, cells.begin() + (to - 1) * columns);
  };
  for (int row = WindowTop(); row <= WindowBottom() && row + shift < oldRows; ++row) {
    copyRow(row + shift, row);
  }
  if (!softKeysShown) copyRow(oldRows, rows);
  std::fill(known.begin(), known.end(), true);
  cursorRow -= shift;
  cursorColumn = std::min(cursorColumn, cursorColumn > oldColumns ? columns + 1 : columns);
  displayCursor = {cursorRow, std::min(cursorColumn, columns)};

  terminal.SetTextWindow(WindowTop(), WindowBottom());
  terminal.ClearRows(1, rows, clearAttribute);
  // Only what differs from the erased background is written: a terminal that
  // wraps lines anew takes erased cells for no text.
  for (int row = 1; row <= rows; ++row) {
    const auto rowStart = cells.begin() + (row - 1) * columns;
    int column = 1;
    while (column <= columns) {
      if (rowStart[column - 1] == erased) {
        ++column;
        continue;
      }
      int end = column;
      while (end <= columns && rowStart[end - 1] != erased) ++end;
      terminal.WriteCells(
          {row, column},
          std::span<const Cell>(&rowStart[column - 1], static_cast<std::size_t>(end - column)));
      column = end;
    }
  }
  if (softKeysShown) DrawSoftKeyLine();
}

void TextScreen::ApplyResize() {
  const std::optional<TerminalChange> change = terminal.TakeChange();
  if (!change) return;
  if (screenUsed && !change->continued && WindowKnown()) {
    // Nothing but the program wrote on the window since it was last cleared:
    // it is drawn again whole, laid out for the new size, whatever the
    // terminal made of it (a terminal that wraps lines anew moves rows, makes
    // copies of what it wrapped and shows the cells it adds in its own
    // colours, each in its own way).
    RedrawAtNewSize(UsableSize(change->size));
    if (follower != nullptr) follower->TerminalChanged(false, 0);
    terminal.SetCursor(displayCursor, cursorShape);
    terminal.Flush();
    return;
  }
  const int oldRows = rows;
  const bool wasOnLastRow = cursorRow == rows;
  AdoptSize(UsableSize(change->size));
  FollowTerminalCursor(*change);
  const bool stayOnLastRow = wasOnLastRow && !change->continued;
  if (!screenUsed) {
    // Nothing is drawn yet: the first use scrolls, as after the start.
    if (cursorRow == rows && !stayOnLastRow) {
      cursorRow = rows - 1;
      scrollAtFirstUse = true;
    }
    return;
  }
  int moved = 0;
  if (cursorRow == rows && !stayOnLastRow) {
    // The terminal put the cursor on what is now the soft-key line: the whole
    // screen moves up one row, so that the print position is in the window.
    // The terminal scrolls its whole screen until the text window is set.
    terminal.ScrollUp(1, rows, attribute);
    moved = 1;
    --cursorRow;
    displayCursor.row = std::max(displayCursor.row - 1, 1);
  }
  terminal.SetTextWindow(WindowTop(), WindowBottom());
  if (softKeysShown) {
    // The old soft-key line moved with the rows as the cursor did.
    if (change->cursor && change->cursorBefore) {
      const int oldLine = oldRows + change->cursor->row - change->cursorBefore->row - moved;
      if (oldLine >= WindowTop() && oldLine <= WindowBottom()) {
        terminal.ClearRows(oldLine, oldLine, attribute);
        const auto from = (oldLine - 1) * columns;
        std::fill(known.begin() + from, known.begin() + from + columns, true);
        std::fill(cells.begin() + from, cells.begin() + from + columns, Cell{kBlank, attribute});
      }
    }
    DrawSoftKeyLine();
  }
  if (follower != nullptr) {
    std::optional<int> rowsDown;
    if (!change->continued && change->cursor && change->cursorBefore && rows == oldRows) {
      rowsDown = change->cursor->row - change->cursorBefore->row;
    }
    follower->TerminalChanged(change->continued, rowsDown);
  }
  terminal.SetCursor(displayCursor, cursorShape);
  // A change mostly comes while the program waits for a key: shown at once.
  terminal.Flush();
}

void TextScreen::Flush() {
  Settled().Flush();
  standardOutput.Flush();
}

void TextScreen::EndScreen() {
  // The soft-key line, while shown, is the program's own row: it goes, blanked
  // in the terminal's own colours, since a blank in the board's would stay as
  // a bar of its colour under the shell. Otherwise the last row holds what
  // the board or a command left there, and keeps it.
  std::optional<int> blankRow;
  if (screenUsed) {
    if (softKeysShown) blankRow = rows;
    softKeysShown = false;
    PlaceDisplayCursor(CursorShape::kNormal);
  }
  standardOutput.Flush();
  Settled().Flush();
  terminal.Release(blankRow);
}

}  // namespace kelvane
