#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/KelvaneError.h"
#include "console/screen/TextScreen.h"
#include "support/ErrorOf.h"
#include "support/RecordingTerminal.h"
#include "support/StringOutputStream.h"

namespace kelvane {
namespace {

using testing::RecordingTerminal;
using testing::StringOutputStream;
using Kind = testing::TerminalCall::Kind;

constexpr std::uint8_t kLightGreyOnBlack = 0x07;

// A started screen on a recording terminal, its calls so far forgotten.
struct ScreenFixture {
  // StartScreen takes its first print position from the cursor query, so the answer has to be set
  // before it. Clearing the log afterwards lets tests count calls from zero.
  explicit ScreenFixture(ScreenSize size = {}, bool outputIsConsole = true,
                         std::optional<ScreenPosition> cursorAtStart = ScreenPosition{})
      : terminal(size), screen(terminal, output, outputIsConsole) {
    terminal.AnswerQueryCursor(cursorAtStart);
    screen.StartScreen();
    terminal.ClearCalls();
  }
  // The terminal with everything drawn so far flushed to it.
  RecordingTerminal& Shown() {
    // The flush is itself logged as a call, which matters to tests that compare the whole list of
    // kinds.
    screen.Flush();
    return terminal;
  }
  // Fills the text window with row numbers, so that scrolling shows.
  void NumberRows() {
    // Each row is addressed directly instead of through NewLine, so filling the window never
    // scrolls it. The print position ends behind the text of the last window row.
    for (int row = 1; row <= screen.WindowBottom(); ++row) {
      screen.SetPrintPosition({row, 1});
      screen.PrintText("row " + std::to_string(row));
    }
  }

  // Members are built in this order, and the screen's constructor takes the two above it, so it
  // has to stay last.
  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen;
};

using testing::ErrorOf;

TEST(SetSoftKeyLine, FirstCallOffChangesNothingAndClearBlanksEveryRow) {
  ScreenFixture f;
  // DrawAsCommand changes the terminal behind the screen's back and leaves no entry in the log,
  // which is why the log can still be expected empty below.
  f.terminal.DrawAsCommand({25, 1}, "left by the shell");
  f.screen.SetSoftKeyLine(false);
  EXPECT_TRUE(f.terminal.Calls().empty()) << f.terminal.Transcript();
  // Switching off a line that was never shown does not count as use, so what the shell left on row
  // 25 survives until something is really drawn.
  EXPECT_FALSE(f.screen.ScreenUsed());

  f.screen.ClearScreen();
  for (int row = 1; row <= 25; ++row) {
    // Clearing reaches row 25 too, although it lies outside the text window.
    EXPECT_TRUE(f.Shown().RowIsBlank(row, kLightGreyOnBlack)) << "row " << row;
  }
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{1, 1}));
  EXPECT_EQ(f.terminal.Cursor(), (ScreenPosition{1, 1}));
  // The window ends at row 24 even with the soft-key line off.
  EXPECT_EQ(f.terminal.WindowBottom(), 24);
}

TEST(SetSoftKeyLine, LabelsKeysInCellsOfEight) {
  struct Case {
    int columns;
    std::string lastRow;
  };
  // Only whole cells get a label: 100 columns give 100 / 8 = 12 keys, and the 4 columns left over
  // stay blank.
  const std::vector<Case> cases = {
      {80, "1       2       3       4       5       6       7       8       9       10      "},
      {40, "1       2       3       4       5       "},
      {100,
       "1       2       3       4       5       6       7       8       9       10      "
       "11      12          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    ScreenFixture f({c.columns, 25});
    f.screen.SetColors(14, 1, 0);
    f.screen.SetSoftKeyLine(true);
    EXPECT_EQ(f.Shown().RowText(25, true), c.lastRow);
    // The attribute holds the background in the high half and the foreground in the low half: 1 *
    // 16 + 14 = 0x1E.
    EXPECT_EQ(f.Shown().CellAt({25, 1}).attribute, 0x1E);
    // The complete row goes out in one write, not one for each label.
    EXPECT_EQ(f.terminal.CountOf(Kind::kWriteCells), 1);

    f.screen.SetSoftKeyLine(false);
    EXPECT_TRUE(f.Shown().RowIsBlank(25, 0x1E));
    EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{1, 1}));
  }
}

TEST(SetColors, ValidColoursSetAttributeForLaterDrawing) {
  struct Case {
    // An empty optional stands for an argument left out, which keeps the current colour.
    std::optional<std::int16_t> foreground, background, border;
    int expectForeground, expectBackground;
    std::uint8_t expectAttribute;
  };
  // Every case starts from 14 on 1 (yellow on blue).
  const std::vector<Case> cases = {
      {15, std::nullopt, std::nullopt, 15, 1, 0x1F},  // foreground alone keeps the background
      {16, 0, 0, 16, 0, 0x80},                        // black, blinking
      {31, 0, 0, 31, 0, 0x8F},                        // bright white, blinking
      {7, 9, 0, 7, 9, 0x17},                          // background 9 shows as blue
      {0, 15, 15, 0, 15, 0x70},
      {std::nullopt, std::nullopt, 3, 14, 1, 0x1E},  // the border alone changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("attribute " + std::to_string(c.expectAttribute));
    ScreenFixture f;
    f.screen.SetColors(14, 1, 4);
    f.screen.SetColors(c.foreground, c.background, c.border);
    EXPECT_EQ(f.screen.Foreground(), c.expectForeground);
    EXPECT_EQ(f.screen.Background(), c.expectBackground);
    EXPECT_EQ(f.screen.Attribute(), c.expectAttribute);
    f.screen.PrintText("x");
    EXPECT_EQ(f.Shown().CellAt({1, 1}), (Cell{'x', c.expectAttribute}));
  }
}

