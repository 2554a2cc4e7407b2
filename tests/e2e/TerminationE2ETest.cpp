// Ends from outside, end to end, with the kelvane binary on a board in a
// pseudo-terminal shown by libvterm: a termination at a wait that would never
// end on its own, every signal whose default ends a process, and a terminal
// that stops reading. Each must end the run at once, with 128 + the signal,
// and the terminal given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "harness/KittyTerminal.h"
#include "harness/PtyProgram.h"
#include "support/BoardFixture.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;

// Far more than a termination needs; a run that has not ended by then hangs.
constexpr Milliseconds kPromptly = 1000ms;

const std::regex kPromptPattern(
    R"(^[0-9]{2}:[0-5][0-9]:[0-5][0-9]:[01][0-9]-[0-3][0-9]-[0-9]{4}:)");

PtyOptions OnBoard(const BoardFixture& board) {
  PtyOptions options;
  options.arguments = {KELVANE_BINARY};
  options.workingDirectory = board.Path();
  options.environment["COMSPEC"] = board.InterpreterPath().string();
  return options;
}

bool AtThePrompt(PtyProgram& program) {
  return program.WaitFor(
      [&] { return std::regex_search(program.Screen().RowText(1), kPromptPattern); },
      kDefaultTimeout, "the prompt on row 1");
}

// The system call a process sleeps in, from /proc/PID/syscall; nullopt while
// it runs or when the system does not show it.
std::optional<long> SleepingIn(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = 0;
  if (!(file >> number)) return std::nullopt;
  return number;
}

bool SystemCallsVisible() { return std::filesystem::exists("/proc/self/syscall"); }

// Until the program has slept in one system call for two looks a while apart:
// it waits there for good.
bool WaitUntilStuckIn(PtyProgram& program, long call) {
  return program.WaitFor(
      [&] {
        if (SleepingIn(program.Pid()) != call) return false;
        program.PumpFor(100ms);
        return SleepingIn(program.Pid()) == call;
      },
      kDefaultTimeout, "the program to sleep in system call " + std::to_string(call));
}

// Until the program holds a descriptor open on target.
bool WaitUntilHolding(PtyProgram& program, const std::filesystem::path& target) {
  const std::filesystem::path descriptors = "/proc/" + std::to_string(program.Pid()) + "/fd";
  return program.WaitFor(
      [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
          if (std::filesystem::read_symlink(entry.path(), error) == target) return true;
        }
        return false;
      },
      kDefaultTimeout, "the program to hold " + target.string() + " open");
}

// Ends at once with 128 + the signal and gives the terminal back: its own
// settings, the whole screen scrolling, autowrap on, the cursor shown.
void ExpectEndedPromptlyBy(PtyProgram& program, int signalNumber) {
  const auto status = program.WaitForExit(kPromptly);
  ASSERT_TRUE(status) << "still running " << kPromptly.count() << " ms after the signal\n"
                      << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(128 + signalNumber)) << program.Describe();
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
  const auto region = program.Screen().ScrollRegion();
  EXPECT_TRUE(!region || *region == std::make_pair(1, program.Screen().Rows()))
      << program.Describe();
  EXPECT_EQ(program.Screen().DecPrivateMode(7), true) << "autowrap back on";
  EXPECT_TRUE(program.Screen().CursorVisible()) << program.Describe();
}

// A board file that never ends: a FIFO whose writer sends nothing (the read
// waits), or /dev/zero (the field reader reads NUL bytes, which a field drops,
// for ever). A FIFO that nobody writes never holds a run up: the open does not
// wait for a writer (FileChannelsTest), and the file reads as empty.
enum class Endless { kFifoThatSendsNothing, kZeroDevice };

struct EndlessFile {
  const char* name;
  Endless kind;
};

std::ostream& operator<<(std::ostream& out, const EndlessFile& file) {
  constexpr const char* kKinds[] = {"a FIFO that sends nothing", "a link to /dev/zero"};
  return out << file.name << " as " << kKinds[static_cast<int>(file.kind)];
}

class EndlessBoardFile : public ::testing::TestWithParam<EndlessFile> {};

