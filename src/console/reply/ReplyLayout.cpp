#include "console/reply/ReplyLayout.h"

#include <algorithm>
#include <cassert>

namespace kelvane {
namespace {

constexpr std::uint8_t kBlank = ' ';

}  // namespace

ReplyLayout::ReplyLayout(TextScreen& textScreen, bool echoed) : screen(textScreen), echo(echoed) {}

void ReplyLayout::Anchor() {
  request.clear();
  requestRowsAbove = 0;
  AnchorReply();
  if (!echo) return;
  const ScreenPosition at = screen.PrintPosition();
  requestColumn = at.column;
  while (requestColumn > 1 && screen.CellKnown({at.row, requestColumn - 1})) --requestColumn;
  for (int column = requestColumn; column < at.column; ++column) {
    request.push_back(screen.CellAt({at.row, column}));
  }
}

void ReplyLayout::AnchorReply() {
  columns = screen.Columns();
  replyRows.clear();
  shownLength = 0;
  // Without echo nothing is drawn, and no row is needed.
  if (!echo) return;
  // A prompt that ended in the last column: the reply starts on the next row.
  if (screen.PrintPosition().column > columns) {
    screen.PutGlyph(kBlank);
    screen.SetPrintPosition({screen.PrintPosition().row, 1});
  }
  const ScreenPosition at = screen.PrintPosition();
  startColumn = at.column;
  replyRows.push_back(at.row);
}

ReplyLayout::Place ReplyLayout::PlaceOf(std::size_t index) const {
  const std::size_t offset = static_cast<std::size_t>(startColumn - 1) + index;
  const auto width = static_cast<std::size_t>(columns);
  return {offset / width, static_cast<int>(offset % width) + 1};
}

ScreenPosition ReplyLayout::PositionOf(std::size_t index) const {
  const Place place = PlaceOf(index);
  assert(place.rowIndex < replyRows.size());
  // A row that scrolled out of the window (a reply longer than the window)
  // leaves the cursor at the window's top.
  return {std::max(replyRows[place.rowIndex], screen.WindowTop()), place.column};
}

void ReplyLayout::Show(std::string_view line, const ReplyEdit& edit) {
  if (!edit.redrawFrom) return;
  if (edit.redrawTo) {
    DrawCells(line, *edit.redrawFrom, *edit.redrawTo);
    shownLength = std::max(shownLength, line.size());
  } else {
    DrawCells(line, *edit.redrawFrom, std::max(line.size(), shownLength));
    shownLength = line.size();
  }
}

void ReplyLayout::DrawCells(std::string_view line, std::size_t from, std::size_t to) {
  if (!echo) return;
  for (std::size_t index = from; index < to; ++index) {
    const auto byte = index < line.size() ? static_cast<std::uint8_t>(line[index]) : kBlank;
    const Place place = PlaceOf(index);
    assert(place.rowIndex <= replyRows.size());
    if (place.rowIndex == replyRows.size()) {
      NewReplyRow(byte);
      continue;
    }
    const int row = replyRows[place.rowIndex];
    if (row < screen.WindowTop()) continue;
    const ScreenPosition at{row, place.column};
    if (screen.PrintPosition() != at) screen.SetPrintPosition(at);
    screen.PutGlyph(byte);
  }
}

void ReplyLayout::NewReplyRow(std::uint8_t firstByte) {
  // From the pending-wrap state after the last row, the glyph wraps as printed
  // text does, scrolling the window when the last row was its bottom.
  const int lastRow = replyRows.back();
  const ScreenPosition wrapFrom{std::max(lastRow, screen.WindowTop()), columns + 1};
  if (screen.PrintPosition() != wrapFrom) screen.SetPrintPosition(wrapFrom);
  screen.PutGlyph(firstByte);
  const int newRow = screen.PrintPosition().row;
  if (newRow <= wrapFrom.row) {
    for (int& row : replyRows) {
      if (row >= screen.WindowTop() && row <= screen.WindowBottom()) --row;
    }
  }
  replyRows.push_back(newRow);
}

void ReplyLayout::PlaceCursor(std::string_view line, std::size_t cursorIndex) {
  if (!echo) return;
  if (PlaceOf(cursorIndex).rowIndex == replyRows.size()) {
    DrawCells(line, cursorIndex, cursorIndex + 1);
  }
  const ScreenPosition at = PositionOf(cursorIndex);
  if (screen.PrintPosition() != at) screen.SetPrintPosition(at);
}

ReplyLayout::OldRows ReplyLayout::OldRowsAfterResize(std::size_t cursorIndex,
                                                     std::optional<int> rowsDown) const {
  // The request and the reply are laid out as one text from the request's
  // first row, which the reply's first row may lie below.
  const Place old = PlaceOf(cursorIndex);
  const std::size_t rowsAbove = requestRowsAbove + std::min(old.rowIndex, replyRows.size() - 1);
  const auto width = static_cast<std::size_t>(screen.Columns());
  const auto oldColumn = static_cast<std::size_t>(old.column);
  // A terminal that cuts rows off at the new width (xterm) leaves every row
  // where it was and the cursor in its column, or the last one. One that
  // wraps each line anew (tmux, Konsole, kitty) makes several rows of every
  // line that no longer fits; the rows of the reply above the cursor's are
  // full ones. The cursor goes with its cell: to the part of its row that the
  // cell went to, or of the whole reply where the terminal took the reply's
  // rows for one line (rows it had itself wrapped before).
  struct Wrapping {
    std::size_t rowsAbove;
    int column;
  };
  const std::size_t partsOfAFullRow = (static_cast<std::size_t>(columns) + width - 1) / width;
  const std::size_t offsetInReply = rowsAbove * static_cast<std::size_t>(columns) + oldColumn - 1;
  const Wrapping cut{rowsAbove, static_cast<int>(std::min(oldColumn, width))};
  const Wrapping eachRow{rowsAbove * partsOfAFullRow + (oldColumn - 1) / width,
                         static_cast<int>((oldColumn - 1) % width) + 1};
  const Wrapping wholeReply{offsetInReply / width, static_cast<int>(offsetInReply % width) + 1};
  const std::size_t oldRowCount = requestRowsAbove + replyRows.size();
  const OldRows asCut{cut.rowsAbove, oldRowCount};
  const auto wrapped = [&](std::size_t above) {
    return OldRows{above, oldRowCount * partsOfAFullRow};
  };
  const int column = screen.PrintPosition().column;
  // The column tells the ways apart where they put the cursor in different
  // columns. Where it does not, the row does: only wrapping moves the cursor's
  // row (Konsole pushes the rows below a line that grew down; tmux keeps the
  // cursor's row and pushes the rows above it up, which shows like cutting).
  if (column != cut.column) {
    if (column == eachRow.column) return wrapped(eachRow.rowsAbove);
    if (column == wholeReply.column) return wrapped(wholeReply.rowsAbove);
    return asCut;
  }
  if (!rowsDown || *rowsDown == 0) return asCut;
  // Konsole puts a cursor that stood past the end of a line it had wrapped
  // itself on the line's first row, in its column: up as many rows as it
  // stood below that row.
  if (*rowsDown < 0) {
    return wrapped(rowsAbove - std::min(rowsAbove, static_cast<std::size_t>(-*rowsDown)));
  }
  if (column == eachRow.column) return wrapped(eachRow.rowsAbove);
  if (column == wholeReply.column) return wrapped(wholeReply.rowsAbove);
  return wrapped(rowsAbove * partsOfAFullRow);
}

void ReplyLayout::Reshow(std::string_view line, std::size_t cursorIndex, bool continued,
                         std::optional<int> rowsDown) {
  if (!echo) return;
  // In the old layout: the rows the request and the reply took (after a
  // resize: take now), and how far the reply's cells reached.
  std::size_t oldRowCount = requestRowsAbove + replyRows.size();
  const std::size_t oldShown = std::max(shownLength, line.size());
  int firstRow = 0;
  int firstColumn = 1;
  if (continued) {
    if (screen.PrintPosition().column > 1) screen.NewLineOnScreen();
    firstRow = screen.PrintPosition().row;
  } else {
    const OldRows old = OldRowsAfterResize(cursorIndex, rowsDown);
    oldRowCount = old.taken;
    firstRow =
        std::max(screen.PrintPosition().row - static_cast<int>(old.above), screen.WindowTop());
    firstColumn = std::min(requestColumn, screen.Columns());
  }
  // The rows the old layout takes and the new one will take are erased first
  // (a first row whose start is not the request's keeps what stands before
  // it): whatever of the old copy is left on them goes, and a terminal that
  // wraps lines anew at the next resize finds no blanks there to wrap.
  const auto width = static_cast<std::size_t>(screen.Columns());
  const std::size_t cellsNow =
      static_cast<std::size_t>(firstColumn - 1) + request.size() + line.size();
  const std::size_t rowsNow = cellsNow / width + 1;
  const auto rowsErased = static_cast<int>(std::max(oldRowCount, rowsNow));
  screen.EraseRows(firstColumn > 1 ? firstRow + 1 : firstRow, firstRow + rowsErased - 1);
  screen.SetPrintPosition({firstRow, firstColumn});
  requestColumn = firstColumn;
  const std::vector<Cell> requestText = request;
  for (const Cell& cell : requestText) screen.PutCell(cell);
  AnchorReply();
  requestRowsAbove = (static_cast<std::size_t>(firstColumn - 1) + request.size()) / width;
  // On a first row that was not erased, blanks over what the old layout showed
  // there beyond the line: to the row's end where the reply took more rows.
  std::size_t end = line.size();
  if (firstColumn > 1 && requestRowsAbove == 0) {
    const auto rowEnd = static_cast<std::size_t>(columns - startColumn + 1);
    end = std::max(end, oldRowCount > 1 ? rowEnd : std::min(oldShown, rowEnd));
  }
  DrawCells(line, 0, end);
  shownLength = line.size();
}

}  // namespace kelvane