// The prompt sets both colours: a terminal that lost them (one attached to a
// serial line after the start) gets them in full at the next drawing. A
// foreground alone names what changed.
TEST(SetColors, BothColoursAreNamedAnewAtTheNextDrawing) {
  ScreenFixture f;
  f.screen.SetColors(15, std::nullopt, std::nullopt);
  EXPECT_EQ(f.terminal.ColorsStatedAnew(), 0);
  f.screen.SetColors(14, 1, 0);
  EXPECT_EQ(f.terminal.ColorsStatedAnew(), 1);
  f.screen.SetColors(14, 1, std::nullopt);
  EXPECT_EQ(f.terminal.ColorsStatedAnew(), 2);
}

TEST(SetColors, TheBorderIsCheckedAndThenLeavesTheTerminalAndTheCellsAlone) {
  // What one drawing sends to the terminal after colours set with a border.
  const auto drawn = [](std::optional<std::int16_t> border) {
    ScreenFixture f;
    f.screen.ClearScreen();
    f.Shown().ClearCalls();
    if (border) {
      f.screen.SetColors(std::nullopt, std::nullopt, border);
      // A border on its own is accepted without a single call to the terminal.
      EXPECT_TRUE(f.terminal.Calls().empty()) << f.terminal.Transcript();
    }
    f.screen.SetColors(14, 1, border);
    f.screen.PrintText("swatch");
    EXPECT_EQ(f.Shown().CellAt({1, 1}), (Cell{'s', 0x1E}));
    return f.terminal.Transcript();
  };
  // The run without a border is the yardstick: for each valid border the transcript has to match
  // it exactly, calls and order alike.
  const std::string withoutBorder = drawn(std::nullopt);
  for (const std::int16_t border : std::vector<std::int16_t>{0, 1, 7, 15}) {
    SCOPED_TRACE("border " + std::to_string(border));
    EXPECT_EQ(drawn(border), withoutBorder);
  }
  // -1 and 16 lie just outside the accepted range of 0 to 15.
  for (const std::int16_t border : std::vector<std::int16_t>{-1, 16, 255}) {
    SCOPED_TRACE("border " + std::to_string(border));
    ScreenFixture f;
    EXPECT_EQ(ErrorOf([&] { f.screen.SetColors(std::nullopt, std::nullopt, border); }),
              errors::kIllegalFunctionCall);
  }
}

TEST(SetColors, BadValueIsError5AndChangesNothing) {
  struct Case {
    std::optional<std::int16_t> foreground, background, border;
  };
  // Leaving out all three arguments is an error as well. The other rows break one argument at a
  // time, at or beyond the ends of 0 to 31 for the foreground and 0 to 15 for the other two.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt},
      {32, 0, 0},
      {0, 16, 0},
      {0, 0, 16},
      {-1, 0, 0},
      {0, -1, 0},
      {0, 0, -1},
      {256, std::nullopt, std::nullopt},
      {2, 3, 300},  // valid colours with a bad border change nothing either
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const Case& c = cases[i];
    ScreenFixture f;
    f.screen.SetColors(14, 1, 4);
    EXPECT_EQ(ErrorOf([&] { f.screen.SetColors(c.foreground, c.background, c.border); }),
              errors::kIllegalFunctionCall);
    // All three arguments have to be checked before the first is stored; otherwise the row 2, 3,
    // 300 would leave colour 2 on 3 behind.
    EXPECT_EQ(f.screen.Foreground(), 14);
    EXPECT_EQ(f.screen.Background(), 1);
    EXPECT_EQ(f.screen.Attribute(), 0x1E);
  }
}

TEST(ClearScreen, TakesTheCurrentColoursOnEveryRow) {
  ScreenFixture f;
  // This text is drawn in the old colours first, so the check below shows that clearing recolours
  // used cells as well as untouched ones.
  f.screen.PrintText("old text");
  f.screen.SetColors(14, 1, 4);
  f.screen.ClearScreen();
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(f.Shown().RowIsBlank(row, 0x1E)) << row;
  f.screen.PrintText("new");
  // Column 3 holds the "w" only if clearing also moved the print position back to the top left.
  EXPECT_EQ(f.Shown().CellAt({1, 3}), (Cell{'w', 0x1E}));
}

TEST(PrintText, ExactRowThenLineEndingMovesOneRow) {
  ScreenFixture f;
  f.screen.PrintText(std::string(80, 'a'));
  // A full row does not wrap at once. If it did, the line ending that follows would move a second
  // time and leave row 2 empty.
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{1, 81}));
  f.screen.NewLine();
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{2, 1}));
  f.screen.PrintText("b");
  EXPECT_EQ(f.Shown().RowText(2), "b");
}

