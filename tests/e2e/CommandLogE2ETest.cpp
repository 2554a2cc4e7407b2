// kelvane --log FILE: a line per command run, appended, also by several
// consoles at once; a log that cannot be opened stops the start, one that
// cannot be written does not stop the console.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "harness/WholeFile.h"
#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

namespace fs = std::filesystem;

// Each caller's input is the whole session, keystrokes and closing q included, and goes in as
// redirected standard input. The relative names in it resolve in the board's directory, while the
// log path is passed on as given.
RedirectedRun RunLogged(const BoardFixture& board, const std::string& log, std::string_view input) {
  return RunRedirected({KELVANE_BINARY, "--log", log}, input, board.Path(),
                       board.Environment({"KELVANE_TEST_RUN_COMMANDS=1"}), [](pid_t) {});
}

// A final newline adds no empty entry, and a last line without one still counts, so "a\nb\n" and
// "a\nb" both give two. An empty line in between is kept and would show up in the comparisons.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The date, time and zone of a line, and the console's process id, masked;
// a redirected run has no terminal.
std::string Masked(const std::string& line) {
  static const std::regex when(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} - \d+ )");
  static const std::regex took(R"( after \d+\.\d{3} s: )");
  return std::regex_replace(std::regex_replace(line, when, "<when> - <pid> "), took,
                            " after <took>: ");
}

// The process id that a line names.
std::string ProcessIdOf(const std::string& line) {
  std::smatch match;
  static const std::regex console(R"(^\S+ \S+ \S+ \S+ (\d+) )");
  return std::regex_search(line, match, console) ? match[1].str() : "";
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
                        "<when> - <pid> E1 exit 3 after <took>: exit 3",
                        "<when> - <pid> E2 signal 15 (SIGTERM) after <took>: kill -TERM $$",
                        "<when> - <pid> E3 exit 0 after <took>: sleep 0.3",
                        "<when> - <pid> B exit 127 after <took>: go NIGHTOWL",
                        "<when> - <pid> B exit 0 after <took>: echo after",
                        "<when> - <pid> B exit 127 after <took>: go kelvane",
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
  // Each console's lines tell it apart by its process id.
  std::map<std::string, int> linesOfEachConsole;
  for (const std::string& line : lines) {
    ASSERT_EQ(Masked(line), "<when> - <pid> E1 exit 0 after <took>: true");
    ++linesOfEachConsole[ProcessIdOf(line)];
  }
  EXPECT_EQ(linesOfEachConsole.size(), 4u);
  for (const auto& [processId, count] : linesOfEachConsole) EXPECT_EQ(count, 40) << processId;
}

// logrotate's default: the log renamed and a new one made in its place, here by
// the first utility, after which the program goes on (its own line included)
// in the new file. A log named from where the program started is still that
// one once -d has entered the board.
TEST(CommandLog, ARotatedLogTakesTheNextLineInTheNewFile) {
  BoardFiles files;
  files.extfiles =
      "mv ../start/console.log ../start/console.log.1 && : > ../start/console.log\r\n"
      "echo after the rotation\r\n";
  const BoardFixture board(files);
  const fs::path start = board.Path() / "start";
  const fs::path boardDirectory = board.Path() / "board";
  fs::create_directory(start);
  fs::create_directory(boardDirectory);
  for (const char* name : {"extfiles.cnf", "kelvane.cnf", "COLORS.CHG", "UTILS.CNF"}) {
    fs::copy_file(board.Path() / name, boardDirectory / name);
  }
  board.WriteFile("start/console.log", "before\n");
  const RedirectedRun run = RunRedirected(
      {KELVANE_BINARY, "--log", "console.log", "-d", boardDirectory.string()}, "e\r1\r2\r0\rq\r",
      start, board.Environment({"KELVANE_TEST_RUN_COMMANDS=1"}), [](pid_t) {});
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  EXPECT_EQ(board.ReadFile("start/console.log.1"), "before\n");
  std::vector<std::string> masked;
  for (const std::string& line : Lines(board.ReadFile("start/console.log"))) {
    masked.push_back(Masked(line));
  }
  EXPECT_EQ(masked, (std::vector<std::string>{
                        "<when> - <pid> E1 exit 0 after <took>: mv ../start/console.log "
                        "../start/console.log.1 && : > ../start/console.log",
                        "<when> - <pid> E2 exit 0 after <took>: echo after the rotation",
                    }));
  EXPECT_FALSE(fs::exists(boardDirectory / "console.log"));
}

