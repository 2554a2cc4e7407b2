// kelvane --log FILE: a line per command run, appended, also by several
// consoles at once; a log that cannot be opened stops the start, one that
// cannot be written does not stop the console.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

RedirectedRun RunLogged(const BoardFixture& board, const std::string& log, std::string_view input) {
  return RunRedirected({KELVANE_BINARY, "--log", log}, input, board.Path(),
                       board.Environment({"KELVANE_TEST_RUN_COMMANDS=1"}), [](pid_t) {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The date, time and zone of a line, masked.
std::string Masked(const std::string& line) {
  static const std::regex when(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} )");
  static const std::regex took(R"( after \d+\.\d{3} s: )");
  return std::regex_replace(std::regex_replace(line, when, "<when> "), took, " after <took>: ");
}

TEST(CommandLog, NotesEveryCommandWithHowItEndedAfterWhatWasThere) {
  BoardFiles files;
  files.extfiles = "exit 3\r\nkill -TERM $$\r\nsleep 0.3\r\n";
  const BoardFixture board(files);
  board.WriteFile("console.log", "an earlier line\n");
  const std::string log = (board.Path() / "console.log").string();
  const RedirectedRun run = RunLogged(board, log, "e\r1\r2\r3\r0\rb\rq\r");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;

  const std::vector<std::string> lines = Lines(board.ReadFile("console.log"));
  std::vector<std::string> masked;
  for (const std::string& line : lines) masked.push_back(Masked(line));
  EXPECT_EQ(masked, (std::vector<std::string>{
                        "an earlier line",
                        "<when> exit 3 after <took>: exit 3",
                        "<when> signal 15 (SIGTERM) after <took>: kill -TERM $$",
                        "<when> exit 0 after <took>: sleep 0.3",
                        "<when> exit 127 after <took>: go NIGHTOWL",
                        "<when> exit 0 after <took>: echo after",
                        "<when> exit 127 after <took>: go kelvane",
                    }));
  // The sleep took its time.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_TRUE(std::regex_search(lines[3], std::regex(R"( after 0\.[3-9]\d\d s: sleep)")))
      << lines[3];
}

// A relative log name is where the command line was given: the log is opened
// before the program enters the board directory of -d.
TEST(CommandLog, ARelativeLogWithABoardDirectoryIsWhereTheCommandWasGiven) {
  const BoardFixture board;
  const TempDirectory start;
  const RedirectedRun run =
      RunRedirected({KELVANE_BINARY, "--log", "k.log", "-d", board.Path().string()}, "b\rq\r",
                    start.Path(), board.Environment(), [](pid_t) {});
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  EXPECT_EQ(Lines(start.ReadFile("k.log")).size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(board.Path() / "k.log"));
}

TEST(CommandLog, ConsolesSharingALogNeverCutIntoEachOthersLines) {
  BoardFiles files;
  files.extfiles = "true\r\n";
  const BoardFixture board(files);
  const std::string log = (board.Path() / "shared.log").string();
  std::string input = "e\r";
  for (int run = 0; run < 40; ++run) input += "1\r";
  input += "0\rq\r";
  std::vector<std::future<RedirectedRun>> consoles;
  for (int console = 0; console < 4; ++console) {
    consoles.push_back(
        std::async(std::launch::async, [&] { return RunLogged(board, log, input); }));
  }
  for (auto& console : consoles) EXPECT_EQ(console.get().exitStatus, 0);
  const std::vector<std::string> lines = Lines(board.ReadFile("shared.log"));
  EXPECT_EQ(lines.size(), 160u);
  for (const std::string& line : lines) {
    ASSERT_EQ(Masked(line), "<when> exit 0 after <took>: true");
  }
}

TEST(CommandLog, ALogThatCannotBeOpenedStopsTheStartOneThatFailsLaterDoesNot) {
  const BoardFixture board;
  const std::string missing = (board.Path() / "no-dir" / "console.log").string();
  const RedirectedRun refused = RunLogged(board, missing, "q\r");
  EXPECT_EQ(refused.errors,
            "kelvane: cannot open the log '" + missing + "': No such file or directory\n");
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_TRUE(board.RecordedCalls().empty());

  // A FIFO that nothing reads yet: said in the sysop's terms, not ENXIO's.
  const std::string fifo = (board.Path() / "collector").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const RedirectedRun unread = RunLogged(board, fifo, "q\r");
  EXPECT_EQ(unread.errors, "kelvane: cannot open the log '" + fifo +
                               "': it is a FIFO that nothing reads: start its reader first\n");
  EXPECT_EQ(unread.exitStatus, 2);

  // Every write to /dev/full fails for want of space.
  const RedirectedRun full = RunLogged(board, "/dev/full", "e\r1\r0\rq\r");
  EXPECT_EQ(full.exitStatus, 0) << full.output << full.errors;
  EXPECT_EQ(board.RecordedCalls().size(), 1u);
}

}  // namespace
}  // namespace kelvane::testing
