/*
 * Plays a terminal in memory for tests: drawing calls change a grid of cells, a cursor and a text
 * window, and are kept in a list as TerminalCall entries. A drawing call is recorded with its
 * arguments, then checked for ownership and range, and applied last, so one refused for its range
 * still shows in the transcript while the display stays as it was. Ownership passes to a command
 * with HandOver, back with TakeBack, and ends with Release. Rows and columns count from 1. Queued
 * changes, preset answers and drawing as a command let a test play the outside world without
 * adding to the list.
 */
#include "support/RecordingTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace kelvane::testing {

namespace {

using Kind = TerminalCall::Kind;

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kSize:
      return "Size";
    case Kind::kTakeChange:
      return "TakeChange";
    case Kind::kQueryCursor:
      return "QueryCursor";
    case Kind::kSetTextWindow:
      return "SetTextWindow";
    case Kind::kWriteCells:
      return "WriteCells";
    case Kind::kClearRows:
      return "ClearRows";
    case Kind::kScrollUp:
      return "ScrollUp";
    case Kind::kSetCursor:
      return "SetCursor";
    case Kind::kBell:
      return "Bell";
    case Kind::kFlush:
      return "Flush";
    case Kind::kHandOver:
      return "HandOver";
    case Kind::kTakeBack:
      return "TakeBack";
    case Kind::kRelease:
      return "Release";
  }
  return "?";
}

const char* ShapeName(CursorShape shape) {
  switch (shape) {
    case CursorShape::kHidden:
      return "hidden";
    case CursorShape::kNormal:
      return "normal";
    case CursorShape::kInsert:
      return "insert";
  }
  return "?";
}

// Two uppercase digits, zero padded: 7 gives 07 and 219 gives DB.
std::string Hex(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

}  // namespace

std::string TerminalCall::Describe() const {
  std::string text = KindName(kind);
  const auto position = [](ScreenPosition p) {
    return std::to_string(p.row) + "," + std::to_string(p.column);
  };
  switch (kind) {
    case Kind::kSetTextWindow:
      text += " " + std::to_string(top) + "-" + std::to_string(bottom);
      break;
    case Kind::kClearRows:
    case Kind::kScrollUp:
      text += " " + std::to_string(top) + "-" + std::to_string(bottom) + " attr " + Hex(attribute);
      break;
    case Kind::kSetCursor:
      text += " " + position(at) + " " + ShapeName(shape);
      break;
    case Kind::kWriteCells: {
      text += " " + position(at) + " \"";
      for (const Cell& cell : cells) {
        // Printable ASCII stands as itself. The backslash is escaped too, as \x5C, so a backslash
        // in the text can only begin an escape.
        if (cell.glyph >= 32 && cell.glyph < 127 && cell.glyph != '\\') {
          text += static_cast<char>(cell.glyph);
        } else {
          text += "\\x" + Hex(cell.glyph);
        }
      }
      text += "\"";
      // One attribute stands for the whole run, the first cell's; cells further on may differ
      // without it showing here.
      if (!cells.empty()) text += " attr " + Hex(cells.front().attribute);
      break;
    }
    case Kind::kRelease:
      // Rows count from 1, so a top of 0 means that Release was given no row to blank.
      if (top != 0) text += " blanking " + std::to_string(top);
      break;
    default:
      break;
  }
  return text;
}

// The clamp to 0 keeps a negative product from turning into a huge std::size_t. The text window
// starts as the whole screen.
RecordingTerminal::RecordingTerminal(ScreenSize initialSize)
    : size(initialSize),
      grid(static_cast<std::size_t>(std::max(0, initialSize.columns * initialSize.rows))),
      windowBottom(initialSize.rows) {}

// Asking for the size is itself a recorded call; CurrentSize lets a test look at it without
// leaving a trace.
ScreenSize RecordingTerminal::Size() {
  Record(Kind::kSize);
  return size;
}

std::optional<TerminalChange> RecordingTerminal::TakeChange() {
  Record(Kind::kTakeChange);
  // Copied out before the reset, so a change is reported once. There is one slot: a second change
  // queued before this call replaces the first.
  std::optional<TerminalChange> change = pendingChange;
  pendingChange.reset();
  return change;
}

std::optional<ScreenPosition> RecordingTerminal::QueryCursor() {
  Record(Kind::kQueryCursor);
  // Two layers of optional: the outer one empty means that no answer was set and the cursor is
  // reported, while an outer one holding nullopt is the set answer "cannot tell".
  if (queryAnswer) return *queryAnswer;
  return cursor;
}

void RecordingTerminal::SetTextWindow(int top, int bottom) {
  TerminalCall& call = Record(Kind::kSetTextWindow);
  call.top = top;
  call.bottom = bottom;
  CheckOwned("SetTextWindow");
  // ADD_FAILURE does not stop the test, so the return is what keeps a bad window from being
  // stored.
  if (!RowsInside(top, bottom)) {
    ADD_FAILURE() << "SetTextWindow " << top << "-" << bottom << " outside " << size.rows
                  << " rows";
    return;
  }
  windowTop = top;
  windowBottom = bottom;
}