TEST(PrintText, TextThatDoesNotFitStartsOnTheNextRow) {
  ScreenFixture f;
  std::string longText;
  // Digits that repeat every ten columns make a lost or doubled character at the row break
  // visible.
  for (int i = 0; i < 100; ++i) longText += static_cast<char>('0' + i % 10);
  f.screen.PrintText("1:");
  f.screen.PrintLine(longText);
  // Behind "1:" only 78 columns are left, so the text of 100 starts on row 2, fills its 80 columns
  // and puts the other 20 on row 3. The line ending then leads to row 4.
  EXPECT_EQ(f.Shown().RowText(1), "1:");
  EXPECT_EQ(f.Shown().RowText(2), longText.substr(0, 80));
  EXPECT_EQ(f.Shown().RowText(3), longText.substr(80));
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{4, 1}));
}

TEST(PrintText, FittingRuleAndEmptyText) {
  struct Case {
    int startColumn;
    std::string text;
    ScreenPosition expectEnd;
  };
  // Text fits when start column + length - 1 is at most 80: 71 + 10 - 1 = 80 stays on the row,
  // while 72 + 10 - 1 = 81 moves to the next.
  const std::vector<Case> cases = {
      {71, std::string(10, 'x'), {1, 81}},  // fits exactly into the rest of the row
      {72, std::string(10, 'x'), {2, 11}},  // one too many: a new row first
      {81, "x", {2, 2}},                    // pending wrap: nothing is left on the row
      {1, std::string(90, 'x'), {2, 11}},   // column 1: never a new row first
      {81, "", {1, 81}},                    // empty text: nothing at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.startColumn) + " + " + std::to_string(c.text.size()));
    ScreenFixture f;
    f.screen.SetPrintPosition({1, c.startColumn});
    f.screen.PrintText(c.text);
    EXPECT_EQ(f.screen.PrintPosition(), c.expectEnd);
  }
}

TEST(PutChar, ControlBytesMoveClearBeepAndTab) {
  struct Case {
    ScreenPosition from;
    std::uint8_t byte;
    ScreenPosition expect;
  };
  // Tab stops lie at columns 1, 9, 17 and so on to 73, so a tab from 75 finds no further stop on
  // the row and ends at 81. Cursor moves to the left and right cross row ends, but none of the
  // moves leaves the window or scrolls it.
  const std::vector<Case> cases = {
      {{5, 10}, 7, {5, 10}},     // bell, no move
      {{5, 1}, 9, {5, 9}},       // tab from column 1
      {{5, 9}, 9, {5, 17}},      // tab from a stop goes to the next one
      {{5, 75}, 9, {5, 81}},     // last stop: pending wrap
      {{5, 81}, 9, {6, 9}},      // tab in pending wrap wraps first
      {{5, 10}, 10, {6, 1}},     // line feed is a line ending
      {{5, 10}, 13, {6, 1}},     // carriage return is a line ending
      {{5, 10}, 11, {1, 1}},     // home
      {{5, 10}, 28, {5, 11}},    // right
      {{5, 80}, 28, {6, 1}},     // right from the last column
      {{24, 80}, 28, {24, 80}},  // right stays on the window's last row
      {{5, 10}, 29, {5, 9}},     // left
      {{5, 1}, 29, {4, 80}},     // left from column 1
      {{1, 1}, 29, {1, 1}},      // left stays on the top row
      {{5, 81}, 29, {5, 80}},    // left from pending wrap
      {{5, 10}, 30, {4, 10}},    // up
      {{1, 10}, 30, {1, 10}},    // up stays on the top row
      {{5, 10}, 31, {6, 10}},    // down
      {{24, 10}, 31, {24, 10}},  // down stays on the window's last row: no scroll
      {{5, 10}, 8, {5, 11}},     // backspace is a glyph
      {{5, 10}, 27, {5, 11}},    // unlisted control bytes are glyphs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte) + " from " + std::to_string(c.from.row) + "," +
                 std::to_string(c.from.column));
    ScreenFixture f;
    f.NumberRows();
    f.screen.SetPrintPosition(c.from);
    // Filling the rows and placing the print position also reach the terminal, so the log is
    // emptied to leave only the calls of the one byte under test.
    f.terminal.ClearCalls();
    f.screen.PutChar(c.byte);
    EXPECT_EQ(f.screen.PrintPosition(), c.expect);
    EXPECT_EQ(f.terminal.CountOf(Kind::kScrollUp), 0);
    EXPECT_EQ(f.terminal.BellCount(), c.byte == 7 ? 1 : 0);
    // Bytes 8 and 27 are the two in the table that are drawn as glyphs.
    const bool isControl = c.byte != 8 && c.byte != 27;
    if (isControl) {
      // Every control byte brings the display's cursor to the print position.
      EXPECT_EQ(f.terminal.Cursor().row, c.expect.row);
      // Column 81 exists only as a print position, so the display's cursor waits on column 80. It
      // is read here without a flush: a control byte has to place it at once.
      EXPECT_EQ(f.terminal.Cursor().column, std::min(c.expect.column, 80));
    } else {
      EXPECT_EQ(f.Shown().CellAt(c.from).glyph, c.byte);
    }
  }
}

TEST(PrintText, ControlBytesInsideText) {
  ScreenFixture f;
  // The form feed wipes "one" and goes back to column 1. "two" ends before column 4, the bell
  // takes no column, the tab leads to column 9, and "x" and the glyph of byte 8 fill columns 9 and
  // 10.
  f.screen.PrintText("one\x0Ctwo\x07\tx\x08");
  EXPECT_EQ(f.Shown().RowText(1), std::string("two") + std::string(5, ' ') + "x\x08");
  EXPECT_EQ(f.terminal.BellCount(), 1);
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{1, 11}));
}

