// The colour editor, in the test's own process: what it saves, what it
// refuses, and how it draws its swatches.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ControlCases.h"
#include "support/ControlFixture.h"
#include "support/ControlTexts.h"
#include "support/DiskCallRecord.h"

namespace kelvane::testing {
namespace {

TEST(ColorEditor, SavesTheFiveColoursAsNumberLines) {
  for (const ColorSaveCase& test : ColorSaveCases()) {
    SCOPED_TRACE(test.name);
    ControlFixture f;
    f.board.WriteFile("COLORS.CHG", test.before);
    EXPECT_EQ(f.Run(test.Typed()), 0);
    EXPECT_EQ(WithClockMasked(f.output.bytes), test.Shown());
    EXPECT_EQ(f.board.ReadFile("COLORS.CHG"), test.after);
  }
}

// The save is done only once the new colours are on disk under the colour
// file's name: the new file synced, then renamed over the old one, then the
// directory synced. Nothing else is synced or renamed on the way.
TEST(SaveColors, PutsTheNewColoursOnDiskBeforeTheyReplaceTheOldAndTheRenameAfter) {
  ControlFixture f;
  const DiskCallRecording recording;
  EXPECT_EQ(f.Run("c\rp\r12\rs\rq\r"), 0);
  EXPECT_EQ(f.board.ReadFile("COLORS.CHG"), " 12 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
  EXPECT_EQ(recording.StepsOf(f.board.Path() / "COLORS.CHG"),
            (std::vector<std::string>{"fsync the file", "rename the file to COLORS.CHG",
                                      "fsync its directory"}))
      << recording.Transcript();
}

TEST(ColorEditor, QuitsWithoutSavingAndRedrawsOnAnyOtherLetter) {
  ControlFixture f;
  const std::string before = f.board.ReadFile("COLORS.CHG");
  EXPECT_EQ(f.Run("c\rp\r3\rx\r\rQ\rC\ri\r4\rq\rq\r"), 0);
  EXPECT_EQ(WithClockMasked(f.output.bytes),
            std::string(kBanner) + Prompted("c") + ColorEdit("p", "3") + ColorScreenText("x") +
                ColorScreenText("") + ColorScreenText("Q") + Prompted("C") + ColorEdit("i", "4") +
                ColorScreenText("q") + Prompted("q"));
  EXPECT_EQ(f.board.ReadFile("COLORS.CHG"), before);
}

TEST(ColorEditor, RefusesToSaveColoursTheMainScreenWouldRefuse) {
  for (const ColorRefusalCase& test : ColorRefusalCases()) {
    SCOPED_TRACE(test.name);
    ControlFixture f;
    const std::string before = f.board.ReadFile("COLORS.CHG");
    EXPECT_EQ(f.Run(test.typed), test.exitStatus);
    EXPECT_EQ(WithClockMasked(f.output.bytes), std::string(kBanner) + Prompted("c") +
                                                   test.afterPrompt +
                                                   StopReport(test.message, test.location));
    EXPECT_EQ(f.board.ReadFile("COLORS.CHG"), before);
  }
}

TEST(ColorEditor, SavesAnewWhenTheColourFileVanishedMeanwhile) {
  ControlFixture f;
  // The file goes while the editor waits for the save letter.
  f.keys.Type("c\rp\r12\r").Pause().Type("s\rq\r");
  int waits = 0;
  f.keys.OnWait([&] {
    if (++waits == 2) f.board.RemoveFile("COLORS.CHG");
  });
  EXPECT_EQ(f.Run(""), 0);
  // Under the name the program gives it.
  EXPECT_EQ(f.board.ReadFile("colors.chg"), " 12 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
}

// Each swatch is eight full blocks in its own colour, on the background.
TEST(DrawColorScreen, DrawsEachSwatchInItsColour) {
  ControlFixture f({}, ConsoleKind::kTerminal);
  f.board.WriteFile("COLORS.CHG", " 14 \r\n 10 \r\n 7 \r\n 2 \r\n 4 \r\n");
  std::vector<std::uint8_t> swatches;
  f.keys.Type("c\r").Pause().Type("q\rq\r");
  int waits = 0;
  f.keys.OnWait([&] {
    if (++waits != 2) return;
    const std::pair<int, int> swatchAt[] = {{1, 14}, {2, 13}, {3, 12}, {4, 14}, {5, 19}};
    for (const auto& [row, column] : swatchAt) {
      const Cell cell = f.terminal.CellAt({row, column});
      EXPECT_EQ(cell.glyph, 0xDB) << "row " << row << " column " << column;
      swatches.push_back(cell.attribute);
    }
  });
  EXPECT_EQ(f.Run(""), 0);
  EXPECT_EQ(swatches, (std::vector<std::uint8_t>{0x4E, 0x4A, 0x47, 0x42, 0x44}));
}

}  // namespace
}  // namespace kelvane::testing