void RecordingTerminal::WriteCells(ScreenPosition at, std::span<const Cell> written) {
  TerminalCall& call = Record(Kind::kWriteCells);
  call.at = at;
  call.cells.assign(written.begin(), written.end());
  CheckOwned("WriteCells");
  const int count = static_cast<int>(written.size());
  // A run must end on its own row. With 80 columns, three cells from column 78 end at 80 and pass;
  // from column 79 they would end at 81 and spill into the next row of the grid.
  if (at.row < 1 || at.row > size.rows || at.column < 1 || at.column + count - 1 > size.columns) {
    ADD_FAILURE() << "WriteCells outside the " << size.columns << "x" << size.rows
                  << " grid: " << call.Describe();
    return;
  }
  std::copy(written.begin(), written.end(), &CellRef(at));
}

void RecordingTerminal::ClearRows(int top, int bottom, std::uint8_t attribute) {
  TerminalCall& call = Record(Kind::kClearRows);
  call.top = top;
  call.bottom = bottom;
  call.attribute = attribute;
  CheckOwned("ClearRows");
  if (!RowsInside(top, bottom)) {
    ADD_FAILURE() << "ClearRows outside the grid: " << call.Describe();
    return;
  }
  // Rows lie one after another in the grid, so one fill covers them all. The end is the last
  // cell's address plus one, since asking CellRef for the cell beyond it would fail the test.
  std::fill(&CellRef({top, 1}), &CellRef({bottom, size.columns}) + 1, Cell{' ', attribute});
}

void RecordingTerminal::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  TerminalCall& call = Record(Kind::kScrollUp);
  call.top = top;
  call.bottom = bottom;
  call.attribute = attribute;
  CheckOwned("ScrollUp");
  // Stricter than ClearRows: the rows must also lie within the text window now in force.
  if (!RowsInside(top, bottom) || top < windowTop || bottom > windowBottom) {
    ADD_FAILURE() << "ScrollUp outside the text window " << windowTop << "-" << windowBottom << ": "
                  << call.Describe();
    return;
  }
  Cell* const first = &CellRef({top, 1});
  Cell* const last = &CellRef({bottom, 1});
  // Moves the rows below the top one up by a row. For rows 2-4 of 80 columns, first is row 2 and
  // last is row 4, so 160 cells, rows 3 and 4, land on rows 2 and 3. The target lies before the
  // source, which std::copy allows for overlapping ranges. With top equal to bottom nothing is
  // copied and the fill below clears the one row.
  std::copy(first + size.columns, last + size.columns, first);
  std::fill(last, last + size.columns, Cell{' ', attribute});
}

void RecordingTerminal::SetCursor(ScreenPosition at, CursorShape newShape) {
  TerminalCall& call = Record(Kind::kSetCursor);
  call.at = at;
  call.shape = newShape;
  CheckOwned("SetCursor");
  if (at.row < 1 || at.row > size.rows || at.column < 1 || at.column > size.columns) {
    ADD_FAILURE() << "SetCursor outside the grid: " << call.Describe();
    return;
  }
  cursor = at;
  shape = newShape;
}

void RecordingTerminal::Bell() { Record(Kind::kBell); }

void RecordingTerminal::StateColorsAnew() { ++colorsStatedAnew; }

void RecordingTerminal::Flush() { Record(Kind::kFlush); }

void RecordingTerminal::HandOver() {
  Record(Kind::kHandOver);
  // Checked before the flag is set, so a second HandOver without a TakeBack between them fails the
  // test, while a proper first one passes.
  CheckOwned("HandOver");
  handedOver = true;
  programWindow = {windowTop, windowBottom};
  // The command gets the whole screen and a visible cursor where it stands.
  windowTop = 1;
  windowBottom = size.rows;
  shape = CursorShape::kNormal;
}

std::optional<ScreenPosition> RecordingTerminal::TakeBack() {
  Record(Kind::kTakeBack);
  if (!handedOver) ADD_FAILURE() << "TakeBack without HandOver";
  handedOver = false;
  // As the real back end does: the program's text window again, the cursor hidden.
  windowTop = std::min(programWindow.first, size.rows);
  windowBottom = std::min(programWindow.second, size.rows);
  shape = CursorShape::kHidden;
  if (takeBackAnswer) return *takeBackAnswer;
  return cursor;
}

void RecordingTerminal::Release(std::optional<int> blankRow) {
  Record(Kind::kRelease).top = blankRow.value_or(0);
  // A row outside the grid is passed over without failing the test, and nothing is blanked while a
  // command holds the terminal, whose screen it then is.
  if (blankRow && !handedOver && RowsInside(*blankRow, *blankRow)) {
    std::fill(&CellRef({*blankRow, 1}), &CellRef({*blankRow, size.columns}) + 1, Cell{});
  }
  released = true;
  windowTop = 1;
  windowBottom = size.rows;
  shape = CursorShape::kNormal;
}

void RecordingTerminal::SetSize(ScreenSize newSize) { Resize(newSize); }

