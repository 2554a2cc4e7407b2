#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "console/reply/ReplyEditing.h"
#include "console/screen/TextScreen.h"

namespace kelvane {

// Where the reply being typed stands on the screen, and its drawing there. The
// reply is laid out in reading order from its first cell; its rows are
// remembered one by one, since scrolling moves them (and a reply that starts
// on the last row, which never scrolls, continues on the window's last row).
// With echo off it draws nothing.
class ReplyLayout {
 public:
  ReplyLayout(TextScreen& screen, bool echo);

  // The reply starts at the print position, or at the start of the next row
  // when that is the pending-wrap state. The cells the program drew before it
  // on its row are its request text.
  void Anchor();
  // Shows what an edit changed in the line.
  void Show(std::string_view line, const ReplyEdit& edit);
  // Draws the bytes of the line from `from` to `to`, blanks past its end.
  void DrawCells(std::string_view line, std::size_t from, std::size_t to);
  // Puts the print position on the cell of the cursor; at the end of a reply
  // that fills its last column that cell is first made (a blank on the next
  // row), so the cursor is never left in the pending-wrap state.
  void PlaceCursor(std::string_view line, std::size_t cursorIndex);
  // After a resize or a continue, once the screen has put the print position
  // where the terminal has its cursor: the request text and the reply are
  // drawn again, laid out for the size now. After a resize they start on the
  // row the reply began on, found from the cursor, which stood in the reply,
  // and from how many rows lower the terminal put it (`rowsDown`, see
  // ScreenFollower); after a continue, where the shell left the cursor (on
  // the next row when it is not at a row's start). The rows the old and the
  // new layout take are erased before the drawing.
  void Reshow(std::string_view line, std::size_t cursorIndex, bool continued,
              std::optional<int> rowsDown = std::nullopt);
  // The row the reply begins on; above the window's top once it scrolled out.
  int FirstRow() const {
    return replyRows.empty() ? screen.PrintPosition().row : replyRows.front();
  }

 private:
  struct Place {
    std::size_t rowIndex;
    int column;
  };

  Place PlaceOf(std::size_t index) const;
  // After a resize, before the layout follows the new width: how many rows
  // above the terminal's cursor the reply's first row now stands, and at most
  // how many rows the reply now takes.
  struct OldRows {
    std::size_t above;
    std::size_t taken;
  };
  OldRows OldRowsAfterResize(std::size_t cursorIndex, std::optional<int> rowsDown) const;
  ScreenPosition PositionOf(std::size_t index) const;
  // The reply's own start at the print position, its request kept.
  void AnchorReply();
  void NewReplyRow(std::uint8_t firstByte);

  TextScreen& screen;
  bool echo;
  int columns = 0;
  int startColumn = 1;
  std::vector<int> replyRows;
  // Cells from the first on that may still show bytes of an earlier version.
  std::size_t shownLength = 0;
  // The request text, the column it starts in, and how many rows above the
  // reply's first row it starts (more than none where a reshow at a narrower
  // width wrapped it): the whole request is drawn again at every reshow, not
  // only its part on the reply's row.
  std::vector<Cell> request;
  int requestColumn = 1;
  std::size_t requestRowsAbove = 0;
};

}  // namespace kelvane
