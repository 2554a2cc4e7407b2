/*
 * Draws the rows that report problems of a board onto a test terminal and compares the screen text
 * for four row limits. Two utilities name programs that the test host does not find, which gives
 * two warnings, each too long for one row. A case builds its own fixture, draft and setup, clears
 * the look, calls ProblemRows and flushes before it reads the terminal back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "control/setup/BoardFields.h"
#include "control/setup/BoardPages.h"
#include "support/ControlFixture.h"
#include "support/HostFindingAllButMissing.h"

namespace kelvane {
namespace {

using testing::BoardFiles;
using testing::ConsoleKind;
using testing::ControlFixture;
using testing::HostFindingAllButMissing;

TEST(ProblemRows, ShowsEachSentenceWholeWhereTheRowsLeaveRoomForTheRest) {
  BoardFiles files;
  files.extfiles = "missingone\r\nmissingtwo\r\n";
  // The start is 75 bytes, so a cut row holds it, a blank and "PAT" before the mark: 75 + 1 + 3 =
  // 79, and 80 with the mark.
  const std::string first =
      "Utility 1: warning: \"missingone\", the program of utility 1, is not found on";
  const std::string second =
      "Utility 2: warning: \"missingtwo\", the program of utility 2, is not found on";
  const std::string rest = "PATH; the interpreter may still run it";
  // Cut to the row: 79 bytes of the sentence and code page 437's mark.
  const auto cut = [&](const std::string& start) {
    return (start + " " + rest).substr(0, 79) + "\xAF";
  };
  const struct {
    int maxRows;
    std::vector<std::string> rows;
  } cases[] = {
      {4, {first, rest, second, rest}},
      // The first whole still leaves the second its one row.
      {3, {first, rest, cut(second)}},
      {2, {cut(first), cut(second)}},
      {1, {cut(first), ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxRows);
    ControlFixture fixture(files, ConsoleKind::kTerminal);
    const BoardCheckHost host = HostFindingAllButMissing();
    BoardDraft draft = BoardDraft::Read(fixture.files, host);
    SetupContext setup{fixture.console, fixture.files, draft, "board", {}, kFineColor};
    SetupLook look = setup.Look();
    look.Clear();
    ProblemRows(setup, look, 0, BoardFields().size(), c.maxRows);
    fixture.screen.Flush();
    // Terminal rows count from 1. With a limit of 1 the second row is compared too and must be
    // empty, which shows that nothing is drawn past the limit.
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
      EXPECT_EQ(fixture.terminal.RowText(static_cast<int>(row) + 1), c.rows[row]);
    }
  }
}

}  // namespace
}  // namespace kelvane