void RecordingTerminal::QueueResize(ScreenSize newSize) {
  // Taken before Resize, which may move the cursor: at row 24 of 25, a change to 20 rows reports
  // 20 as the row after and 24 as the row before.
  const ScreenPosition before = cursor;
  Resize(newSize);
  pendingChange = TerminalChange{newSize, false, cursor, before};
}

void RecordingTerminal::QueueContinue(ScreenPosition cursorLeft) {
  cursor = cursorLeft;
  windowTop = 1;
  windowBottom = size.rows;
  pendingChange = TerminalChange{size, true, cursorLeft, std::nullopt};
}

void RecordingTerminal::Resize(ScreenSize newSize) {
  std::vector<Cell> kept(static_cast<std::size_t>(std::max(0, newSize.columns * newSize.rows)));
  // Copied row by row because a new width moves where each row starts: row 2 begins at index 80
  // with 80 columns and at 100 with 100. CellRef still works by the old size here, so size and
  // grid must be replaced after this loop. Cells that are new keep the default value.
  for (int row = 1; row <= std::min(size.rows, newSize.rows); ++row) {
    const Cell* from = &CellRef({row, 1});
    std::copy(from, from + std::min(size.columns, newSize.columns),
              kept.begin() + (row - 1) * newSize.columns);
  }
  grid = std::move(kept);
  size = newSize;
  // The inner max keeps the upper bound at 1 or more even for an empty screen; std::clamp is
  // undefined when its upper bound is below its lower one.
  cursor = {std::clamp(cursor.row, 1, std::max(1, size.rows)),
            std::clamp(cursor.column, 1, std::max(1, size.columns))};
  // A terminal's scrolling region goes back to the whole screen on a resize.
  windowTop = 1;
  windowBottom = size.rows;
}

void RecordingTerminal::AnswerQueryCursor(std::optional<ScreenPosition> answer) {
  queryAnswer = answer;
}

void RecordingTerminal::AnswerTakeBack(std::optional<ScreenPosition> answer) {
  takeBackAnswer = answer;
}

void RecordingTerminal::DrawAsCommand(ScreenPosition at, std::string_view text,
                                      std::uint8_t attribute) {
  for (const char c : text) {
    CellRef(at) = Cell{static_cast<std::uint8_t>(c), attribute};
    // Text does not wrap. At the last column the position stays, so "abc" from column 79 of 80
    // leaves "a" at 79 and "c" over "b" at 80.
    if (at.column < size.columns) ++at.column;
  }
  cursor = at;
}

void RecordingTerminal::MoveCursorAsCommand(ScreenPosition at) { cursor = at; }

Cell RecordingTerminal::CellAt(ScreenPosition at) const {
  // The cast lets the const readers share CellRef and its bounds check; the cell is only read and
  // returned as a copy.
  return const_cast<RecordingTerminal*>(this)->CellRef(at);
}

std::string RecordingTerminal::RowText(int row, bool keepTrailing) const {
  std::string text;
  for (int column = 1; column <= size.columns; ++column) {
    text += static_cast<char>(CellAt({row, column}).glyph);
  }
  // For a row of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  if (!keepTrailing) text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool RecordingTerminal::RowIsBlank(int row, std::uint8_t attribute) const {
  for (int column = 1; column <= size.columns; ++column) {
    if (CellAt({row, column}) != Cell{' ', attribute}) return false;
  }
  return true;
}

int RecordingTerminal::CountOf(Kind kind) const {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [kind](const auto& c) { return c.kind == kind; }));
}

std::vector<Kind> RecordingTerminal::Kinds() const {
  std::vector<Kind> kinds;
  for (const TerminalCall& call : calls) kinds.push_back(call.kind);
  return kinds;
}

std::string RecordingTerminal::Transcript() const {
  std::string text;
  for (const TerminalCall& call : calls) text += call.Describe() + "\n";
  return text;
}

// The reference points into calls and holds until the next Record or ClearCalls, so callers fill
// in the arguments at once.
TerminalCall& RecordingTerminal::Record(Kind kind) {
  TerminalCall call;
  call.kind = kind;
  calls.push_back(std::move(call));
  return calls.back();
}

// Maps a position to its cell, row by row: row 2, column 5 of 80 columns is index 84. Outside the
// grid the test fails but goes on, so a shared spare cell is handed out to keep the caller's
// access within valid memory.
Cell& RecordingTerminal::CellRef(ScreenPosition at) {
  if (at.row < 1 || at.row > size.rows || at.column < 1 || at.column > size.columns) {
    ADD_FAILURE() << "cell " << at.row << "," << at.column << " outside the " << size.columns << "x"
                  << size.rows << " grid";
    static Cell outside;
    return outside;
  }
  return grid[static_cast<std::size_t>((at.row - 1) * size.columns + at.column - 1)];
}

bool RecordingTerminal::RowsInside(int top, int bottom) const {
  return top >= 1 && top <= bottom && bottom <= size.rows;
}

// Reports and returns: the caller still applies its call, so the grid shows what was drawn out of
// turn.
void RecordingTerminal::CheckOwned(const char* what) const {
  if (handedOver) ADD_FAILURE() << what << " while the terminal is handed to a command";
  if (released) ADD_FAILURE() << what << " after the terminal was released";
}

}  // namespace kelvane::testing
