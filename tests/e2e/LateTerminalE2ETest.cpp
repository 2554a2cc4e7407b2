// A terminal that comes on the line after the start, as one on a serial line
// switched on late: it sees only what the program sends from then on, with
// its own colours in force. Its screen here is an emulator fed the program's
// output from that moment on. The program must not rely on the colours a
// terminal kept from before: every clear and every prompt names them in full.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "harness/PtyProgram.h"
#include "harness/VirtualScreen.h"
#include "support/SampleBoard.h"

namespace kelvane::testing {
namespace {

constexpr Rgb kBoardBlue{0x00, 0x00, 0xAA};
constexpr Rgb kPromptYellow{0xFF, 0xFF, 0x55};
constexpr std::string_view kPromptTitle = "Night Owl BBS>";

// The first row of the screen that shows the text, 0 where none does.
int RowShowing(const VirtualScreen& screen, std::string_view text) {
  for (int row = 1; row <= screen.Rows(); ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

TEST(LateTerminal, GetsTheBoardsColoursAtTheNextClearAndTheNextPrompt) {
  const SampleBoard board;
  PtyProgram program(board.Options());
  ASSERT_TRUE(program.WaitForText(kPromptTitle)) << program.Describe();

  // Switched on after the first screen: the help list clears the screen.
  std::size_t from = program.Output().size();
  program.Type("?\r");
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Screen().RowText(8).find(kPromptTitle) != std::string::npos;
  })) << program.Describe();
  VirtualScreen late(80, 25);
  late.Feed(program.Output().substr(from));
  EXPECT_EQ(RowShowing(late, "This version's commands are:"), 1) << late.Text();
  for (const int row : {1, 8, 12, 24}) {
    EXPECT_EQ(late.CellAt(row, 60).background, kBoardBlue) << "row " << row << "\n" << late.Text();
    EXPECT_FALSE(late.CellAt(row, 60).defaultBackground) << "row " << row;
  }
  EXPECT_EQ(late.CellAt(8, 1).foreground, kPromptYellow) << late.Text();

  // Switched on while a reply is typed: the next prompt, with no clear
  // before it, is in the board's colours.
  from = program.Output().size();
  program.Type("x\r");
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Screen().RowText(9).find(kPromptTitle) != std::string::npos;
  })) << program.Describe();
  VirtualScreen lateAgain(80, 25);
  lateAgain.Feed(program.Output().substr(from));
  const int promptRow = RowShowing(lateAgain, kPromptTitle);
  ASSERT_NE(promptRow, 0) << lateAgain.Text();
  for (const int column : {1, 20, 34}) {
    const ScreenCell cell = lateAgain.CellAt(promptRow, column);
    EXPECT_EQ(cell.background, kBoardBlue) << "column " << column << "\n" << lateAgain.Text();
    EXPECT_FALSE(cell.defaultBackground) << "column " << column;
    EXPECT_EQ(cell.foreground, kPromptYellow) << "column " << column;
  }
  program.Type("q\r");
  EXPECT_TRUE(program.WaitForExit()) << program.Describe();
}

}  // namespace
}  // namespace kelvane::testing
