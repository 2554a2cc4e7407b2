// The command prompt and its replies, in the test's own process on a
// redirected console: the exact text written and the commands started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ControlFixture.h"
#include "support/ControlTexts.h"

namespace kelvane::testing {
namespace {

using Calls = std::vector<std::vector<std::string>>;

const Calls kEditor = {{"-c", "edit UTILS.CNF"}};
const Calls kShell = {{}};

TEST(ShowPrompt, ActsOnEachReplyOfTheTableInEitherCaseAndOnNothingElse) {
  struct Case {
    std::string typed;  // from the reply to the prompt after it
    std::string shown;  // what follows the reply's line
    Calls calls;
  } const cases[] = {
      {"b\r", "", BbsChain()},
      {"B\r", "", BbsChain()},
      {"e\r0\r", DefaultMenu() + "0\r\n", {}},
      {"E\r0\r", DefaultMenu() + "0\r\n", {}},
      {"s\r", "", kShell},
      {"S\r", "", kShell},
      {"t\r", "", kEditor},
      {"T\r", "", kEditor},
      {"?\r", kHelpText, {}},
      {"c\rq\r", ColorScreenText("q"), {}},
      {"C\rq\r", ColorScreenText("q"), {}},
      {"\r", "", {}},
      {"x\r", "", {}},
      {"bb\r", "", {}},
      {"Q!\r", "", {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("typed: '" + test.typed + "'");
    ControlFixture f;
    EXPECT_EQ(f.Run(test.typed + "q\r"), 0);
    const std::string reply = test.typed.substr(0, test.typed.find('\r'));
    EXPECT_EQ(WithClockMasked(f.output.bytes),
              std::string(kBanner) + Prompted(reply) + test.shown + Prompted("q"));
    EXPECT_EQ(f.CommandsRun(), test.calls);
  }
}

// The host gets the letter with each command line, in either case typed.
TEST(ShowPrompt, HandsEachCommandLineDownWithTheLetterThatRanIt) {
  ControlFixture f;
  EXPECT_EQ(f.Run("b\rS\rt\rq\r"), 0);
  const CommandChoice bbs{'B'};
  EXPECT_EQ(f.ChoicesRun(),
            (std::vector<CommandChoice>{bbs, bbs, bbs, CommandChoice{'S'}, CommandChoice{'T'}}));
}

// The reply is an item of text: blanks around it and quotes go.
TEST(ShowPrompt, EndsOnQInEitherCase) {
  for (const std::string reply : {"q", "Q", " q ", " \"q\" "}) {
    SCOPED_TRACE(reply);
    ControlFixture f;
    EXPECT_EQ(f.Run(reply + "\rnever read\r"), 0);
    EXPECT_EQ(WithClockMasked(f.output.bytes), std::string(kBanner) + Prompted(reply));
    EXPECT_EQ(f.keys.KeysLeft(), 11u);
  }
}

TEST(ShowPrompt, ShowsTheClockAndTheTitleReadAfreshForEveryPrompt) {
  ControlFixture f;
  f.clock.reading = {.year = 2026, .month = 12, .day = 25, .hour = 9, .minute = 5, .second = 7};
  // The editor command rewrites the title file while the program waits for it.
  f.host.whileRunning = [&] { f.board.WriteFile("UTILS.CNF", "New Title\r\n"); };
  EXPECT_EQ(f.Run("t\rq\r"), 0);
  EXPECT_EQ(f.output.bytes, std::string(kBanner) + "09:05:07:12-25-2026:Night Owl>t\r\n" +
                                "09:05:07:12-25-2026:New Title>q\r\n");
}

// A reply the line input rejects is asked for again below the message. At the
// command prompt the prompt line is no part of the request and is not printed
// again; the menu's request prompt is.
TEST(ReadReply, ARejectedReplyIsAskedForAgainWithTheRequestsOwnPrompt) {
  ControlFixture f;
  const std::string redo = "\r\nRedo from start\r\n";
  EXPECT_EQ(f.Run("b,\rb\re\r\"1\"x\r0\rq\r"), 0);
  EXPECT_EQ(WithClockMasked(f.output.bytes),
            std::string(kBanner) + Prompted("b,") + redo + "b\r\n" + Prompted("e") + DefaultMenu() +
                "\"1\"x\r\n" + redo + "Enter external utility : 0\r\n" + Prompted("q"));
  EXPECT_EQ(f.CommandsRun(), BbsChain());
}

// Ctrl-C at the prompt of a terminal is the break stop: "*Break*" after the
// reply typed so far, the hit-any-key prompt, and a clean end.
TEST(ShowPrompt, CtrlCIsTheBreakStop) {
  ControlFixture f({}, ConsoleKind::kTerminal);
  f.keys.Keys("bb<c-c>").Pause().Type(" ");
  EXPECT_EQ(f.Run(""), 0);
  EXPECT_EQ(f.terminal.RowText(1), "00:00:00:01-01-1980:Night Owl>bb*Break*");
  EXPECT_EQ(f.terminal.RowText(2), "Hit any key to return to system");
  EXPECT_EQ(f.CommandsRun(), Calls{});
  EXPECT_EQ(f.keys.KeysLeft(), 0u) << "the key that ends the prompt is taken";
}

TEST(BbsCommand, RunsGoWithAnEmptyArgumentAndEmptyCommandsInteractively) {
  BoardFiles files;
  files.kelvane = "YES\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
  ControlFixture f(files);
  EXPECT_EQ(f.Run("b\rq\r"), 0);
  EXPECT_EQ(f.CommandsRun(), (Calls{{"-c", "go "}, {}, {"-c", "go kelvane"}}));
}

// Each command line a command runs is a step of its own, numbered where it
// stands: B's in its entry point, the shell's after its row at the prompt, each
// case of S its own row.
TEST(PromptCommand, AStopNamesTheStepOfTheCommandLineThatCouldNotStart) {
  struct Case {
    std::string typed;
    int startedFirst;  // commands started before the one that fails
    std::string location;
  } const cases[] = {
      {"b\r", 0, "0006:0001"}, {"B\r", 2, "0006:0003"}, {"t\r", 0, "0007:0001"},
      {"S\r", 0, "0005:0010"}, {"s\r", 0, "0005:0013"}, {"e\r2\r", 0, "0012:0001"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("typed: '" + test.typed + "'");
    ControlFixture f;
    int calls = 0;
    f.host.whileRunning = [&] {
      f.host.result = ++calls > test.startedFirst ? CommandHost::StartResult::kFailed
                                                  : CommandHost::StartResult::kStarted;
    };
    EXPECT_EQ(f.Run(test.typed + "q\r"), 5);
    EXPECT_TRUE(f.output.bytes.ends_with(StopReport("Illegal function call", test.location)))
        << f.output.bytes;
    EXPECT_EQ(f.host.calls.size(), static_cast<std::size_t>(test.startedFirst + 1));
  }
}

TEST(EditorCommand, RunsBeforeTheFirstPromptWhenTheColorSwitchSaysNo) {
  BoardFiles files;
  files.kelvane = "NO\r\n\r\n\r\nNIGHTOWL\r\n\r\necho after\r\nedit UTILS.CNF\r\n";
  ControlFixture f(files);
  std::string shownWhileEditing;
  f.host.whileRunning = [&] { shownWhileEditing = f.output.bytes; };
  EXPECT_EQ(f.Run("q\r"), 0);
  EXPECT_EQ(f.CommandsRun(), kEditor);
  EXPECT_EQ(shownWhileEditing, kBanner) << "the editor runs before the prompt";
}

}  // namespace
}  // namespace kelvane::testing