TEST(NewLine, ScrollsTheTextWindowAndLeavesTheLastRow) {
  ScreenFixture f;
  f.screen.SetSoftKeyLine(true);
  f.NumberRows();
  f.screen.SetColors(14, 1, 0);
  // The last row of the window is the place where a line ending has to scroll instead of moving
  // down.
  f.screen.SetPrintPosition({24, 1});
  f.terminal.ClearCalls();
  f.screen.NewLine();
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{24, 1}));
  EXPECT_EQ(f.Shown().RowText(1), "row 2");
  EXPECT_EQ(f.Shown().RowText(23), "row 24");
  // The row that scrolls in takes the colours set just before, not those of the numbered rows.
  EXPECT_TRUE(f.Shown().RowIsBlank(24, 0x1E));
  EXPECT_EQ(f.Shown().RowText(25).substr(0, 3), "1  ");
  for (int row = 1; row <= 24; ++row) {
    // The screen's own copy of the cells has to scroll along with the terminal, or later drawing
    // would start from stale content.
    EXPECT_EQ(f.screen.CellAt({row, 1}), f.Shown().CellAt({row, 1})) << row;
  }
}

TEST(StartScreen, CursorOnTheLastRowScrollsAtFirstUse) {
  ScreenFixture f({}, true, ScreenPosition{25, 10});
  // Row 25 is outside the window, so the start position is row 24 in the same column. The scroll
  // that makes room for it is put off until something is printed.
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{24, 10}));
  f.terminal.DrawAsCommand({1, 1}, "top");
  f.terminal.DrawAsCommand({25, 1}, "shell prompt");
  f.screen.SetSoftKeyLine(false);
  EXPECT_TRUE(f.terminal.Calls().empty());

  f.screen.PrintText("here");
  // The window has to be set before the scroll, so that only rows 1 to 24 move and the shell's
  // prompt on row 25 stays.
  EXPECT_EQ(f.terminal.Kinds()[0], Kind::kSetTextWindow);
  EXPECT_EQ(f.terminal.CountOf(Kind::kScrollUp), 1);
  EXPECT_EQ(f.Shown().RowText(1), "");
  EXPECT_EQ(f.Shown().RowText(24), std::string(9, ' ') + "here");
  EXPECT_EQ(f.Shown().RowText(25), "shell prompt");
  f.screen.PrintText("again");
  // The postponed scroll is owed once; further text on the row does not repeat it.
  EXPECT_EQ(f.terminal.CountOf(Kind::kScrollUp), 1);
}

TEST(StartScreen, UnknownCursorStartsAtTheTopLeft) {
  ScreenFixture f({}, true, std::nullopt);
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{1, 1}));
}

TEST(StartScreen, UnusableSizesGiveAWorkingModel) {
  struct Case {
    ScreenSize reported;
    ScreenSize expect;
  };
  // A zero in either dimension discards both and gives 80 by 25. A single row is raised to two,
  // because the last row is set aside and the window needs at least one: 2 - 1 = 1.
  const std::vector<Case> cases = {
      {{0, 0}, {80, 25}}, {{0, 30}, {80, 25}}, {{100, 1}, {100, 2}}, {{132, 43}, {132, 43}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reported.columns) + "x" + std::to_string(c.reported.rows));
    RecordingTerminal terminal(c.reported);
    StringOutputStream output;
    TextScreen screen(terminal, output, true);
    terminal.AnswerQueryCursor(std::nullopt);
    screen.StartScreen();
    EXPECT_EQ(screen.Columns(), c.expect.columns);
    EXPECT_EQ(screen.Rows(), c.expect.rows);
    EXPECT_EQ(screen.WindowBottom(), c.expect.rows - 1);
  }
}

TEST(TakeBackCursor, CursorLeftOnTheLastRowByACommand) {
  ScreenFixture f;
  f.NumberRows();
  f.screen.HandOverCursor();
  f.terminal.DrawAsCommand({25, 1}, "C:\\>dir /w");
  f.terminal.MoveCursorAsCommand({25, 1});
  f.screen.TakeBackCursor();
  // After a command the print position follows the cursor even onto row 25, below the window,
  // unlike at the start, where row 25 becomes 24.
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{25, 1}));
  EXPECT_EQ(f.terminal.Shape(), CursorShape::kHidden);

  f.screen.PrintText("prompt>");
  // The new text covers the first seven characters of the command's line, and the rest of that
  // line stays.
  EXPECT_EQ(f.Shown().RowText(25), "prompt> /w");
  f.screen.NewLine();
  // A line ending from row 25 scrolls the window and goes on at row 24. Row 25 itself does not
  // move, so the prompt stays there until the screen is cleared.
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{24, 1}));
  EXPECT_EQ(f.Shown().RowText(23), "row 24");
  EXPECT_EQ(f.Shown().RowText(24), "");
  EXPECT_EQ(f.Shown().RowText(25), "prompt> /w");
  f.screen.PrintText("next");
  EXPECT_EQ(f.Shown().RowText(24), "next");
  f.screen.ClearScreen();
  EXPECT_TRUE(f.Shown().RowIsBlank(25, kLightGreyOnBlack));
}

