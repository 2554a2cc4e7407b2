// Signals from outside, end to end: the kelvane binary on a copy of the sample
// board in a pseudo-terminal shown by libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/SampleBoard.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;

const std::regex kPromptPattern(
    R"(^[0-9]{2}:[0-5][0-9]:[0-5][0-9]:[01][0-9]-[0-3][0-9]-[0-9]{4}:)");

std::string Row(PtyProgram& program, int row) {
  std::string text = program.Screen().RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool WaitForPrompt(PtyProgram& program, int row) {
  return program.WaitFor([&] { return std::regex_search(Row(program, row), kPromptPattern); },
                         kDefaultTimeout, "the prompt on row " + std::to_string(row));
}

std::vector<std::string> Names(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Termination, DuringACommandLeavesTheCursorBelowTheCommandsOutput) {
  const SampleBoard board;
  PtyProgram program(board.Options());
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  program.Type("b");
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForRowText(2, "NIGHTOWL BBS, node 1")) << program.Describe();
  program.Signal(SIGTERM);
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(128 + SIGTERM));
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
  // go's six lines stay, and the next output (a shell's prompt) goes below them.
  EXPECT_EQ(Row(program, 2), "NIGHTOWL BBS, node 1: waiting for a call...");
  EXPECT_EQ(Row(program, 3), "RING");
  EXPECT_NE(Row(program, 7).find(" logged off after "), std::string::npos);
  EXPECT_EQ(program.Screen().CursorPosition(), (GridPosition{8, 1})) << program.Describe();
  // No answer to the cursor query comes after the end, to be echoed there.
  program.PumpFor(300ms);
  EXPECT_EQ(Row(program, 8), "") << program.Describe();
}

// The whole screen scrolls, as a shell's screen does.
bool WholeScreenScrolls(PtyProgram& program) {
  const auto region = program.Screen().ScrollRegion();
  return !region || *region == std::make_pair(1, program.Screen().Rows());
}

