/*
 * Checks the byte protocol for questioning a terminal: the query that goes out, the sorting of the
 * input that comes back, and the clearing of answers that arrive late. The same input stream
 * carries both replies and typed keys, so the tables pair raw bytes with what must be recognised
 * and what must survive as keys. Which replies count depends on the questions asked, so one set of
 * flags drives both the query and the scan. Each test walks its table with non-fatal checks, so
 * one failing row does not hide the rows after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/posix/terminal/TerminalAnswers.h"

namespace kelvane {
namespace {

// With no flag set the query still holds the position request and DA1, as the first row of the
// next test shows.
constexpr TerminalQuestions kPositionOnly{};
constexpr TerminalQuestions kEverything{true, true, true, true};

TEST(QueryBytes, PutsTheQuestionsBeforeThePositionAndTheDa1EndMark) {
  struct Case {
    TerminalQuestions asked;
    std::string_view bytes;
  };
  // Order matters in the last row: the colour 1;2;3 is set before the request that reads it back,
  // and the reset follows that request. A reset sent earlier would leave no colour to report.
  const Case cases[] = {
      {kPositionOnly, "\x1b[6n\x1b[c"},
      {{true, false, false}, "\x1b[?u\x1b[6n\x1b[c"},
      {{false, false, false, true}, "\x1b[?1047$p\x1b[6n\x1b[c"},
      {kEverything,
       "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"
       "\x1bP$q q\x1b\\"
       "\x1b[?u\x1b[?1047$p\x1b[6n\x1b[c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(QueryBytes(c.asked), c.bytes);
  }
}

constexpr std::optional<ScreenPosition> kNone;

TEST(ScanAnswers, TakesThePositionReportBeforeDa1AndLeavesWhatWasTypedMeanwhileAsKeys) {
  struct Case {
    std::string_view name;
    std::string_view bytes;
    // True takes both a position and the DA1 after it, unless waitOver is set: "\x1b[7;8R" alone
    // yields position 7;8 but is not complete.
    bool complete;
    std::optional<ScreenPosition> position;
    // What is left once the answers are cut out, in the order it came: "ab", report, "c", DA1
    // gives "abc".
    std::string_view keys;
    // Decides how DA1 without a position is read. While false, it stays among the keys and the
    // scan is incomplete; once true, it is consumed and ends the scan with no position.
    bool waitOver = false;
  };
  // Shift+F3 sends "\x1b[1;2R", the same form as a report of row 1, column 2. Only the place tells
  // them apart: with 1;2 and then 5;6 before DA1, the position is 5;6 and 1;2 stays a key.
  const Case cases[] = {
      {"position and DA1", "\x1b[12;34R\x1b[?62;22c", true, ScreenPosition{12, 34}, ""},
      {"keys around the answers", "ab\x1b[3;4Rc\x1b[?1;2c", true, ScreenPosition{3, 4}, "abc"},
      {"Shift+F3 before the report", "\x1b[1;2R\x1b[5;6R\x1b[?6c", true, ScreenPosition{5, 6},
       "\x1b[1;2R"},
      {"keys after DA1", "\x1b[A\x1b[9;80R\x1b[?62c\x1b[B", true, ScreenPosition{9, 80},
       "\x1b[A\x1b[B"},
      {"a report after DA1 is a key", "\x1b[2;2R\x1b[?62c\x1b[1;5R", true, ScreenPosition{2, 2},
       "\x1b[1;5R"},
      {"row and column 0 read as 1", "\x1b[0;0R\x1b[?6c", true, ScreenPosition{1, 1}, ""},
      {"DA1 not yet in", "\x1b[7;8R", false, ScreenPosition{7, 8}, ""},
      {"half an answer so far", "\x1b[7;8R\x1b[?6", false, ScreenPosition{7, 8}, "\x1b[?6"},
      // Typed meanwhile, or a terminal without cursor reports: a key until the
      // wait is over (below).
      {"DA1 alone", "\x1b[?1;2c", false, kNone, "\x1b[?1;2c"},
      {"DA1 alone once the wait is over", "\x1b[?1;2c", true, kNone, "", true},
      {"DA1 typed before the answers", "\x1b[?1;2c\x1b[3;4R\x1b[?62c", true, ScreenPosition{3, 4},
       "\x1b[?1;2c"},
      {"nothing", "", false, kNone, ""},
      {"five digits are no report", "\x1b[12345;1R\x1b[?6c", true, kNone, "\x1b[12345;1R", true},
      {"a malformed report is none, and no answer is found inside it", "\x1b[-1;-1R\x1b[?6c", true,
       kNone, "\x1b[-1;-1R", true},
      {"kitty flags not asked for", "\x1b[?0u\x1b[3;4R\x1b[?62c", true, ScreenPosition{3, 4},
       "\x1b[?0u"},
      {"status strings not asked for", "\x1bP1$r2 q\x1b\\\x1b[4;4R\x1b[?6c", true,
       ScreenPosition{4, 4}, "\x1bP1$r2 q\x1b\\"},
      {"a mode report not asked for", "\x1b[?1047;1$y\x1b[4;4R\x1b[?6c", true, ScreenPosition{4, 4},
       "\x1b[?1047;1$y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalAnswers answers = ScanAnswers(c.bytes, kPositionOnly, c.waitOver);
    EXPECT_EQ(answers.complete, c.complete);
    EXPECT_EQ(answers.position, c.position);
    EXPECT_EQ(answers.keys, c.keys);
    // Only the position was asked for, so these stay unset even in the rows whose bytes hold such
    // a report.
    EXPECT_FALSE(answers.keyProtocol);
    EXPECT_FALSE(answers.trueColor);
    EXPECT_EQ(answers.cursorStyle, std::nullopt);
    EXPECT_EQ(answers.alternateScreen, std::nullopt);
  }
}

// The answers of real terminals to the start-up query, each ending in the
// position report 1;1 and DA1.
TEST(ScanAnswers, ReadsTheKeyProtocolTheColourReadBackTheCursorShapeAndTheScreen) {
  struct Case {
    std::string_view name;
    std::string_view answers;
    bool keyProtocol;
    bool trueColor;
    std::optional<int> cursorStyle;
    std::string_view keys = "";
    std::optional<bool> alternateScreen = std::nullopt;
  };
  // Mode values 1 and 3 mean the alternate screen is shown, 2 and 4 that it is not; 0 gives no
  // value, yet the report is still removed from the keys. True colour needs exactly 1, 2, 3 back
  // as foreground 38, with colons or semicolons, so 1:2:4 or a 48 does not count.
  const Case cases[] = {
      {"xterm", "\x1bP1$r0;38:2::1:2:3m\x1b\\\x1bP1$r2 q\x1b\\\x1b[?1047;2$y", false, true, 2, "",
       false},
      {"kitty", "\x1bP1$r38:2:1:2:3m\x1b\\\x1bP1$r1 q\x1b\\\x1b[?0u", true, true, 1},
      {"libvterm", "\x1bP1$r38:2:1:2:3m\x1b\\\x1bP1$r6 q\x1b\\", false, true, 6},
      {"rxvt-unicode on its alternate screen", "\x1b[?1047;1$y", false, false, std::nullopt, "",
       true},
      {"the screen set for good", "\x1b[?1047;3$y", false, false, std::nullopt, "", true},
      {"the screen reset for good", "\x1b[?1047;4$y", false, false, std::nullopt, "", false},
      {"the mode not known", "\x1b[?1047;0$y", false, false, std::nullopt, "", std::nullopt},
      {"another mode is a key", "\x1b[?1049;1$y", false, false, std::nullopt, "\x1b[?1049;1$y",
       std::nullopt},
      {"tmux and the Linux console", "", false, false, std::nullopt},
      {"semicolons", "\x1bP1$r0;38;2;1;2;3m\x1b\\", false, true, std::nullopt},
      {"a 256-colour terminal", "\x1bP1$r38;5;16m\x1b\\", false, false, std::nullopt},
      {"another colour", "\x1bP1$r38:2::1:2:4m\x1b\\", false, false, std::nullopt},
      {"the colour as background", "\x1bP1$r48:2::1:2:3m\x1b\\", false, false, std::nullopt},
      {"requests not known", "\x1bP0$r\x1b\\\x1bP0$r\x1b\\", false, false, std::nullopt},
      {"a shape beyond 6", "\x1bP1$r7 q\x1b\\", false, false, std::nullopt},
      {"Alt+P typed meanwhile", "\x1bPx", false, false, std::nullopt, "\x1bPx"},
      {"a key between", "\x1bP1$r3 q\x1b\\z\x1b[?1u", true, false, 3, "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = std::string(c.answers) + "\x1b[1;1R\x1b[?62;c";
    const TerminalAnswers answers = ScanAnswers(bytes, kEverything);
    // Holds even for the row with no optional answers: a question the terminal ignores must not
    // keep the scan waiting.
    EXPECT_TRUE(answers.complete);
    // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(answers.position, (ScreenPosition{1, 1}));
    EXPECT_EQ(answers.keyProtocol, c.keyProtocol);
    EXPECT_EQ(answers.trueColor, c.trueColor);
    EXPECT_EQ(answers.cursorStyle, c.cursorStyle);
    EXPECT_EQ(answers.keys, c.keys);
    EXPECT_EQ(answers.alternateScreen, c.alternateScreen);
  }
}

// Which screen is shown, where a report was typed too: the terminal's own
// stands right before its position report.
TEST(ScanAnswers, TakesTheScreenReportThatStandsRightBeforeThePosition) {
  const TerminalQuestions asked{false, false, false, true};
  // With 1047;2 and then 1047;1 before the position, the later one is taken, giving true, and the
  // earlier stays a key. A plain key such as "x" between report and position does not prevent the
  // match.
  const struct {
    std::string_view name;
    std::string_view bytes;
    std::optional<bool> alternateScreen;
    std::string_view keys;
  } cases[] = {
      {"the terminal's alone", "\x1b[?1047;1$y\x1b[3;3R\x1b[?62c", true, ""},
      {"one typed before it", "\x1b[?1047;2$y\x1b[?1047;1$y\x1b[3;3R\x1b[?62c", true,
       "\x1b[?1047;2$y"},
      {"a key between, then the first", "\x1b[?1047;1$yx\x1b[3;3R\x1b[?62c", true, "x"},
      {"none: a position and DA1 typed before the terminal's", "\x1b[3;3R\x1b[?62c", std::nullopt,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalAnswers answers = ScanAnswers(c.bytes, asked);
    EXPECT_TRUE(answers.complete);
    EXPECT_EQ(answers.alternateScreen, c.alternateScreen);
    EXPECT_EQ(answers.keys, c.keys);
  }
}

TEST(DropLateAnswers, TakesDa1AndTheAnswersRightBeforeItOutOfTheKeys) {
  struct Case {
    std::string_view bytes;
    bool found;
    std::string_view keys;
  };
  // DA1 alone is enough here, with no position needed. Without DA1 nothing is touched: a lone
  // "\x1b[1;2R" stays and the result is false. Keys on both sides are joined, so "k", answers, "z"
  // becomes "kz".
  const Case cases[] = {
      {"k\x1b[5;5R\x1b[?62;22cz", true, "kz"},
      {"k\x1b[?62;22cz", true, "kz"},
      {"\x1b[1;2Rk\x1b[5;5R\x1b[?6c", true, "\x1b[1;2Rk"},
      {"\x1bP1$r2 q\x1b\\\x1b[?0u\x1b[5;5R\x1b[?6c", true, ""},
      {"k\x1b[?1047;2$y\x1b[5;5R\x1b[?6c", true, "k"},
      {"\x1b[1;2R", false, "\x1b[1;2R"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // A copy that can be changed, since the call edits its argument in place; the second check
    // reads what the first one left.
    std::string bytes(c.bytes);
    EXPECT_EQ(DropLateAnswers(bytes), c.found);
    EXPECT_EQ(bytes, c.keys);
  }
}

}  // namespace
}  // namespace kelvane