TEST(HandOverCursor, ShowsNormalCursorAtPrintPositionThenHandsOver) {
  ScreenFixture f;
  // A full row leaves the print position at column 81, the case in which the cursor shown to a
  // command has to be held on column 80.
  f.screen.PrintText(std::string(80, 'z'));
  f.terminal.ClearCalls();
  f.screen.HandOverCursor();
  const auto& calls = f.terminal.Calls();
  // Asserted, not just expected, because the checks below read the first and last entries of the
  // log.
  ASSERT_GE(calls.size(), 3u) << f.terminal.Transcript();
  EXPECT_EQ(f.terminal.Kinds().back(), Kind::kHandOver);
  EXPECT_EQ(f.terminal.FlushCount(), 1);
  EXPECT_EQ(f.output.flushCount, 1);  // the command writes to the same standard output
  // The run of z's reaches the terminal before the cursor is placed.
  EXPECT_EQ(calls.front().kind, Kind::kWriteCells);
  EXPECT_EQ(f.terminal.Cursor(), (ScreenPosition{1, 80}));
  EXPECT_EQ(f.terminal.Shape(), CursorShape::kNormal);
}

TEST(TakeBackCursor, UnknownPositionKeepsThePrintPosition) {
  ScreenFixture f;
  f.screen.PrintText("abc");
  f.screen.HandOverCursor();
  // The answer has to be in place before the cursor is taken back, since that call asks for it.
  f.terminal.AnswerTakeBack(std::nullopt);
  f.screen.TakeBackCursor();
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{1, 4}));
  // With no answer the cursor is put back to column 4, behind "abc", rather than left wherever the
  // command had it.
  EXPECT_EQ(f.terminal.Cursor(), (ScreenPosition{1, 4}));
  EXPECT_EQ(f.terminal.Shape(), CursorShape::kHidden);
  EXPECT_EQ(f.terminal.TakeBackCount(), 1);
}

TEST(TakeBackCursor, ResizeWhileTheCommandRanIsTakenIn) {
  ScreenFixture f;
  f.screen.PrintText("before");
  f.screen.HandOverCursor();
  // The new size and the cursor both have to be taken in by the one call: row 20 is now the last
  // row, and the window ends at 19.
  f.terminal.QueueResize({60, 20});
  f.terminal.MoveCursorAsCommand({20, 60});
  f.screen.TakeBackCursor();
  EXPECT_EQ(f.screen.Columns(), 60);
  EXPECT_EQ(f.screen.Rows(), 20);
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{20, 60}));
  EXPECT_EQ(f.terminal.WindowBottom(), 19);
  // Text that the terminal still shows is not wiped by the change of size.
  EXPECT_EQ(f.Shown().RowText(1), "before");
  EXPECT_EQ(f.terminal.Shape(), CursorShape::kHidden);
}

TEST(PutChar, RedirectedOutputWritesBytesAndCountsTheColumn) {
  ScreenFixture f({}, false);
  f.screen.PrintText("ab");
  EXPECT_EQ(f.screen.OutputColumn(), 3);
  // The output has tab stops as well: the tab after "ab" leads from column 3 to column 9.
  f.screen.PutChar(9);
  EXPECT_EQ(f.screen.OutputColumn(), 9);
  // The length is given because a NUL would otherwise end the text. The NUL is not written, the
  // line feed goes out as a carriage return and line feed, and the form feed sets the column to 1.
  // The bell byte then counts as one column, which gives 2.
  f.screen.PrintText(std::string("x\0y\n\x0C\x07", 6));
  EXPECT_EQ(f.screen.OutputColumn(), 2);
  f.screen.PutChar(12);
  EXPECT_EQ(f.screen.OutputColumn(), 1);
  f.screen.PrintLine("end");
  EXPECT_EQ(f.output.bytes, std::string("ab\txy\r\n\x0C\x07\x0C") + "end\r\n");
  // Nothing of it is drawn, and the screen's print position does not move.
  EXPECT_EQ(f.terminal.CountOf(Kind::kWriteCells), 0);
  // The bell byte goes into the redirected output only; the terminal does not ring.
  EXPECT_EQ(f.terminal.BellCount(), 0);
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{1, 1}));
}

TEST(PrintText, RedirectedFittingUsesTheOutputColumnWithoutWrapping) {
  ScreenFixture f({}, false);
  f.screen.PrintText(std::string(100, 'a'));
  // A file has no right edge, so 100 characters stay on one line and the column runs on to 101.
  EXPECT_EQ(f.screen.OutputColumn(), 101);
  f.screen.PrintText("");
  // The empty text before this wrote nothing. "b" finds no room behind column 101, so a line
  // ending goes out first.
  f.screen.PrintText("b");
  EXPECT_EQ(f.output.bytes, std::string(100, 'a') + "\r\nb");
  // From column 2 the 79 characters end at 2 + 79 - 1 = 80, which still fits, so no line ending is
  // added.
  f.screen.PrintText(std::string(79, 'c'));
  EXPECT_EQ(f.output.bytes, std::string(100, 'a') + "\r\nb" + std::string(79, 'c'));
}

