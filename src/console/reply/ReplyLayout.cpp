#include "console/reply/ReplyLayout.h"

#include <algorithm>
#include <cassert>

namespace kelvane {
namespace {

constexpr std::uint8_t kBlank = ' ';

}  // namespace

ReplyLayout::ReplyLayout(TextScreen& textScreen, bool echoed) : screen(textScreen), echo(echoed) {}

void ReplyLayout::Anchor() {
  columns = screen.Columns();
  replyRows.clear();
  shownLength = 0;
  request.clear();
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
  requestColumn = at.column;
  while (requestColumn > 1 && screen.CellKnown({at.row, requestColumn - 1})) --requestColumn;
  for (int column = requestColumn; column < at.column; ++column) {
    request.push_back(screen.CellAt({at.row, column}));
  }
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

std::size_t ReplyLayout::RowsAboveAfterResize(std::size_t cursorIndex) const {
  const Place old = PlaceOf(cursorIndex);
  const std::size_t rowsAbove = std::min(old.rowIndex, replyRows.size() - 1);
  // A terminal that cuts rows off at the new width (xterm) leaves the cursor in
  // its last column. One that wraps them anew (tmux, kitty) puts every old row
  // that no longer fits on several rows, the cursor on the part its cell went
  // to: that column alone shows which of the two happened (a cursor on the
  // last column could be either, and is taken as cut).
  const int width = screen.Columns();
  const int columnWrapped = (old.column - 1) % width + 1;
  const bool wrappedAnew = old.column > width && columnWrapped != width &&
                           screen.PrintPosition().column == columnWrapped;
  if (!wrappedAnew) return rowsAbove;
  const auto partsOfAFullRow = static_cast<std::size_t>((columns + width - 1) / width);
  return rowsAbove * partsOfAFullRow + static_cast<std::size_t>((old.column - 1) / width);
}

void ReplyLayout::Reshow(std::string_view line, std::size_t cursorIndex, bool continued) {
  if (!echo) return;
  // In the old layout: the rows the reply took, those above the cursor's, and
  // how far its cells reached.
  const std::size_t oldRowCount = replyRows.size();
  const std::size_t oldShown = std::max(shownLength, line.size());
  int firstRow = 0;
  int firstColumn = 1;
  if (continued) {
    if (screen.PrintPosition().column > 1) screen.NewLineOnScreen();
    firstRow = screen.PrintPosition().row;
  } else {
    firstRow =
        std::max(screen.PrintPosition().row - static_cast<int>(RowsAboveAfterResize(cursorIndex)),
                 screen.WindowTop());
    firstColumn = std::min(requestColumn, screen.Columns());
  }
  screen.SetPrintPosition({firstRow, firstColumn});
  const std::vector<Cell> requestText = request;
  for (const Cell& cell : requestText) screen.PutCell(cell);
  Anchor();
  // Blanks over what the old layout showed beyond the line; a reply of more
  // than one row may have left cells of its old rows anywhere on them, so then
  // the blanks reach the end of its last row and the old rows below it, as far
  // as the window reaches.
  std::size_t end = oldShown;
  if (oldRowCount > 1) {
    const std::size_t lastRow = PlaceOf(line.empty() ? 0 : line.size() - 1).rowIndex;
    std::size_t rowCount = lastRow + 1;
    while (rowCount < oldRowCount &&
           replyRows.front() + static_cast<int>(rowCount) <= screen.WindowBottom()) {
      ++rowCount;
    }
    end = std::max(end, rowCount * static_cast<std::size_t>(columns) -
                            static_cast<std::size_t>(startColumn - 1));
  }
  DrawCells(line, 0, end);
  shownLength = line.size();
}

}  // namespace kelvane