TEST_P(EndlessBoardFile, ATerminationEndsTheWaitAtOnce) {
  if (!SystemCallsVisible()) GTEST_SKIP() << "did not run: /proc/PID/syscall is not available";
  const EndlessFile& file = GetParam();
  const BoardFixture board;
  const std::filesystem::path path = board.Path() / file.name;
  board.RemoveFile(file.name);
  if (file.kind == Endless::kZeroDevice) {
    std::filesystem::create_symlink("/dev/zero", path);
  } else {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  }
  PtyProgram program(OnBoard(board));

  int writer = -1;
  switch (file.kind) {
    case Endless::kFifoThatSendsNothing:
      // Open for reading and writing, this end never waits, and it is a writer.
      writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      ASSERT_TRUE(WaitUntilHolding(program, path)) << program.Describe();
      ASSERT_TRUE(WaitUntilStuckIn(program, SYS_read)) << program.Describe();
      break;
    case Endless::kZeroDevice:
      ASSERT_TRUE(WaitUntilHolding(program, "/dev/zero")) << program.Describe();
      program.PumpFor(200ms);
      break;
  }
  program.Signal(SIGTERM);
  ExpectEndedPromptlyBy(program, SIGTERM);
  if (writer >= 0) close(writer);
}

std::vector<EndlessFile> EveryBoardFileEndless() {
  std::vector<EndlessFile> files;
  for (const char* name : {"extfiles.cnf", "kelvane.cnf", "COLORS.CHG", "UTILS.CNF"}) {
    for (const Endless kind : {Endless::kFifoThatSendsNothing, Endless::kZeroDevice}) {
      files.push_back({name, kind});
    }
  }
  return files;
}

INSTANTIATE_TEST_SUITE_P(EveryFileAndKind, EndlessBoardFile,
                         ::testing::ValuesIn(EveryBoardFileEndless()));

TEST(EndlessBoardFileAndTheTerminalClosed, TheHangUpEndsTheWaitAtOnce) {
  if (!SystemCallsVisible()) GTEST_SKIP() << "did not run: /proc/PID/syscall is not available";
  const BoardFixture board;
  board.RemoveFile("UTILS.CNF");
  const std::filesystem::path fifo = board.Path() / "UTILS.CNF";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Open for reading and writing, this end never waits, and it is a writer
  // that sends nothing.
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  PtyProgram program(OnBoard(board));
  ASSERT_TRUE(WaitUntilStuckIn(program, SYS_read)) << program.Describe();
  program.CloseTerminal();
  const auto status = program.WaitForExit(kPromptly);
  ASSERT_TRUE(status) << "still running " << kPromptly.count() << " ms after the hang-up";
  EXPECT_EQ(*status, ExitStatus::Code(128 + SIGHUP));
  close(writer);
}

struct EndingSignal {
  int number;
};

std::ostream& operator<<(std::ostream& out, const EndingSignal& signal) {
  return out << "signal " << signal.number << " (" << strsignal(signal.number) << ")";
}

class SignalThatEndsAProcess : public ::testing::TestWithParam<EndingSignal> {};

// On a terminal with the kitty keyboard protocol, so that its flags are
// pushed while the program runs and must be popped at the end.
TEST_P(SignalThatEndsAProcess, GivesTheTerminalBackAndEndsWith128PlusItsNumber) {
  const int signalNumber = GetParam().number;
  const BoardFixture board;
  PtyOptions options = OnBoard(board);
  options.answerQueries = false;
  PtyProgram program(options);
  ASSERT_TRUE(kitty::AnswerFirstQuery(program)) << program.Describe();
  ASSERT_TRUE(AtThePrompt(program)) << program.Describe();
  ASSERT_EQ(kitty::PushesAndPops(program.Output()), "+");

  program.Signal(signalNumber);
  ExpectEndedPromptlyBy(program, signalNumber);
  EXPECT_EQ(kitty::PushesAndPops(program.Output()), "+-");
}

std::vector<EndingSignal> EverySignalThatEndsAProcess() {
  std::vector<EndingSignal> signals;
  for (const int number : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
                           SIGPROF, SIGSYS, SIGTRAP}) {
    signals.push_back({number});
  }
#ifdef SIGPWR
  signals.push_back({SIGPWR});
#endif
#ifdef SIGSTKFLT
  signals.push_back({SIGSTKFLT});
#endif
  signals.push_back({SIGRTMIN});
  signals.push_back({SIGRTMAX});
  return signals;
}