TEST(ClearScreen, RedirectedOutputStillActsOnTheDisplay) {
  ScreenFixture f({}, false);
  f.screen.SetColors(15, 4, 0);
  f.screen.SetSoftKeyLine(true);
  f.screen.ClearScreen();
  // Colours, clearing and the soft-key line work on the display whatever the output is: 4 * 16 +
  // 15 = 0x4F. None of it leaves a byte in the redirected output.
  EXPECT_TRUE(f.Shown().RowIsBlank(1, 0x4F));
  EXPECT_EQ(f.Shown().RowText(25).substr(0, 2), "1 ");
  EXPECT_TRUE(f.output.bytes.empty());
}

TEST(WriteDirect, ErrorReportAfterClearingStandsOnRowTwo) {
  ScreenFixture f;
  f.screen.SetColors(14, 1, 0);
  f.screen.ClearScreen();
  // Colours are changed after clearing on purpose, so the current attribute and the one in the
  // cells differ when the report is written.
  f.screen.SetColors(7, 0, 0);
  const std::string report = "File not found in module KELVANE  at address 0001:0002";
  // From the top left, the leading line ending moves to row 2 and the closing one to row 3. The
  // next text starts with another, which leaves row 3 empty and puts the message on row 4; the
  // last one ends on row 5.
  f.screen.WriteDirect("\r\n" + report + "\r\n");
  f.screen.WriteDirect("\r\nHit any key to return to system");
  f.screen.WriteDirect("\r\n");
  EXPECT_EQ(f.Shown().RowText(1), "");
  EXPECT_EQ(f.Shown().RowText(2), report);
  EXPECT_EQ(f.Shown().RowText(3), "");
  EXPECT_EQ(f.Shown().RowText(4), "Hit any key to return to system");
  // The report takes the colours already in the cells.
  EXPECT_EQ(f.Shown().CellAt({2, 1}), (Cell{'F', 0x1E}));
  EXPECT_EQ(f.terminal.Cursor(), (ScreenPosition{5, 1}));
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{5, 1}));
}

TEST(WriteDirect, StartsWhereTheDisplaysCursorWasLeft) {
  ScreenFixture f;
  f.screen.ClearScreen();
  f.screen.PrintText("prompt>");
  f.terminal.ClearCalls();
  f.screen.PrintText("more");
  f.screen.Flush();
  // Glyphs under the hidden cursor do not move the display's cursor.
  EXPECT_EQ(f.terminal.CountOf(Kind::kSetCursor), 0);
  EXPECT_EQ(f.terminal.CountOf(Kind::kWriteCells), 1);
  // The display's cursor is still at the top left, where clearing put it, although the print
  // position is behind "more". So the "X" replaces the "p", and the print position then follows to
  // column 2.
  f.screen.WriteDirect("X");
  EXPECT_EQ(f.Shown().RowText(1), "Xrompt>more");
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{1, 2}));
}

TEST(WriteDirect, LineFeedOnTheLastRowsScrollsTheWindow) {
  struct Case {
    ScreenPosition from;
    ScreenPosition expect;
    int scrolls;
  };
  // From row 10 the line feed just moves down. From 24 or 25 it scrolls once and the text lands on
  // row 24.
  const std::vector<Case> cases = {
      {{24, 5}, {24, 1}, 1},
      {{25, 5}, {24, 1}, 1},  // the last row counts as the window's last row
      {{10, 5}, {11, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.row);
    ScreenFixture f;
    f.NumberRows();
    f.screen.SetPrintPosition(c.from);
    f.terminal.ClearCalls();
    f.screen.WriteDirect("\r\nmsg");
    EXPECT_EQ(f.terminal.CountOf(Kind::kScrollUp), c.scrolls);
    EXPECT_EQ(f.Shown().RowText(c.expect.row).substr(0, 3), "msg");
    EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{c.expect.row, 4}));
  }
}

TEST(WriteDirect, RedirectedOutputGetsTheBytesUnchanged) {
  ScreenFixture f({}, false);
  f.screen.WriteDirect("\r\nOverflow\n");
  // A lone line feed stays as it is here, while PrintText would write a carriage return before it.
  EXPECT_EQ(f.output.bytes, "\r\nOverflow\n");
  EXPECT_EQ(f.terminal.CountOf(Kind::kWriteCells), 0);
}

TEST(PutGlyph, DrawsOnTheScreenEvenWhenOutputIsRedirected) {
  ScreenFixture f({}, false);
  // Byte 13 is drawn as a glyph and takes a column, where PutChar would treat it as a line ending.
  f.screen.PutGlyph(13);
  f.screen.PutGlyph('a');
  // This line ending moves on the screen alone; the redirected output gets nothing from it.
  f.screen.NewLineOnScreen();
  f.screen.PutGlyph(0);
  EXPECT_EQ(f.Shown().CellAt({1, 1}).glyph, 13);
  EXPECT_EQ(f.Shown().CellAt({1, 2}).glyph, 'a');
  EXPECT_EQ(f.Shown().CellAt({2, 1}).glyph, 0);
  EXPECT_TRUE(f.output.bytes.empty());
}

TEST(ShowCursor, VisibleCursorFollowsGlyphs) {
  ScreenFixture f;
  f.screen.ShowCursor(CursorShape::kInsert);
  f.screen.PutGlyph('a');
  EXPECT_EQ(f.terminal.Cursor(), (ScreenPosition{1, 2}));
  EXPECT_EQ(f.terminal.Shape(), CursorShape::kInsert);
  f.screen.ShowCursor(CursorShape::kHidden);
  // Once hidden, the cursor stays at column 2 while the glyph is still drawn, which saves a cursor
  // call for each glyph.
  f.screen.PutGlyph('b');
  EXPECT_EQ(f.terminal.Cursor(), (ScreenPosition{1, 2}));
  EXPECT_EQ(f.terminal.Shape(), CursorShape::kHidden);
}

