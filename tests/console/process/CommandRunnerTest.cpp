/*
 * Checks how a command line is measured, handed to an interpreter and run, and what becomes of the
 * console around it. A CommandRunner is set up on a screen over a recording terminal, with a
 * recording host in place of real processes; the host's whileRunning hook lets a test look at the
 * console, draw on it or fail in the middle of a command. The contract tested is an order of
 * events: a command over the limit is refused before anything happens, and once the console is
 * handed over it is taken back exactly once, however the command ends.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/KelvaneError.h"
#include "console/process/CommandRunner.h"
#include "support/ErrorOf.h"
#include "support/RecordingCommandHost.h"
#include "support/RecordingPrinter.h"
#include "support/RecordingTerminal.h"
#include "support/ScriptedKeyboard.h"
#include "support/StringOutputStream.h"

namespace kelvane {
namespace {

using testing::ErrorOf;
using testing::RecordingCommandHost;
using testing::RecordingPrinter;
using testing::RecordingTerminal;
using testing::ScriptedKeyboard;
using testing::StringOutputStream;
using testing::SubjectOf;
using Result = CommandHost::StartResult;

// Its value has no effect on these tests; it only has to reach the host unchanged.
constexpr CommandChoice kChosen{'E', 3};

// A path lookup without a hit. The fixture's tests get by with it because their COMSPEC is a full
// path.
std::optional<std::string> NothingOnPath(std::string_view) { return std::nullopt; }

// A command runner on a started screen of a recording terminal.
struct RunnerFixture {
  explicit RunnerFixture(std::vector<std::string> environment = {"COMSPEC=/bin/cmd"})
      : screen(terminal, output, true),
        runner(screen, host, nullptr, std::move(environment), NothingOnPath) {
    // Starting and clearing the screen makes terminal calls of its own. They are flushed out and
    // forgotten here, so that a test counts only what its command caused.
    screen.StartScreen();
    screen.ClearScreen();
    screen.Flush();
    terminal.ClearCalls();
  }
  // Members are constructed in the order declared. The screen is built from the terminal and the
  // output, and the runner from the screen and the host, so this order has to be kept.
  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen;
  RecordingCommandHost host;
  CommandRunner runner;
};

// The count is the command's length plus three for "/C ", spaces included: "  Dir /W  " has 10
// characters and counts 13. An empty command gets no switch and counts 0.
TEST(BuildCommandTail, CountsSwitchAndCommandAndEndsWithCarriageReturn) {
  struct Case {
    std::string command;
    int count;
    std::string text;
  };
  const Case cases[] = {
      {"", 0, ""},
      {" ", 4, "/C  "},
      {"go ", 6, "/C go "},
      {"go kelvane", 13, "/C go kelvane"},
      {"  Dir /W  ", 13, "/C   Dir /W  "},
      {std::string(124, 'x'), 127, "/C " + std::string(124, 'x')},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE("command of " + std::to_string(testCase.command.size()) + " characters");
    const CommandTail tail = BuildCommandTail(testCase.command);
    EXPECT_EQ(tail.count, testCase.count);
    EXPECT_EQ(tail.Text(), testCase.text);
    // The carriage return stands just behind the counted text and isn't part of the count, so the
    // longest tail, 127, needs a buffer of 128.
    EXPECT_EQ(tail.buffer[tail.count], '\r');
  }
  // One character more would count 128, so the command is refused instead of being cut short.
  EXPECT_EQ(ErrorOf([] { BuildCommandTail(std::string(125, 'x')); }), errors::kIllegalFunctionCall);
}

TEST(RunCommandLine, RunsTheCommandThroughTheInterpreterExactlyAsGiven) {
  struct Case {
    std::string command;
    std::vector<std::string> arguments;
  };
  // Only the empty command starts the interpreter without arguments. A single space is already a
  // command and is passed on with "-c"; spaces and quotes reach the interpreter untouched, as one
  // argument.
  const Case cases[] = {
      {"", {}},
      {" ", {"-c", " "}},
      {"go ", {"-c", "go "}},
      {"  edit \"a b\",c  ", {"-c", "  edit \"a b\",c  "}},
      {std::string(124, 'x'), {"-c", std::string(124, 'x')}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE("command of " + std::to_string(testCase.command.size()) + " characters");
    // Variable names are matched with their case: the lower-case entry comes first and still isn't
    // taken.
    RunnerFixture fixture({"comspec=/lower", "COMSPEC=/bin/cmd"});
    fixture.runner.RunCommandLine(testCase.command, kChosen);
    ASSERT_EQ(fixture.host.calls.size(), 1u);
    EXPECT_EQ(fixture.host.calls[0].interpreter, "/bin/cmd");
    EXPECT_EQ(fixture.host.calls[0].arguments, testCase.arguments);
    EXPECT_EQ(fixture.host.calls[0].commandLine, testCase.command);
    EXPECT_EQ(fixture.host.calls[0].choice, kChosen);
  }
}

// An interpreter named without a slash is started as PATH has it.
TEST(RunCommandLine, StartsTheInterpreterThatThePathLookupFinds) {
  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen(terminal, output, true);
  screen.StartScreen();
  RecordingCommandHost host;
  // With no COMSPEC in the environment the interpreter comes from SHELL. The lookup puts a
  // directory in front of whatever name it is asked for, so the expected path proves that it was
  // consulted.
  CommandRunner runner(screen, host, nullptr, {"SHELL=bash"}, [](std::string_view name) {
    return std::optional<std::string>("/opt/bin/" + std::string(name));
  });
  runner.RunCommandLine("dir", kChosen);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].interpreter, "/opt/bin/bash");
}

TEST(RunCommandLine, ACommandOverTheLimitIsError5WithNothingRunAndNothingHandedOver) {
  RunnerFixture fixture;
  EXPECT_EQ(ErrorOf([&] { fixture.runner.RunCommandLine(std::string(125, 'x'), kChosen); }),
            errors::kIllegalFunctionCall);
  EXPECT_TRUE(fixture.host.calls.empty());
  // The length is checked ahead of the hand-over, so there is nothing to take back either.
  EXPECT_EQ(fixture.terminal.HandOverCount(), 0);
  EXPECT_EQ(fixture.terminal.TakeBackCount(), 0);
}

TEST(RunCommandLine, HandsTheConsoleOverAndTakesItBack) {
  RunnerFixture fixture;
  fixture.screen.PrintText("C:\\>");
  // Shows that the hook ran at all; if it never did, the expectations inside it would pass
  // unnoticed.
  bool handedOverWhileRunning = false;
  fixture.host.whileRunning = [&] {
    handedOverWhileRunning = fixture.terminal.HandedOver();
    // The prompt is four characters long, so the cursor belongs in column 5. The test doesn't
    // flush the screen itself: the hand-over has to bring text and cursor out.
    EXPECT_EQ(fixture.terminal.Cursor(), (ScreenPosition{1, 5}));
    EXPECT_EQ(fixture.terminal.Shape(), CursorShape::kNormal);
  };
  fixture.runner.RunCommandLine("dir", kChosen);

  EXPECT_TRUE(handedOverWhileRunning);
  EXPECT_FALSE(fixture.terminal.HandedOver());
  EXPECT_EQ(fixture.terminal.HandOverCount(), 1);
  EXPECT_EQ(fixture.terminal.TakeBackCount(), 1);
}

TEST(RunCommandLine, TheNextOutputContinuesWhereTheCommandLeftTheCursor) {
  // The second position lies in row 25, below the text window. With the cursor left at {7,12},
  // "next" fills columns 12 to 15 and printing goes on at column 16.
  for (const ScreenPosition left : {ScreenPosition{7, 12}, ScreenPosition{25, 4}}) {
    SCOPED_TRACE(left.row);
    RunnerFixture fixture;
    fixture.host.whileRunning = [&] {
      fixture.terminal.DrawAsCommand({left.row, 1}, "out");
      fixture.terminal.MoveCursorAsCommand(left);
    };
    fixture.runner.RunCommandLine("type file", kChosen);
    fixture.screen.PrintText("next");
    fixture.screen.Flush();
    EXPECT_EQ(fixture.screen.PrintPosition(), (ScreenPosition{left.row, left.column + 4}));
    EXPECT_EQ(fixture.terminal.RowText(left.row).substr(0, 3), "out");
    EXPECT_EQ(fixture.terminal.RowText(left.row).substr(static_cast<std::size_t>(left.column - 1)),
              "next");
  }
}

TEST(RunCommandLine, AFailedStartIsError7ForMemoryElse5WithTheConsoleTakenBack) {
  const struct {
    Result result;
    // Key 0 stands for no error raised. The console is taken back once in all three cases.
    MessageKey error;
  } cases[] = {{Result::kStarted, 0},
               {Result::kNoMemory, errors::kOutOfMemory},
               {Result::kFailed, errors::kIllegalFunctionCall}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.error);
    RunnerFixture fixture;
    fixture.host.result = testCase.result;
    EXPECT_EQ(ErrorOf([&] { fixture.runner.RunCommandLine("go kelvane", kChosen); }),
              testCase.error);
    EXPECT_EQ(fixture.host.calls.size(), 1u);
    EXPECT_FALSE(fixture.terminal.HandedOver());
    EXPECT_EQ(fixture.terminal.TakeBackCount(), 1);
  }
}

TEST(RunCommandLine, ItsErrorsNameTheCommandLine) {
  // The first command fails on its length, the other two because the host can't start them. The
  // error carries the command text either way, and an empty text stands for the interpreter
  // started alone.
  for (const std::string& command :
       {std::string(125, 'x'), std::string("go kelvane"), std::string()}) {
    SCOPED_TRACE(command);
    RunnerFixture fixture;
    fixture.host.result = Result::kFailed;
    const KelvaneError::Subject subject =
        SubjectOf([&] { fixture.runner.RunCommandLine(command, kChosen); });
    EXPECT_EQ(subject.kind, KelvaneError::Subject::Kind::kCommand);
    EXPECT_EQ(subject.text, command);
  }
}

TEST(RunCommandLine, AWaitThatFailsStillTakesTheConsoleBackAndItsErrorGoesOn) {
  RunnerFixture fixture;
  // Thrown while the host is running the command, so the error passes through the runner with the
  // console still handed over. It has to come out with its key unchanged.
  fixture.host.whileRunning = [] { RaiseError(errors::kOutOfMemory); };
  EXPECT_EQ(ErrorOf([&] { fixture.runner.RunCommandLine("dir", kChosen); }), errors::kOutOfMemory);
  EXPECT_FALSE(fixture.terminal.HandedOver());
  EXPECT_EQ(fixture.terminal.TakeBackCount(), 1);
}

TEST(RunCommandLine, TheKeyboardWatcherIsOutWhileTheCommandRunsAndInAgainAfter) {
  ScriptedKeyboard keys;
  RecordingPrinter printer;
  std::vector<bool> inputSignal;
  // The first callback is told when the watcher goes in, true, or out, false, and the list keeps
  // the order of these switches.
  HotKeys hotKeys(&keys, keys, printer, {[&](bool on) { inputSignal.push_back(on); }, nullptr});
  hotKeys.InstallKeyboardWatcher();
  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen(terminal, output, true);
  screen.StartScreen();
  RecordingCommandHost host;
  std::vector<bool> whileRunning;
  // Copies the switches made so far, which separates those ahead of the command from the one after
  // it.
  host.whileRunning = [&] { whileRunning = inputSignal; };
  CommandRunner runner(screen, host, &hotKeys, {}, NothingOnPath);
  runner.RunCommandLine("dir", kChosen);
  EXPECT_EQ(whileRunning, (std::vector<bool>{true, false}));
  EXPECT_EQ(inputSignal, (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace kelvane
