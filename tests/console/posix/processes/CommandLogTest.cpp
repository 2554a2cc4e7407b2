#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <regex>
#include <string>

#include "common/Termination.h"
#include "console/posix/processes/CommandLog.h"
#include "console/posix/signals/Signals.h"
#include "support/InChildProcess.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

std::tm At(int hour, int minute, int second) {
  std::tm local{};
  // The fields are offsets: years since 1900 and months from 0, which makes this 23 December 2026.
  // tm_gmtoff is in seconds, so 3600 prints as +0100.
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 23;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_gmtoff = 3600;
  return local;
}

// Places the code where WEXITSTATUS finds it, above the low byte that is zero for a normal exit.
// The signal case passes SIGINT unshifted, which reads as killed by signal 2.
int ExitStatus(int code) { return code << 8; }

CommandToRun Ran(std::string commandLine, CommandChoice choice = {'B'}) {
  return {choice, commandLine, "/bin/sh", {"-c", commandLine}};
}

const LogConsole kConsole{"tty1", 4242};

TEST(CommandLogLine, SaysWhenWhereWhatWasChosenHowItEndedHowLongThenTheCommandOnOneLine) {
  using std::chrono::milliseconds;
  const struct {
    const char* name;
    CommandRun run;
    std::string line;
  } cases[] = {
      {"a clean exit",
       {Ran("go NIGHTOWL"), kConsole, 0, 0, ExitStatus(0), milliseconds(12345)},
       "2026-12-23 21:05:07 +0100 tty1 4242 B exit 0 after 12.345 s: go NIGHTOWL\n"},
      {"a failing exit",
       {Ran("false", {'E', 10}), kConsole, 0, 0, ExitStatus(3), milliseconds(1)},
       "2026-12-23 21:05:07 +0100 tty1 4242 E10 exit 3 after 0.001 s: false\n"},
      {"a signal",
       {Ran("edit UTILS.CNF", {'T'}), kConsole, 0, 0, SIGINT, milliseconds(502)},
       "2026-12-23 21:05:07 +0100 tty1 4242 T signal 2 (SIGINT) after 0.502 s: edit UTILS.CNF\n"},
      {"no start",
       {Ran("go NIGHTOWL"), kConsole, 0, ENOENT, 0, milliseconds(0)},
       "2026-12-23 21:05:07 +0100 tty1 4242 B not started (No such file or directory) after "
       "0.000 s: go NIGHTOWL\n"},
      {"the interactive shell: the interpreter alone",
       {{{'S'}, "", "/bin/bash", {}}, {"pts/3", 17}, 0, 0, ExitStatus(0), milliseconds(2000)},
       "2026-12-23 21:05:07 +0100 pts/3 17 S exit 0 after 2.000 s: /bin/bash\n"},
      // Line ends, tabs, backslashes and code page 437 bytes cannot cut or
      // garble a line.
      {"bytes written as codes",
       {Ran("a\tb\r\nc\\d \xDB"), kConsole, 0, 0, ExitStatus(0), milliseconds(61001)},
       "2026-12-23 21:05:07 +0100 tty1 4242 B exit 0 after 61.001 s: a\\x09b\\x0D\\x0Ac\\x5Cd "
       "\\xDB\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(CommandLogLine(test.run, At(21, 5, 7)), test.line);
  }
}

TEST(DroppedLinesLine, SaysWhenAndHowManyLinesTheLogLost) {
  EXPECT_EQ(DroppedLinesLine(1, kConsole, At(21, 9, 30)),
            "2026-12-23 21:09:30 +0100 tty1 4242 log: 1 line dropped, the log took nothing\n");
  EXPECT_EQ(DroppedLinesLine(3, kConsole, At(21, 9, 30)),
            "2026-12-23 21:09:30 +0100 tty1 4242 log: 3 lines dropped, the log took nothing\n");
}

// A log on a FIFO whose reader takes nothing: the FIFO is full before the
// first line. Each case runs in a child of its own, which must end well
// within the limit: a write that waits for the reader for good never does.
struct StalledLog {
  StalledLog() {
    const std::string path = (directory.Path() / "log").string();
    if (mkfifo(path.c_str(), 0600) != 0) return;
    // The reading end is opened first and without blocking, which succeeds with no writer present.
    // The other way round, a blocking open for writing would wait for a reader and a non-blocking
    // one would fail.
    reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int error = 0;
    log = CommandLog::Open(path, error);
    // The filler is an opening of its own, so its O_NONBLOCK does not affect the log's descriptor.
    // Its writes go on until the full FIFO refuses one; closing it then leaves the bytes in place,
    // because the reader is still open.
    const int filler = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    close(filler);
  }
  // Everything the reader finds, once it reads again.
  std::string Drain() const {
    std::string got;
    char block[4096];
    ssize_t count;
    // The log still holds the write end, so an empty FIFO is not at end of file; the non-blocking
    // read returns -1 there, and that ends the loop.
    while ((count = read(reader, block, sizeof block)) > 0)
      got.append(block, static_cast<std::size_t>(count));
    return got;
  }

  // Declared before the log, so it is destroyed after it and the directory outlives the open log.
  testing::TempDirectory directory;
  int reader = -1;
  std::unique_ptr<CommandLog> log;
};

CommandRun ARun(const char* commandLine) {
  CommandRun run;
  run.started = std::time(nullptr);
  run.command = Ran(commandLine);
  run.console = kConsole;
  return run;
}

constexpr std::chrono::seconds kWellWithin(5);

TEST(CommandLog, DropsAndCountsTheLinesThatAStalledLogDoesNotTake) {
  EXPECT_EQ(testing::ExitStatusInChild(
                [] {
                  StalledLog stalled;
                  if (!stalled.log) return 2;
                  stalled.log->Note(ARun("first"));
                  stalled.log->Note(ARun("second"));
                  // The reader takes again: the count, then the next line.
                  const std::string filled = stalled.Drain();
                  stalled.log->Note(ARun("third"));
                  const std::string got = stalled.Drain();
                  const std::regex lines(
                      "^[-0-9 :+]+ tty1 4242 log: 2 lines dropped, the log took nothing\n"
                      "[-0-9 :+]+ tty1 4242 B exit 0 after 0\\.000 s: third\n$");
                  return filled.find_first_not_of('f') == std::string::npos &&
                                 std::regex_match(got, lines)
                             ? 0
                             : 1;
                },
                kWellWithin),
            0);
}

// Only the first line a stalled log does not take is waited for; the lines
// after it are tried without waiting until it takes one, so eight utilities
// on a stuck log cost the console one wait, not eight.
TEST(CommandLog, LinesAfterOneAStalledLogDidNotTakeAreTriedWithoutWaiting) {
  EXPECT_EQ(testing::ExitStatusInChild(
                [] {
                  StalledLog stalled;
                  if (!stalled.log) return 2;
                  using Clock = std::chrono::steady_clock;
                  const Clock::time_point start = Clock::now();
                  stalled.log->Note(ARun("first"));
                  const Clock::time_point waited = Clock::now();
                  for (int line = 0; line < 7; ++line) stalled.log->Note(ARun("later"));
                  const Clock::time_point end = Clock::now();
                  const auto wait = std::chrono::milliseconds(CommandLog::kStalledLogWaitMs);
                  // The first waits its while; the seven after it together take
                  // less than one wait.
                  if (waited - start < wait * 9 / 10) return 3;
                  return end - waited < wait ? 0 : 1;
                },
                kWellWithin),
            0);
}

TEST(CommandLog, ATerminationEndsTheWaitForAStalledLogAtOnce) {
  EXPECT_EQ(testing::ExitStatusInChild(
                [] {
                  InstallSignalHandlers();
                  StalledLog stalled;
                  if (!stalled.log) return 2;
                  // The signal is handled before raise returns, so the termination is already
                  // pending when Note meets the full FIFO. Note must then leave by exception,
                  // carrying the signal's number; a normal return counts as failure.
                  raise(SIGTERM);
                  try {
                    stalled.log->Note(ARun("first"));
                  } catch (const TerminationRequested& termination) {
                    return termination.signalNumber == SIGTERM ? 0 : 1;
                  }
                  return 1;
                },
                kWellWithin),
            0);
}

}  // namespace
}  // namespace kelvane