TEST(PrintText, HandsRunsOfCellsToTheTerminalNotSingleCells) {
  ScreenFixture f;
  f.screen.PrintText("hello");
  f.screen.PrintText(", world");
  f.screen.Flush();
  // The first use sets the window and the cursor before the first cells. The two texts lie side by
  // side and go out as one run of 5 + 7 = 12 cells.
  std::vector<Kind> expect = {Kind::kSetTextWindow, Kind::kSetCursor, Kind::kWriteCells,
                              Kind::kFlush};
  EXPECT_EQ(f.terminal.Kinds(), expect) << f.terminal.Transcript();
  EXPECT_EQ(f.terminal.Calls()[2].cells.size(), 12u);

  f.terminal.ClearCalls();
  f.screen.NewLine();
  f.screen.PrintText(std::string(200, 'w'));
  f.screen.Flush();
  // A run ends with its row: 200 characters fill two rows and 40 columns of a third, which makes
  // three writes.
  EXPECT_EQ(f.terminal.CountOf(Kind::kWriteCells), 3) << f.terminal.Transcript();
}

// The soft-key line, while shown, goes at the end, blanked in the terminal's
// own colours (a blank in the board's would stay as a bar of its colour under
// the shell); otherwise the last row keeps what the board or a command left.
TEST(EndScreen, BlanksTheSoftKeyRowInTheTerminalsColoursShowsTheCursorAndReleases) {
  struct Case {
    const char* name;
    bool softKeys;
    int blankRow;  // as Release is told, 0 for none
    std::string lastRow;
  };
  const Case cases[] = {
      {"soft keys shown", true, 25, ""},
      {"soft keys off", false, 0, "a command's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFixture f;
    f.screen.SetSoftKeyLine(c.softKeys);
    f.screen.SetColors(10, 4, 0);
    f.screen.PrintText("bye");
    // A round trip through a command lets it write on row 25 and leave the cursor behind "bye"
    // before the screen ends.
    f.screen.HandOverCursor();
    if (!c.softKeys) f.terminal.DrawAsCommand({25, 1}, "a command's");
    f.terminal.MoveCursorAsCommand({1, 4});
    f.screen.TakeBackCursor();
    f.terminal.ClearCalls();
    f.screen.EndScreen();
    EXPECT_EQ(f.terminal.Kinds().back(), Kind::kRelease);
    EXPECT_EQ(f.terminal.ReleaseCount(), 1);
    EXPECT_EQ(f.terminal.Calls().back().top, c.blankRow);
    // The row is blanked as part of the release, whose call names it, and not by a separate
    // clearing call.
    EXPECT_EQ(f.terminal.CountOf(Kind::kClearRows), 0) << f.terminal.Transcript();
    EXPECT_FALSE(f.screen.SoftKeysShown());
    EXPECT_EQ(f.terminal.RowText(25), c.lastRow);
    if (c.softKeys) {
      // A default-made Cell carries the attribute of the terminal's own colours, unlike the 10 on
      // 4 set above.
      EXPECT_TRUE(f.terminal.RowIsBlank(25, Cell{}.attribute));
    }
    EXPECT_EQ(f.terminal.RowText(1), "bye");
    const auto& calls = f.terminal.Calls();
    // Searched from the end, because only the last placing of the cursor decides what the shell
    // finds.
    const auto cursorCall = std::find_if(calls.rbegin(), calls.rend(), [](const auto& call) {
      return call.kind == Kind::kSetCursor;
    });
    ASSERT_NE(cursorCall, calls.rend());
    EXPECT_EQ(cursorCall->at, (ScreenPosition{1, 4}));
    EXPECT_EQ(cursorCall->shape, CursorShape::kNormal);
  }
}

TEST(EndScreen, UnusedScreenOnlyReleasesTheTerminal) {
  ScreenFixture f;
  f.terminal.DrawAsCommand({25, 1}, "keep");
  f.screen.EndScreen();
  // A screen that was never used has no cursor to place and no row to blank, so the shell's last
  // row stays as it was.
  std::vector<Kind> expect = {Kind::kFlush, Kind::kRelease};
  EXPECT_EQ(f.terminal.Kinds(), expect);
  EXPECT_EQ(f.Shown().RowText(25), "keep");
}

// A resize draws nothing over what the terminal shows: the model follows the
// terminal's cursor, and only the soft-key line is drawn, on its new row.
TEST(ApplyResize, DrawsNothingOverTheTerminalsContentAndFollowsItsCursor) {
  ScreenFixture f;
  f.screen.SetSoftKeyLine(true);
  f.NumberRows();
  f.screen.SetPrintPosition({20, 10});
  f.screen.PrintText("pending");  // not yet sent, on a row that goes away
  f.terminal.QueueResize({40, 10});
  f.terminal.ClearCalls();
  f.screen.ApplyResize();
  // The text "pending" is dropped, not drawn late: its place on the old screen no longer exists.
  EXPECT_EQ(f.terminal.CountOf(Kind::kWriteCells), 1) << "the soft-key line alone";
  EXPECT_EQ(f.screen.Columns(), 40);
  EXPECT_EQ(f.screen.Rows(), 10);
  // After a resize the screen no longer claims to know what the terminal's cells hold.
  EXPECT_FALSE(f.screen.CellKnown({3, 1}));
  // The terminal kept the rows from the top and put the cursor on its last
  // row, which is the soft-key line now: everything moved up one row.
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{9, 17}));
  EXPECT_EQ(f.terminal.WindowBottom(), 9);
  EXPECT_EQ(f.Shown().RowText(2), "row 3");
  EXPECT_EQ(f.Shown().RowText(9), "row 10");
  EXPECT_EQ(f.Shown().RowText(10), "1       2       3       4       5");
  f.screen.PrintLine("x");
  f.screen.PrintText("y");
  // The "x" lands in column 17 of the row that shows "row 10". The line ending then scrolls the
  // window, which lifts that row from 9 to 8.
  EXPECT_EQ(f.Shown().RowText(8), "row 10          x");
  EXPECT_EQ(f.Shown().RowText(9), "y");

  f.terminal.QueueResize({120, 30});
  const int flushes = f.terminal.FlushCount();
  f.screen.ApplyResize();
  // Sent at once: a resize comes in while the program waits for a key.
  EXPECT_EQ(f.terminal.FlushCount(), flushes + 1);
  // Read from the terminal directly, because going through Shown() would flush and hide a missing
  // one.
  EXPECT_EQ(f.terminal.RowText(30).substr(0, 10), "1       2 ");
  EXPECT_EQ(f.Shown().RowText(8), "row 10          x");
  // The old soft-key row is no text: it becomes a blank row of the window.
  EXPECT_TRUE(f.Shown().RowIsBlank(10, kLightGreyOnBlack));
  EXPECT_EQ(f.terminal.WindowBottom(), 29);
  f.terminal.ClearCalls();
  f.screen.ApplyResize();
  // With no change waiting, the call only asks the terminal and draws nothing.
  EXPECT_EQ(f.terminal.Kinds(), std::vector<Kind>{Kind::kTakeChange});
}

