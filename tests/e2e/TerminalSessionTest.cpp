/*
 * Tests the terminal harness itself, with small shell scripts in place of the kelvane binary. One
 * test feeds a fixed capture to the tmux parser and checks the cells it yields. The others start a
 * script in a session on each emulator and wait for its text before they check cells or the
 * cursor, or send the next key, resize or signal, because the script and the screen run on their
 * own time.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "harness/TerminalSession.h"
#include "harness/TmuxCapture.h"

namespace kelvane::testing {
namespace {

PtyOptions Shell(std::string script, TerminalSize size = {40, 6}) {
  PtyOptions options;
  options.arguments = {"/bin/sh", "-c", std::move(script)};
  options.size = size;
  return options;
}

TEST(ParseTmuxCapture, ReadsTextAndColoursThatCarryOnFromCellToCellAndRowToRow) {
  // Colours stay in force until changed, even over a line end: the blue background set before the
  // block still lies under x on row 2, until 49 resets it for y. Cells the capture doesn't reach,
  // such as row 1 column 5 and row 3, get default colours instead of the current pen.
  const auto grid = ParseTmuxCapture(
      "\x1b[31mr\x1b[39m \x1b[38;2;0;0;170mb\x1b[44m\xe2\x96\x88\n"
      "x\x1b[1m\x1b[93m\x1b[49my\x1b[0mz\n",
      5, 3);
  ASSERT_EQ(grid.size(), 3u);
  struct Case {
    int row, column;
    char32_t character;
    Rgb foreground;
    bool defaultForeground;
    bool defaultBackground;
  };
  const Rgb kDefault{0xD0, 0xD0, 0xD0};
  // SGR and PC colour numbers swap red and blue: SGR 31 is PC 4, and 93, bright yellow, is PC 14.
  const Case cases[] = {
      {1, 1, U'r', PcColorRgb(4), false, true},  // SGR 31 is the PC red
      {1, 2, U' ', kDefault, true, true},
      {1, 3, U'b', PcColorRgb(1), false, true},  // 24-bit as sent
      {1, 4, U'\u2588', PcColorRgb(1), false, false},
      {1, 5, U' ', kDefault, true, true},         // padding
      {2, 1, U'x', PcColorRgb(1), false, false},  // the pen of the row before
      {2, 2, U'y', PcColorRgb(14), false, true},  // 93 bright yellow
      {2, 3, U'z', kDefault, true, true},
      {3, 1, U' ', kDefault, true, true},  // a row tmux did not print
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.column));
    const ScreenCell& cell =
        grid[static_cast<std::size_t>(c.row - 1)][static_cast<std::size_t>(c.column - 1)];
    EXPECT_EQ(cell.Character(), c.character);
    EXPECT_EQ(cell.foreground, c.foreground);
    EXPECT_EQ(cell.defaultForeground, c.defaultForeground);
    EXPECT_EQ(cell.defaultBackground, c.defaultBackground);
  }
  EXPECT_EQ(grid[0][3].background, PcColorRgb(1));
  EXPECT_TRUE(grid[1][1].bold);
}

// The harness itself on every emulator: what a program writes, typed bytes
// reaching it, a resize it sees, signals, and its exit status.
TEST(TerminalSession, ShowsOutputTakesKeysResizesAndReportsTheEnd) {
  for (const Emulator emulator : kEveryEmulator) {
    SCOPED_TRACE(EmulatorName(emulator));
    // The trap is set before any output, so no resize can come too early for it. Raw mode lets
    // carriage return and delete through unchanged, and head ends after exactly three bytes. The
    // loop sleeps briefly because a shell runs a trap only once its foreground command has ended.
    const auto session = StartSession(
        emulator, Shell("trap 'stty size; exit 4' WINCH; printf '\\033[34;43mblue\\033[0m\\n';"
                        "stty raw -echo; echo ready; head -c 3 | od -An -tx1; stty sane; echo typed;"
                        "while :; do sleep 0.05; done"));
    ASSERT_TRUE(session->WaitForRowText(1, "blue")) << session->Describe();
    // SGR 34 and 43 are blue and brown, PC colours 1 and 6.
    EXPECT_EQ(session->CellAt(1, 1).foreground, PcColorRgb(1));
    EXPECT_EQ(session->CellAt(1, 1).background, PcColorRgb(6));
    EXPECT_TRUE(session->CellAt(1, 5).defaultBackground);
    ASSERT_TRUE(session->WaitForText("ready")) << session->Describe();
    session->Type("\x1b\r\x7f");
    ASSERT_TRUE(session->WaitForText("1b 0d 7f")) << session->Describe();
    ASSERT_TRUE(session->WaitForText("typed")) << session->Describe();
    session->Resize(50, 8);
    // stty prints rows before columns, the reverse of the order Resize takes them in.
    ASSERT_TRUE(session->WaitForText("8 50")) << session->Describe();
    EXPECT_EQ(session->Columns(), 50);
    EXPECT_EQ(session->Rows(), 8);
    const auto status = session->WaitForExit();
    ASSERT_TRUE(status) << session->Describe();
    EXPECT_EQ(*status, ExitStatus::Code(4));
  }
}

TEST(TerminalSession, ReportsTheCursorAndAnEndBySignal) {
  for (const Emulator emulator : kEveryEmulator) {
    SCOPED_TRACE(EmulatorName(emulator));
    // exec puts sleep in the shell's place, so the process that the signal ends is the one whose
    // status is reported.
    const auto session = StartSession(emulator, Shell("printf '\\033[3;7Hhere'; exec sleep 30"));
    ASSERT_TRUE(session->WaitForRowText(3, "here")) << session->Describe();
    // Four letters written from column 7 leave the cursor in column 11.
    EXPECT_EQ(session->CursorPosition(), (GridPosition{3, 11}));
    session->Signal(SIGTERM);
    const auto status = session->WaitForExit();
    ASSERT_TRUE(status) << session->Describe();
    EXPECT_EQ(*status, ExitStatus::Signal(SIGTERM));
  }
}

}  // namespace
}  // namespace kelvane::testing
