/*
 * Feeds escape sequences to the emulated terminal and checks what it then reports, so that other
 * tests can trust what they read from it. Each test builds a screen of its own with columns before
 * rows, while cells, cursor and scroll region count from 1 with the row first. Colours are
 * compared as RGB values, whichever way they were set. Answers to queries pile up in the screen
 * until they are taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "harness/VirtualScreen.h"

namespace kelvane::testing {
namespace {

// Draws each colour twice, A by its SGR number and B by its 24-bit value, and expects the two
// cells to match.
TEST(VirtualScreen, ShowsSixteenColourAndTruecolorSgrAsTheSamePcColours) {
  // PC colour number, the SGR foreground that shows it, the 24-bit form.
  struct Case {
    int pcColour;
    int sgrForeground;
  };
  // The two numberings swap the bits for red and blue: PC colour 1 is blue and SGR 34, PC colour 4
  // is red and SGR 31. The bright half, 8 to 15, uses 90 to 97 in the same order.
  const Case cases[] = {{0, 30},  {1, 34},  {2, 32},  {3, 36}, {4, 31},  {5, 35},
                        {6, 33},  {7, 37},  {8, 90},  {9, 94}, {10, 92}, {11, 96},
                        {12, 91}, {13, 95}, {14, 93}, {15, 97}};
  VirtualScreen screen(40, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE("PC colour " + std::to_string(c.pcColour));
    const Rgb expected = PcColorRgb(c.pcColour);
    // Background codes lie 10 above the foreground ones, for the bright colours too: 30 gives 40,
    // 97 gives 107.
    const int sgrBackground = c.sgrForeground + 10;
    // The cursor goes home first, so every round overwrites the same two cells, A in column 1 and
    // B in column 2.
    screen.Feed("\x1b[H\x1b[" + std::to_string(c.sgrForeground) + ";" +
                std::to_string(sgrBackground) + "mA");
    screen.Feed("\x1b[38;2;" + std::to_string(expected.red) + ";" + std::to_string(expected.green) +
                ";" + std::to_string(expected.blue) + ";48;2;" + std::to_string(expected.red) +
                ";" + std::to_string(expected.green) + ";" + std::to_string(expected.blue) + "mB");
    const ScreenCell indexed = screen.CellAt(1, 1);
    const ScreenCell truecolor = screen.CellAt(1, 2);
    EXPECT_EQ(indexed.foreground, expected);
    EXPECT_EQ(indexed.background, expected);
    EXPECT_EQ(truecolor.foreground, expected);
    EXPECT_EQ(truecolor.background, expected);
    EXPECT_FALSE(indexed.defaultForeground);
  }
}

TEST(VirtualScreen, DefaultColoursAreNoPcColour) {
  VirtualScreen screen(10, 2);
  // A is red on blue; the reset before B leaves the second cell in the default colours.
  screen.Feed("\x1b[31;44mA\x1b[0mB");
  const ScreenCell cell = screen.CellAt(1, 2);
  EXPECT_TRUE(cell.defaultForeground);
  EXPECT_TRUE(cell.defaultBackground);
  for (int colour = 0; colour < 16; ++colour) {
    // A default cell must differ from all 16 colours, or a check for a PC colour could pass on a
    // cell that was never coloured.
    EXPECT_NE(cell.foreground, PcColorRgb(colour));
    EXPECT_NE(cell.background, PcColorRgb(colour));
  }
  // Erasing takes the background in force, as xterm does.
  screen.Feed("\x1b[44m\x1b[2J");
  EXPECT_EQ(screen.CellAt(2, 10).background, PcColorRgb(1));
  EXPECT_EQ(screen.CellAt(2, 10).Character(), U' ');
}

TEST(VirtualScreen, ReadsCharactersBlinkAndTheCursor) {
  VirtualScreen screen(10, 3);
  // Row 2, column 3 takes a blinking smiley, one character of three UTF-8 bytes; x follows without
  // blink, and the cursor ends at row 3, column 9.
  screen.Feed("\x1b[2;3H\x1b[5m\xe2\x98\xba\x1b[25mx\x1b[3;9H");
  EXPECT_EQ(screen.CellAt(2, 3).Character(), U'\u263A');
  EXPECT_EQ(screen.CellAt(2, 3).Utf8(), "\xe2\x98\xba");
  EXPECT_TRUE(screen.CellAt(2, 3).blink);
  EXPECT_FALSE(screen.CellAt(2, 4).blink);
  // The row keeps its trailing blanks: 2 blanks, the smiley, x and 6 blanks make the 10 columns.
  EXPECT_EQ(screen.RowText(2), "  \xe2\x98\xbax      ");
  EXPECT_EQ(screen.CursorPosition(), (GridPosition{3, 9}));
  EXPECT_TRUE(screen.CursorVisible());

  // Shape 3 is a blinking underline, and shape 2 below a steady block.
  screen.Feed("\x1b[?25l\x1b[3 q");
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorShape(), CursorLook::kUnderline);
  EXPECT_TRUE(screen.CursorBlinking());
  screen.Feed("\x1b[?25h\x1b[2 q");
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorShape(), CursorLook::kBlock);
  EXPECT_FALSE(screen.CursorBlinking());
  screen.Feed("\a\a");
  EXPECT_EQ(screen.BellCount(), 2);
}

TEST(VirtualScreen, AnswersQueriesAndReportsItsModes) {
  VirtualScreen screen(20, 10);
  screen.Feed("\x1b[4;7H\x1b[6n\x1b[c");
  EXPECT_EQ(screen.TakeAnswers(), "\x1b[4;7R\x1b[?1;2c");
  // Taking the answers empties the store, so the second call gets nothing.
  EXPECT_EQ(screen.TakeAnswers(), "");

  EXPECT_EQ(screen.DecPrivateMode(7), true);
  EXPECT_EQ(screen.ScrollRegion(), (std::pair{1, 10}));
  screen.Feed("\x1b[?7l\x1b[2;9r");
  EXPECT_EQ(screen.DecPrivateMode(7), false);
  EXPECT_EQ(screen.ScrollRegion(), (std::pair{2, 9}));
  // The harness's own questions are no answers for the program.
  EXPECT_EQ(screen.TakeAnswers(), "");
}

TEST(VirtualScreen, ResizesKeepingWhatFits) {
  VirtualScreen screen(10, 5);
  screen.Feed("hello");
  screen.Resize(40, 3);
  EXPECT_EQ(screen.Columns(), 40);
  EXPECT_EQ(screen.Rows(), 3);
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "hello");
  // Row 3, column 40 is the last cell of the new size and lies outside the old 10 columns.
  screen.Feed("\x1b[3;40HZ");
  EXPECT_EQ(screen.CellAt(3, 40).Character(), U'Z');
}

}  // namespace
}  // namespace kelvane::testing
