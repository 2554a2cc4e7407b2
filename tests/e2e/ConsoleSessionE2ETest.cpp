// The kelvane binary as a console's own session, the way a service manager or
// a terminal emulator starts it: the session leader on its terminal, with no
// shell above it to stop it or to pass a hang-up on to its commands.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>

#include "harness/KittyTerminal.h"
#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "support/BoardFixture.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::regex kPromptPattern(
    R"(^[0-9]{2}:[0-5][0-9]:[0-5][0-9]:[01][0-9]-[0-3][0-9]-[0-9]{4}:Night Owl>)");

// Utilities that note they have started (the file "started"), then:
//   1  traps the hang-up, notes it in "hup" and ends;
//   2  just waits, so the hang-up's default ends it;
//   3  ignores the hang-up and ends on its own after two seconds;
//   4  prints a line and ends.
BoardFiles SessionBoard() {
  BoardFiles files;
  files.extfiles =
      "\"trap 'echo hup > hup; kill $!; exit 0' HUP; : > started; sleep 30 & wait\"\r\n"
      ": > started; exec sleep 30\r\n"
      "trap '' HUP; : > started; sleep 2\r\n"
      "echo utility four ran\r\n";
  return files;
}

// Key reports of the kitty keyboard protocol, which the test speaks for the
// emulator: libvterm does not.
constexpr std::string_view kPause = "\x1b[57362u";

PtyOptions OnTheBoard(const BoardFixture& board) {
  PtyOptions options;
  options.arguments = {KELVANE_BINARY};
  options.workingDirectory = board.Path();
  return options;
}

bool WaitForPrompt(PtyProgram& program) {
  return program.WaitFor(
      [&] {
        for (int row = 1; row <= program.Screen().Rows(); ++row) {
          if (std::regex_search(program.Screen().RowText(row), kPromptPattern)) return true;
        }
        return false;
      },
      kDefaultTimeout, "the prompt");
}

void Reply(PtyProgram& program, std::string_view text) {
  program.Type(text);
  program.Type(keys::kEnter);
}

// Starts utility `number` from the menu and waits until it runs.
bool StartUtility(PtyProgram& program, const BoardFixture& board, std::string_view number) {
  if (!WaitForPrompt(program)) return false;
  Reply(program, "e");
  if (!program.WaitForText("Enter external utility : ")) return false;
  Reply(program, number);
  return program.WaitFor([&] { return std::filesystem::exists(board.Path() / "started"); },
                         kDefaultTimeout, "the utility to start");
}

TEST(ConsoleSession, TheProgramLeadsItsSessionAndAStopRequestDoesNotFreezeIt) {
  const BoardFixture board(SessionBoard());
  PtyOptions options = OnTheBoard(board);
  options.answerQueries = false;
  PtyProgram program(options);
  ASSERT_TRUE(kitty::AnswerFirstQuery(program)) << program.Describe();
  ASSERT_TRUE(WaitForPrompt(program)) << program.Describe();
  ASSERT_EQ(getsid(program.Pid()), program.Pid()) << "the harness starts it as a session leader";

  // Its process group is orphaned: a stop request from outside is not carried
  // out, and the console goes on taking commands.
  program.Signal(SIGTSTP);
  program.PumpFor(200ms);
  // The pause key holds the reply; the key that ends the pause is not typed,
  // or "x?" would be no command.
  program.Type(kPause);
  program.Type("x");
  Reply(program, "?");
  ASSERT_TRUE(program.WaitForText("T-Text editor")) << program.Describe();
  Reply(program, "e");
  ASSERT_TRUE(program.WaitForText("Enter external utility : ")) << program.Describe();
  Reply(program, "4");
  ASSERT_TRUE(program.WaitForText("utility four ran")) << program.Describe();
  // The menu asks again once the utility has ended and the terminal is the
  // program's again; a key typed before that is the utility's.
  ASSERT_TRUE(program.WaitFor([&] {
    const std::string& output = program.Output();
    const std::size_t first = output.find("Enter external utility : ");
    return output.find("Enter external utility : ", first + 1) != std::string::npos;
  })) << program.Describe();
  Reply(program, "0");
  ASSERT_TRUE(WaitForPrompt(program)) << program.Describe();
  Reply(program, "q");
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

TEST(ConsoleSession, AHangUpDuringACommandHangsItUpAndEndsWith129WhenItHasEnded) {
  struct Case {
    std::string_view utility;
    std::string_view what;
    Clock::duration atLeast;  // how long the command goes on after the hang-up
  };
  const Case cases[] = {
      {"1", "a command that traps the hang-up", 0s},
      {"2", "a command that the hang-up ends", 0s},
      {"3", "a command that ignores the hang-up", 1500ms},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const BoardFixture board(SessionBoard());
    PtyProgram program(OnTheBoard(board));
    ASSERT_TRUE(StartUtility(program, board, test.utility)) << program.Describe();

    const auto hungUp = Clock::now();
    program.CloseTerminal();
    const auto status = program.WaitForExit(20s);
    const auto took = Clock::now() - hungUp;
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_EQ(*status, ExitStatus::Code(128 + SIGHUP));
    EXPECT_GE(took, test.atLeast);
    EXPECT_LT(took, test.atLeast + 5s) << "it waited for the command to end on its own";
    // Waiting for the command, and ending after it, costs next to nothing.
    EXPECT_LT(status->cpuSeconds, 1.0) << "it spun";
    if (test.utility == "1") {
      EXPECT_EQ(board.ReadFile("hup"), "hup\n");
    }
  }
}

TEST(ConsoleSession, AHangUpDuringTheShellHangsUpTheShellThatTookTheTerminal) {
  // The interactive shell of S puts itself and each of its jobs in a process
  // group of its own; it is hung up itself, and would otherwise go on waiting
  // for its job.
  const BoardFixture board(SessionBoard());
  PtyOptions options = OnTheBoard(board);
  options.environment["PS1"] = "shell> ";
  PtyProgram program(options);
  ASSERT_TRUE(WaitForPrompt(program)) << program.Describe();
  Reply(program, "s");
  ASSERT_TRUE(program.WaitForText("shell> ")) << program.Describe();
  Reply(program, ": > started; sleep 30");
  ASSERT_TRUE(program.WaitFor([&] { return std::filesystem::exists(board.Path() / "started"); }))
      << program.Describe();

  const auto hungUp = Clock::now();
  program.CloseTerminal();
  const auto status = program.WaitForExit(20s);
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(128 + SIGHUP));
  EXPECT_LT(Clock::now() - hungUp, 5s) << "it waited for the shell's job";
}

}  // namespace
}  // namespace kelvane::testing
