// The kelvane binary started with one of standard input, output and error
// closed, without a terminal: the missing one is /dev/null, not the first
// descriptor the program happens to open.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/BoardFixture.h"
#include "support/RunRedirected.h"

namespace kelvane::testing {
namespace {

// The program with descriptor fd closed, through the shell's exec.
RedirectedRun RunWithClosed(int fd, std::string_view input, const BoardFixture& board,
                            const std::vector<std::string>& extraEnvironment = {},
                            const std::vector<std::string>& arguments = {}) {
  // For fd 1 the shell runs: exec 1>&- "$0" "$@". The word after the -c string becomes $0, here
  // the binary, and exec puts it in the shell's place, so the exit status that comes back is the
  // program's own.
  std::vector<std::string> command = {
      "/bin/sh", "-c", "exec " + std::to_string(fd) + ">&- \"$0\" \"$@\"", KELVANE_BINARY};
  // Words after the binary become "$@", quoted so that a path with spaces stays one argument.
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunRedirected(command, input, board.Path(), board.Environment(extraEnvironment),
                       [](pid_t) {});
}

// The output with the prompt's time and date left out.
std::string WithoutClock(const std::string& output) {
  // Two runs may fall in different seconds: 12:34:56:01-02-2024: becomes <clock>: in both, and the
  // rest can be compared exactly.
  static const std::regex kClock("[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{2}-[0-9]{2}-[0-9]{4}:");
  return std::regex_replace(output, kClock, "<clock>:");
}

TEST(ClosedStandardInput, ReadsAsAnInputThatHasEnded) {
  const BoardFixture board;
  const RedirectedRun ended = RunRedirected(KELVANE_BINARY, "", board.Path(), board.Environment());
  // The run on empty input is the yardstick, so it has to end as expected before the closed run is
  // held against it.
  ASSERT_EQ(ended.exitStatus, 62) << ended.output;
  ASSERT_NE(ended.output.find("\r\nInput past end of file in module KELVANE  at address "),
            std::string::npos)
      << ended.output;

  const RedirectedRun closed = RunWithClosed(0, "", board);
  EXPECT_EQ(closed.exitStatus, 62) << closed.output << closed.errors;
  EXPECT_EQ(WithoutClock(closed.output), WithoutClock(ended.output));
  EXPECT_EQ(closed.errors, ended.errors);
}

TEST(ClosedStandardOutput, TheRunGoesOnAndItsOutputGoesNowhere) {
  const BoardFixture board;
  const RedirectedRun run = RunWithClosed(1, "q\r", board);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  // An open takes the lowest free descriptor, so with 1 left free a board file could receive the
  // screen output.
  EXPECT_EQ(board.ReadFile("UTILS.CNF"), BoardFiles().utils);
}

TEST(ClosedStandardOutput, TheCommandLogOpenedFirstGetsNoneOfTheOutput) {
  const BoardFixture board;
  const std::string log = (board.Path() / "commands.log").string();
  const RedirectedRun run = RunWithClosed(1, "q\r", board, {}, {"--log", log});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  // Quitting at once logs no command, so any text here would be screen output.
  EXPECT_EQ(board.ReadFile("commands.log"), "");
}

TEST(ClosedStandardError, ACommandFindsItOpenOnDevNull) {
  BoardFiles files;
  // /proc/self is readlink itself, which inherits descriptor 2; "> fd2" redirects only its
  // standard output.
  files.kelvane =
      "YES\r\nCOM1\r\n38400\r\nNIGHTOWL\r\nANSI\r\nreadlink /proc/self/fd/2 > fd2\r\nedit\r\n";
  const BoardFixture board(files);
  const RedirectedRun run = RunWithClosed(2, "b\rq\r", board, {"KELVANE_TEST_RUN_COMMANDS=1"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(board.ReadFile("fd2"), "/dev/null\n");
}

}  // namespace
}  // namespace kelvane::testing
