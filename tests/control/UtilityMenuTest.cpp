// The utility menu, in the test's own process on a redirected console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ControlFixture.h"
#include "support/ControlTexts.h"

namespace kelvane::testing {
namespace {

using Calls = std::vector<std::vector<std::string>>;

TEST(UtilityMenu, RunsTheChosenEntryAndListsAgainOrGoesBackOnZero) {
  BoardFiles files;
  // Ten entries fill the menu. The fourth is empty, and the last is quoted so that its comma does
  // not cut it in two.
  files.extfiles =
      "echo one\r\nu2\r\nu3\r\n\r\nu5\r\nu6\r\nu7\r\nu8\r\nu9\r\n\"echo ten, the last\"\r\n";
  const std::string menu = UtilityMenuText(
      {"echo one", "u2", "u3", "", "u5", "u6", "u7", "u8", "u9", "echo ten, the last"});
  struct Case {
    std::string choice;
    Calls calls;  // an empty entry starts the interpreter on its own
  } const cases[] = {
      {" 1 ", {{"-c", "echo one"}}},
      {"1", {{"-c", "echo one"}}},
      {"10", {{"-c", "echo ten, the last"}}},
      {"4", {{}}},
      {"9", {{"-c", "u9"}}},
      {"01", {}},
      {"11", {}},
      {"-1", {}},
      {"1.5", {}},
      {"x", {}},
      {"", {}},
  };
  // Each run opens the menu, types the choice, then 0 and q. The menu is expected twice whatever
  // the choice, so one that matches no entry, such as 01 or 1.5, just lists again. Blanks around a
  // number go: " 1 " runs entry 1.
  for (const Case& test : cases) {
    SCOPED_TRACE("choice: '" + test.choice + "'");
    ControlFixture f(files);
    EXPECT_EQ(f.Run("e\r" + test.choice + "\r0\rq\r"), 0);
    EXPECT_EQ(WithClockMasked(f.output.bytes), std::string(kBanner) + Prompted("e") + menu +
                                                   test.choice + "\r\n" + menu + "0\r\n" +
                                                   Prompted("q"));
    EXPECT_EQ(f.CommandsRun(), test.calls);
  }
}

TEST(RunUtility, HandsTheCommandLineDownWithTheNumberOfTheUtility) {
  ControlFixture f;
  EXPECT_EQ(f.Run("e\r10\r 1 \r0\rq\r"), 0);
  // The number handed down is the entry's value, not the typed text, so " 1 " arrives as 1.
  EXPECT_EQ(f.ChoicesRun(), (std::vector<CommandChoice>{{'E', 10}, {'E', 1}}));
}

TEST(UtilityMenu, GoesBackToThePromptOnZero) {
  ControlFixture f;
  EXPECT_EQ(f.Run("e\r0\rq\r"), 0);
  // The menu appears once here, as 0 leaves without listing again.
  EXPECT_EQ(WithClockMasked(f.output.bytes),
            std::string(kBanner) + Prompted("e") + DefaultMenu() + "0\r\n" + Prompted("q"));
  EXPECT_EQ(f.CommandsRun(), Calls{});
}

// A command line holds 124 characters at most; a longer entry runs nothing.
TEST(RunUtility, AnEntryLongerThanACommandLineStopsWithError5) {
  // 124 is the last length that runs; the second block adds one character to reach 125.
  const std::string longest(124, 'x');
  {
    BoardFiles files;
    files.extfiles = longest + "\r\n";
    ControlFixture f(files);
    EXPECT_EQ(f.Run("e\r1\r0\rq\r"), 0);
    EXPECT_EQ(f.CommandsRun(), (Calls{{"-c", longest}}));
  }
  {
    BoardFiles files;
    files.extfiles = longest + "y\r\n";
    ControlFixture f(files);
    // No 0 or q is typed because the stop ends the run, with the error's number as exit status.
    // The location is step 1 of entry point 12.
    EXPECT_EQ(f.Run("e\r1\r"), 5);
    EXPECT_EQ(f.CommandsRun(), Calls{});
    EXPECT_TRUE(f.output.bytes.ends_with(StopReport("Illegal function call", "0012:0001")))
        << f.output.bytes;
  }
}

}  // namespace
}  // namespace kelvane::testing