// A window that nothing but the program wrote on since it was cleared is
// drawn again at the new size, whatever the terminal did with it: its rows
// from the top, each cut at the new width or made longer in the colours of
// the clear, and moved up where the print position's row is gone.
TEST(ApplyResize, DrawsAWindowOnlyTheProgramWroteOnAgainAtTheNewSize) {
  constexpr std::uint8_t kBoard = 0x1E;
  constexpr std::uint8_t kPrompt = 0x1F;
  ScreenFixture f;
  f.screen.SetColors(14, 1, 0);
  f.screen.ClearScreen();
  f.screen.PrintLine("first");
  f.screen.SetColors(15, std::nullopt, std::nullopt);
  f.screen.SetPrintPosition({20, 1});
  f.screen.PrintText(std::string(30, 'p'));
  // What the terminal made of the rows (a terminal that wraps lines anew).
  f.terminal.QueueResize({20, 10});
  f.terminal.DrawAsCommand({1, 1}, "copy of the reply", kLightGreyOnBlack);
  f.screen.ApplyResize();
  // Row 20 is the print position's: rows 12 to 20 go to rows 1 to 9.
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{9, 20}));
  EXPECT_EQ(f.Shown().RowText(9), std::string(20, 'p'));
  EXPECT_EQ(f.terminal.CellAt({9, 1}), (Cell{'p', kPrompt}));
  for (int row = 1; row <= 8; ++row) EXPECT_TRUE(f.terminal.RowIsBlank(row, kBoard)) << row;
  EXPECT_TRUE(f.screen.CellKnown({1, 1}));

  f.terminal.QueueResize({30, 25});
  f.screen.ApplyResize();
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{9, 20}));
  EXPECT_EQ(f.Shown().RowText(9, true), std::string(20, 'p') + std::string(10, ' '));
  EXPECT_EQ(f.terminal.CellAt({9, 21}), (Cell{' ', kBoard}));
  for (int row = 10; row <= 25; ++row) EXPECT_TRUE(f.terminal.RowIsBlank(row, kBoard)) << row;
}

// The continue after a stop: the shell wrote on the terminal, and the print
// position is where it left the cursor.
TEST(ApplyResize, AContinueGoesOnWhereTheShellLeftTheCursor) {
  ScreenFixture f;
  f.screen.PrintLine("before the stop");
  f.terminal.DrawAsCommand({2, 1}, "[1]+ Stopped");
  f.terminal.DrawAsCommand({3, 1}, "$ fg");
  // Queued without a new size: the cursor position alone is what the screen has to take over.
  f.terminal.QueueContinue({4, 1});
  f.screen.ApplyResize();
  EXPECT_EQ(f.screen.PrintPosition(), (ScreenPosition{4, 1}));
  EXPECT_EQ(f.Shown().RowText(2), "[1]+ Stopped");
  EXPECT_EQ(f.Shown().RowText(3), "$ fg");
  EXPECT_EQ(f.terminal.WindowBottom(), 24);
  f.screen.PrintText("next");
  // The text lands below the shell's lines, not on row 2, where the print position stood before
  // the stop.
  EXPECT_EQ(f.Shown().RowText(4), "next");
}

}  // namespace
}  // namespace kelvane
