// The colour editor, in the test's own process: what it saves, what it
// refuses, and how it draws its swatches.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ControlFixture.h"
#include "support/ControlTexts.h"

namespace kelvane::testing {
namespace {

TEST(ColorEditor, SavesTheFiveColoursAsNumberLines) {
  struct Case {
    std::string name;
    std::string before;
    std::vector<std::pair<std::string, std::string>> edits;  // letter, number
    std::string saveLetter;
    std::string after;
  } const cases[] = {
      {"every colour, from a file of one line",
       "1,2,3,4,5\r\n",
       {{"p", "14"}, {"I", "15"}, {"t", "7"}, {"B", "1"}, {"a", "1"}},
       "s",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n"},
      {"a fraction is kept as typed",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n",
       {{"T", "7.5"}, {"A", "0"}, {"b", "2"}, {"P", "1"}, {"i", "3"}},
       "S",
       " 1 \r\n 3 \r\n 7.5 \r\n 2 \r\n 0 \r\n"},
      {"the last of two edits of one colour counts",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n",
       {{"p", "3"}, {"p", "4"}},
       "s",
       " 4 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n"},
      {"the border and background up to 15",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n",
       {{"b", "15"}, {"a", "15"}},
       "s",
       " 14 \r\n 15 \r\n 7 \r\n 15 \r\n 15 \r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ControlFixture f;
    f.board.WriteFile("COLORS.CHG", test.before);
    std::string typed = "c\r";
    std::string expected = std::string(kBanner) + Prompted("c");
    for (const auto& [letter, number] : test.edits) {
      typed += letter + "\r" + number + "\r";
      expected += ColorEdit(letter, number);
    }
    EXPECT_EQ(f.Run(typed + test.saveLetter + "\rq\r"), 0);
    EXPECT_EQ(WithClockMasked(f.output.bytes),
              expected + ColorScreenText(test.saveLetter) + Prompted("q"));
    EXPECT_EQ(f.board.ReadFile("COLORS.CHG"), test.after);
  }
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

// A border or background of 16 to 31 passes the swatches, but the main screen
// would refuse it: the save refuses it first and the colour file stays as it
// was. A foreground out of range already stops the next drawing.
TEST(ColorEditor, RefusesToSaveColoursTheMainScreenWouldRefuse) {
  struct Case {
    std::string name;
    std::string typed;
    std::string afterPrompt;
    std::string message;
    std::string location;
    int exitStatus;
  } const cases[] = {
      {"border 16", "c\rb\r16\rs\r", ColorEdit("b", "16") + ColorScreenText("s"),
       "Illegal function call", "0010:0001", 5},
      {"background 31", "c\ra\r31\rs\r", ColorEdit("a", "31") + ColorScreenText("s"),
       "Illegal function call", "0010:0001", 5},
      {"border -1", "c\rb\r-1\rs\r",
       ColorEdit("b", "-1") + "Prompt Color:" + kSwatch + "\r\nInput Color:" + kSwatch +
           "\r\nText Color:" + kSwatch + "\r\nBorder Color:",
       "Illegal function call", "000A:0010", 5},
      {"prompt 32", "c\rp\r32\r", ColorEdit("p", "32") + "Prompt Color:", "Illegal function call",
       "000A:0004", 5},
      {"input 32", "c\ri\r32\r",
       ColorEdit("i", "32") + "Prompt Color:" + kSwatch + "\r\nInput Color:",
       "Illegal function call", "000A:0008", 5},
      {"text 40000", "c\rt\r40000\r",
       ColorEdit("t", "40000") + "Prompt Color:" + kSwatch + "\r\nInput Color:" + kSwatch +
           "\r\nText Color:",
       "Overflow", "000A:000C", 6},
  };
  for (const Case& test : cases) {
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