void ExpectCleanEnd(PtyProgram& program) {
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

// The program on the sample board as a job of job_shell, a job-control shell
// in miniature, which writes the job's process id to a file.
struct JobUnderShell {
  explicit JobUnderShell(std::string term = "xterm-256color") : program(Options(term)) {}

  PtyOptions Options(const std::string& term) const {
    PtyOptions options = board.Options();
    options.arguments = {KELVANE_DRIVER_DIR "/job_shell", PidFile().string(), KELVANE_BINARY};
    options.environment["TERM"] = term;
    return options;
  }
  std::filesystem::path PidFile() const { return scratch.Path() / "job.pid"; }

  // Once the program's prompt is there.
  std::optional<pid_t> Started() {
    if (!WaitForPrompt(program, 1)) return std::nullopt;
    if (!program.WaitFor([&] { return std::filesystem::exists(PidFile()); })) return std::nullopt;
    std::ifstream file(PidFile());
    int pid = 0;
    if (!(file >> pid) || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
  }

  const SampleBoard board;
  const TempDirectory scratch;
  PtyProgram program;
};

TEST(JobControl, AStopFromOutsideGivesTheTerminalBackAndTheContinueTakesItAgain) {
  JobUnderShell job;
  PtyProgram& program = job.program;
  const std::optional<pid_t> kelvane = job.Started();
  ASSERT_TRUE(kelvane) << program.Describe();
  // A reply begun before the stop is still there after it.
  program.Type("q");
  ASSERT_TRUE(program.WaitFor([&] { return Row(program, 1).ends_with(">q"); }))
      << program.Describe();

  ASSERT_EQ(kill(*kelvane, SIGTSTP), 0);
  ASSERT_TRUE(program.WaitForText("[job stopped]")) << program.Describe();
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
  EXPECT_TRUE(program.Screen().CursorVisible());
  EXPECT_TRUE(WholeScreenScrolls(program));
  EXPECT_EQ(program.Screen().DecPrivateMode(7), true) << "autowrap back on";

  // The shell's "fg": what the shell wrote stays, and the reply is shown
  // again below it, with its prompt.
  program.Type("fg\r");
  ASSERT_TRUE(program.WaitFor([&] { return Row(program, 4).ends_with(">q"); }))
      << program.Describe();
  EXPECT_EQ(Row(program, 2), "[job stopped]");
  EXPECT_EQ(Row(program, 3), "fg");
  EXPECT_TRUE(Row(program, 1).ends_with(">q")) << program.Describe();
  const int afterReply = static_cast<int>(Row(program, 4).size()) + 1;
  EXPECT_EQ(program.Screen().CursorPosition(), (GridPosition{4, afterReply})) << program.Describe();
  program.Type(keys::kEnter);
  ExpectCleanEnd(program);
}

// Whether bytes tell the terminal to show its normal screen buffer, in either
// of the modes the end uses.
bool TellsTheNormalScreen(std::string_view bytes) {
  return bytes.find("\x1b[?1047l") != std::string_view::npos ||
         bytes.find("\x1b[?47l") != std::string_view::npos;
}

// Some terminals (rxvt-unicode) clear the whole screen when told to show the
// normal screen buffer, also where it is shown already, and in the colours
// then set. After a command that left the normal screen on, neither a stop
// nor the end tells the terminal to show it, and each resets the colours
// before anything else it sends. rxvt-unicode answers which screen it shows
// but reports no status strings: TERM names it.
TEST(JobControl, AStopAndTheEndLeaveTheScreenAsItIsAfterACommand) {
  JobUnderShell job("rxvt-unicode-256color");
  PtyProgram& program = job.program;
  const std::optional<pid_t> kelvane = job.Started();
  ASSERT_TRUE(kelvane) << program.Describe();
  program.Type("b\r");
  ASSERT_TRUE(WaitForPrompt(program, 9)) << program.Describe();
  ASSERT_TRUE(program.Screen().DecPrivateMode(1047).has_value())
      << "libvterm says which screen it shows";

  std::size_t from = program.Output().size();
  ASSERT_EQ(kill(*kelvane, SIGTSTP), 0);
  ASSERT_TRUE(program.WaitForText("[job stopped]")) << program.Describe();
  std::string givenBack = program.Output().substr(from);
  EXPECT_TRUE(givenBack.starts_with("\x1b[0m")) << ::testing::PrintToString(givenBack);
  EXPECT_FALSE(TellsTheNormalScreen(givenBack)) << ::testing::PrintToString(givenBack);
  EXPECT_EQ(Row(program, 2), "NIGHTOWL BBS, node 1: waiting for a call...");

  program.Type("fg\r");
  ASSERT_TRUE(WaitForPrompt(program, 12)) << program.Describe();
  from = program.Output().size();
  program.Type("q\r");
  ExpectCleanEnd(program);
  givenBack = program.Output().substr(from);
  EXPECT_FALSE(TellsTheNormalScreen(givenBack)) << ::testing::PrintToString(givenBack);
  EXPECT_EQ(Row(program, 2), "NIGHTOWL BBS, node 1: waiting for a call...");
}

TEST(JobControl, AStopDuringACommandStopsTheProgramWithItAndBothGoOn) {
  JobUnderShell job;
  PtyProgram& program = job.program;
  const std::optional<pid_t> kelvane = job.Started();
  ASSERT_TRUE(kelvane) << program.Describe();
  program.Type("b");
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForRowText(2, "NIGHTOWL BBS, node 1")) << program.Describe();
  // Ctrl-Z at the terminal the command has: the whole job stops.
  program.Type(keys::Ctrl('z'));
  ASSERT_TRUE(program.WaitForText("[job stopped]")) << program.Describe();
  program.Type("fg\r");
  // go ends, the after-BBS command runs, and the prompt comes below them.
  ASSERT_TRUE(program.WaitForText("Board session ended")) << program.Describe();
  ASSERT_TRUE(program.WaitFor([&] {
    for (int row = 4; row < 25; ++row) {
      if (std::regex_search(Row(program, row), kPromptPattern)) return true;
    }
    return false;
  })) << program.Describe();
  EXPECT_NE(program.Screen().Text().find(" logged off after "), std::string::npos);
  program.Type("q\r");
  ExpectCleanEnd(program);
}

TEST(JobControl, AStopThatNoShellWatchesLeavesTheProgramRunning) {
  // The harness starts the program as a session leader: its process group is
  // orphaned, and the system does not stop it.
  const SampleBoard board;
  PtyProgram program(board.Options());
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  program.Signal(SIGTSTP);
  program.Signal(SIGCONT);
  program.Type("q");
  program.Type(keys::kEnter);
  ExpectCleanEnd(program);
}

TEST(FileSizeLimit, ASaveBeyondItIsDiskFullAndTheOldColourFileStays) {
  const BoardFixture board;
  const BoardFiles files;
  // No regular file may grow at all: the new colour file's first write is
  // beyond the limit.
  board.WriteFile("limited", "#!/bin/sh\nulimit -f 0 || exit 99\nexec " KELVANE_BINARY "\n");
  chmod((board.Path() / "limited").c_str(), 0755);
  const std::vector<std::string> before = Names(board.Path());
  const RedirectedRun run = RunRedirected((board.Path() / "limited").string(), "c\rp\r12\rs\r",
                                          board.Path(), board.Environment());
  constexpr std::string_view kReport = "\r\nDisk full in module KELVANE  at address 0010:0008\r\n";
  EXPECT_TRUE(run.output.ends_with(kReport)) << run.output;
  EXPECT_EQ(run.exitStatus, 61) << run.errors;
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), files.colors);
  EXPECT_EQ(Names(board.Path()), before) << "the new file is removed";
}

}  // namespace
}  // namespace kelvane::testing