INSTANTIATE_TEST_SUITE_P(EveryOne, SignalThatEndsAProcess,
                         ::testing::ValuesIn(EverySignalThatEndsAProcess()));

// The program on a board whose title is long enough that every prompt writes
// more than a pty holds, with empty replies from a pipe (a prompt after each),
// on a terminal that stops reading once the banner is shown.
struct StalledTerminal {
  static BoardFiles WithLongTitle() {
    BoardFiles files;
    files.utils = std::string(30000, 'T') + "\r\n";
    return files;
  }
  PtyOptions Options() const {
    PtyOptions options = OnBoard(board);
    options.standardInput = StandardInput::kBytes;
    options.standardInputBytes = std::string(8, '\r');
    return options;
  }
  // Once the program's write waits for the terminal.
  bool Stalled() {
    if (!program.WaitForText("Make sure you run the config program first!")) return false;
    program.SetReading(false);
    return WaitUntilStuckIn(program, SYS_write);
  }

  const BoardFixture board{WithLongTitle()};
  PtyProgram program{Options()};
};

TEST(TerminalThatStopsReading, ATerminationEndsTheBlockedWriteAtOnceAndTheTerminalIsGivenBack) {
  if (!SystemCallsVisible()) GTEST_SKIP() << "did not run: /proc/PID/syscall is not available";
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    StalledTerminal run;
    PtyProgram& program = run.program;
    ASSERT_TRUE(run.Stalled()) << program.Describe();

    program.Signal(signalNumber);
    const auto status = program.WaitForExit(kPromptly);
    ASSERT_TRUE(status) << "still writing " << kPromptly.count() << " ms after the signal";
    EXPECT_EQ(*status, ExitStatus::Code(128 + signalNumber));
    EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
    // Once the terminal reads again, the restore follows what it had already
    // been sent; the rest of the output is given up.
    program.SetReading(true);
    program.WaitForExit();
    const auto region = program.Screen().ScrollRegion();
    EXPECT_TRUE(!region || *region == std::make_pair(1, program.Screen().Rows()))
        << program.Describe();
    EXPECT_EQ(program.Screen().DecPrivateMode(7), true) << "autowrap back on";
    EXPECT_TRUE(program.Screen().CursorVisible()) << program.Describe();
  }
}

// The log (--log) on a FIFO whose reader has stopped reading, full before the
// first command: the command's line is given up and the console goes on, and a
// termination ends the program at once. A write that waited for the reader
// held the console for good, and no termination ended it.
struct StalledLog {
  StalledLog() {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int filler = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    close(filler);
  }
  ~StalledLog() { close(reader); }
  PtyOptions Options() const {
    PtyOptions options = OnBoard(board);
    options.arguments.insert(options.arguments.end(), {"--log", path.string()});
    return options;
  }

  const BoardFixture board;
  const std::filesystem::path path = board.Path() / "k.log";
  int reader = -1;
};

TEST(LogThatStopsReading, TheConsoleGoesOnAndATerminationEndsItAtOnce) {
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    StalledLog log;
    ASSERT_GE(log.reader, 0);
    PtyProgram program(log.Options());
    ASSERT_TRUE(AtThePrompt(program)) << program.Describe();
    program.Type("b\r");
    ASSERT_TRUE(program.WaitFor([&] {
      return std::regex_search(program.Screen().RowText(2), kPromptPattern);
    })) << "no prompt after a command whose log line was not taken\n"
        << program.Describe();
    program.Type("b\r");
    program.PumpFor(100ms);
    program.Signal(signalNumber);
    ExpectEndedPromptlyBy(program, signalNumber);
  }
}

TEST(TerminalThatStopsReading, ACrashEndsTheBlockedWriteAtOnceWithTheFaultStatus) {
  if (!SystemCallsVisible()) GTEST_SKIP() << "did not run: /proc/PID/syscall is not available";
  StalledTerminal run;
  PtyProgram& program = run.program;
  ASSERT_TRUE(run.Stalled()) << program.Describe();
  program.Signal(SIGSEGV);
  const auto status = program.WaitForExit(kPromptly);
  ASSERT_TRUE(status) << "still writing " << kPromptly.count() << " ms after the fault";
  EXPECT_EQ(*status, ExitStatus::Code(255));
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

}  // namespace
}  // namespace kelvane::testing