// logrotate itself, with the package's rule for /var/log/kelvane/*.log put on
// a folder of the test's, run by the first utility while the program runs.
TEST(CommandLog, LogrotateByThePackagesRuleHasTheNextLineInTheNewFile) {
  constexpr const char* kLogrotate = "/usr/sbin/logrotate";
  if (access(kLogrotate, X_OK) != 0) GTEST_SKIP() << "did not run: no " << kLogrotate;
  BoardFiles files;
  files.extfiles = std::string(kLogrotate) + " -f -s state logrotate.conf\r\necho after\r\n";
  const BoardFixture board(files);
  fs::create_directory(board.Path() / "logs");
  std::string rule = ReadWholeFile(fs::path(KELVANE_SOURCE_DIR) / "dist/logrotate/kelvane");
  // The rule's pattern, at the start of its line.
  const std::string packaged = "\n/var/log/kelvane/";
  const std::size_t pattern = rule.find(packaged);
  ASSERT_NE(pattern, std::string::npos) << rule;
  rule.replace(pattern, packaged.size(), "\n" + (board.Path() / "logs").string() + "/");
  board.WriteFile("logrotate.conf", rule);
  board.WriteFile("logs/console.log", "before\n");
  const RedirectedRun run = RunLogged(board, "logs/console.log", "e\r1\r2\r0\rq\r");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  EXPECT_EQ(board.ReadFile("logs/console.log.1"), "before\n") << run.errors;
  std::vector<std::string> masked;
  for (const std::string& line : Lines(board.ReadFile("logs/console.log"))) {
    masked.push_back(Masked(line));
  }
  EXPECT_EQ(masked, (std::vector<std::string>{
                        "<when> - <pid> E1 exit 0 after <took>: " +
                            files.extfiles.substr(0, files.extfiles.find('\r')),
                        "<when> - <pid> E2 exit 0 after <took>: echo after",
                    }));
}

// The terminal on the standard input of a process, as ps names it.
std::string TerminalOf(pid_t process) {
  char path[256] = {};
  const std::string link = "/proc/" + std::to_string(process) + "/fd/0";
  if (readlink(link.c_str(), path, sizeof path - 1) < 0) return "";
  return std::string(path).substr(std::string_view("/dev/").size());
}

// On a terminal the line names it, also when the program reaches it as its
// controlling terminal because standard output goes elsewhere.
TEST(CommandLog, NamesTheConsolesTerminalAndProcessId) {
  for (const bool outputCaptured : {false, true}) {
    SCOPED_TRACE(outputCaptured ? "standard output captured" : "standard output the terminal");
    const BoardFixture board;
    PtyOptions options;
    options.arguments = {KELVANE_BINARY, "--log", (board.Path() / "console.log").string()};
    options.workingDirectory = board.Path();
    options.environment["COMSPEC"] = board.InterpreterPath().string();
    options.captureStandardOutput = outputCaptured;
    PtyProgram program(options);
    const auto prompted = [&] {
      return program.Screen().RowText(1).find("Night Owl>") != std::string::npos ||
             program.StandardOutput().find("Night Owl>") != std::string::npos;
    };
    ASSERT_TRUE(program.WaitFor(prompted, kDefaultTimeout, "the prompt")) << program.Describe();
    const std::string terminal = TerminalOf(program.Pid());
    ASSERT_TRUE(terminal.starts_with("pts/")) << terminal;
    program.Type("t");
    program.Type(keys::kEnter);
    ASSERT_TRUE(program.WaitFor([&] { return !board.ReadFile("console.log").empty(); },
                                kDefaultTimeout, "the log's line"))
        << program.Describe();
    program.Type("q");
    program.Type(keys::kEnter);
    ASSERT_TRUE(program.WaitForExit()) << program.Describe();
    const std::vector<std::string> lines = Lines(board.ReadFile("console.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_search(
        lines[0], std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} )" + terminal + " " +
                             std::to_string(program.Pid()) + " T exit 0 after ")))
        << lines[0];
  }
}

// The clock of the log holds every date the prompt shows: a count of
// nanoseconds in 64 bits ends on 2262-04-11.
TEST(CommandLog, DatesTheLinesOfAClockPast2262AsThePromptDoes) {
  const BoardFixture board;
  const RedirectedRun run = RunRedirected(
      {KELVANE_UNSANITIZED_BINARY, "--log", "console.log"}, "t\rq\r", board.Path(),
      board.Environment({"LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                         "FAKETIME=@2262-04-12 10:00:00", "FAKETIME_DONT_FAKE_MONOTONIC=1",
                         "TZ=UTC"}),
      [](pid_t) {});
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
  ASSERT_NE(run.output.find(":04-12-2262:Night Owl>t"), std::string::npos) << run.output;
  const std::vector<std::string> lines = Lines(board.ReadFile("console.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("2262-04-12 10:00:")) << lines[0];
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
  // A non-blocking open for writing fails with ENXIO while a FIFO has no reader; a blocking one
  // would wait.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const RedirectedRun unread = RunLogged(board, fifo, "q\r");
  EXPECT_EQ(unread.errors, "kelvane: cannot open the log '" + fifo +
                               "': it is a FIFO that nothing reads: start its reader first\n");
  EXPECT_EQ(unread.exitStatus, 2);

  // Every write to /dev/full fails for want of space.
  const RedirectedRun full = RunLogged(board, "/dev/full", "e\r1\r0\rq\r");
  EXPECT_EQ(full.exitStatus, 0) << full.output << full.errors;
  // The reply 1 still ran its command although its log line could not be written.
  EXPECT_EQ(board.RecordedCalls().size(), 1u);
}

}  // namespace
}  // namespace kelvane::testing
