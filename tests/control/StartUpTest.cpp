/*
 * Calls RunStartUp directly and checks what it leaves behind: the entry point to go on with, the
 * text shown, the settings and utility commands in the shared state, and the waits of the banner
 * pause. Each test starts the screen itself before the call. Board files that differ from the
 * defaults are filled in first, because the fixture takes them when it is built.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "control/EntryPoint.h"
#include "support/ControlCases.h"
#include "support/ControlFixture.h"
#include "support/ControlTexts.h"

namespace kelvane::testing {
namespace {

// Varies only the first of the seven settings lines. The fourth comes back as bbsArgument and the
// seventh as editorCommand.
std::string SettingsWithFirstLine(const std::string& firstLine) {
  return firstLine + "\r\n\r\n\r\nNIGHTOWL\r\n\r\necho after\r\nedit UTILS.CNF\r\n";
}

TEST(RunStartUp, HoldsTheBannerOnTheTerminalForASecondOfPassesAtOneStep) {
  ControlFixture f({}, ConsoleKind::kTerminal);
  f.screen.StartScreen();
  std::vector<std::string> shownAtFirstWait;
  std::set<std::uint16_t> stepsWaitedAt;
  f.clock.onWait = [&] {
    // Four rows are pushed at the first wait, blank or not, so the list is never empty again and
    // later waits leave it alone.
    if (shownAtFirstWait.empty()) {
      for (int row = 1; row <= 4; ++row) shownAtFirstWait.push_back(f.terminal.RowText(row));
    }
    // A set folds the 2000 waits into the distinct step numbers, so a single element proves that
    // the number never moved.
    stepsWaitedAt.insert(f.Location().offset);
  };
  EXPECT_EQ(RunStartUp(f.context), EntryPoint::kMainScreen);
  EXPECT_EQ(shownAtFirstWait,
            (std::vector<std::string>{"Kelvane 1.00", "Control your BBS system with style!",
                                      "Make sure you run the config program first!", ""}));
  // 2000 waits adding up to one second make half a millisecond a pass on average.
  EXPECT_EQ(f.clock.waits, 2000);
  EXPECT_EQ(f.clock.waited, std::chrono::seconds(1));
  EXPECT_EQ(stepsWaitedAt, (std::set<std::uint16_t>{11})) << "every pass is the same step";
  // The counter rests one past the last of the 2000 passes.
  EXPECT_EQ(f.state.pauseCounter, 2001.0f);
  EXPECT_EQ(f.terminal.RowText(1), "") << "the banner is cleared after the pause";
}

// Blanks around the switch do not count but its case does: "  YES  " goes on to the main screen,
// while "yes" is refused just like an empty line.
TEST(RunStartUp, GoesOnByTheColorSwitch) {
  struct Case {
    std::string firstLine;
    EntryPoint next;
    std::string output;
  } const cases[] = {
      {"YES", EntryPoint::kMainScreen, std::string(kBanner)},
      {"  YES  ", EntryPoint::kMainScreen, std::string(kBanner)},
      {"NO", EntryPoint::kEditorCommand, std::string(kBanner)},
      {"yes", EntryPoint::kEndRefused,
       std::string(kBanner) + "Line 1 (Color config) is unrecognizable!\r\nPlease do-over!\r\n"},
      {"", EntryPoint::kEndRefused,
       std::string(kBanner) + "Line 1 (Color config) is unrecognizable!\r\nPlease do-over!\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("first line: '" + test.firstLine + "'");
    BoardFiles files;
    files.kelvane = SettingsWithFirstLine(test.firstLine);
    ControlFixture f(files);
    f.screen.StartScreen();
    EXPECT_EQ(RunStartUp(f.context), test.next);
    EXPECT_EQ(f.output.bytes, test.output);
    // These hold for the refused rows too: the later lines are read even when the first is not
    // recognised.
    EXPECT_EQ(f.state.settings.bbsArgument, "NIGHTOWL");
    EXPECT_EQ(f.state.settings.editorCommand, "edit UTILS.CNF");
  }
}

TEST(RunStartUp, ReadsAtMostTenUtilitiesAndStopsAtTheEndOfTheList) {
  for (const UtilityListCase& test : UtilityListCases()) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    files.extfiles = test.extfiles;
    ControlFixture f(files);
    f.screen.StartScreen();
    RunStartUp(f.context);
    std::vector<std::string> entries;
    // Utility commands are numbered from 1, not 0.
    for (int number = 1; number <= UtilityCommands::kCount; ++number) {
      entries.push_back(f.state.utilityCommands[number]);
    }
    std::vector<std::string> expected = test.entries;
    // Pads the expected list with empty strings, so slots the file did not fill must be empty.
    expected.resize(UtilityCommands::kCount);
    EXPECT_EQ(entries, expected);
  }
}

}  // namespace
}  // namespace kelvane::testing
