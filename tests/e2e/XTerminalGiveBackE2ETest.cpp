// The end on real X terminals, each on a virtual X server of its own, where
// Xvfb, xwd and the terminal are installed (elsewhere each case says that it
// did not run). rxvt-unicode and Eterm clear the whole screen, in the colours
// then set, when told with mode 1047 to show the normal screen buffer, also
// where that one is shown, and all of them erase in the current background:
// the end must leave what the screen shows as it is, its last row included,
// also after a command, when the end tells the terminal to leave an alternate
// screen the command may have left on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "harness/XTerminal.h"
#include "support/SampleBoard.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;

// The board's background, blue, in whatever palette the terminal has.
bool IsBoardBlue(Rgb pixel) { return pixel.blue >= 120 && pixel.red < 80 && pixel.green < 80; }

bool Ended(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// The first and last line of pixels that hold the board's blue; {-1, -1}
// where none does.
std::pair<int, int> BlueLines(const Pixels& shown) {
  std::pair<int, int> lines{-1, -1};
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (!IsBoardBlue(shown.pixels[static_cast<std::size_t>(y * shown.width + x)])) continue;
      if (lines.first < 0) lines.first = y;
      lines.second = y;
      break;
    }
  }
  return lines;
}

// The sample board in a terminal that stays open once the program has ended.
// With `keysFromPipe` the program reads its keys from a named pipe the test
// writes to, and draws on the terminal as ever.
struct BoardInTerminal {
  SampleBoard board;
  TempDirectory scratch;
  std::filesystem::path pidFile = scratch.Path() / "kelvane.pid";
  std::filesystem::path keysPipe = scratch.Path() / "keys";
  std::unique_ptr<XTerminal> terminal;
  int keys = -1;

  BoardInTerminal(const std::string& terminalName, bool keysFromPipe, std::string& whyNot) {
    std::string input;
    if (keysFromPipe) {
      if (mkfifo(keysPipe.c_str(), 0600) != 0) {
        whyNot = "mkfifo failed";
        return;
      }
      // Open for reading too, so that neither side waits for the other.
      keys = open(keysPipe.c_str(), O_RDWR | O_CLOEXEC);
      input = " < '" + keysPipe.string() + "'";
    }
    // The program keeps its process id (exec); the board's folder is on PATH
    // for its BBS command.
    const std::string run = "cd '" + board.Path().string() +
                            "' && printf 'before the program\\n' && " + "PATH=\"$PWD:$PATH\" " +
                            "sh -c 'echo $$ > " + pidFile.string() + "; exec env -u COLORTERM " +
                            KELVANE_BINARY + input + "'; sleep 60";
    terminal = XTerminal::Start(terminalName, {"sh", "-c", run}, whyNot);
  }
  ~BoardInTerminal() {
    if (keys >= 0) close(keys);
  }

  void Type(std::string_view text) const {
    ASSERT_EQ(write(keys, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  pid_t Program() const {
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    return pid;
  }

  // The screen once the program has ended and the terminal has drawn: as
  // soon as it shows at least half the board's blue of `before` (a terminal
  // busy drawing may be caught halfway), else as it is after a few seconds.
  std::optional<Pixels> AfterTheEnd(pid_t pid, const Pixels& before) const {
    for (int tries = 0; tries < 100 && !Ended(pid); ++tries) std::this_thread::sleep_for(50ms);
    if (!Ended(pid)) return std::nullopt;
    std::this_thread::sleep_for(500ms);
    const int blueBefore = before.Count(IsBoardBlue);
    terminal->WaitFor(
        [&](const Pixels& shown) { return shown.Count(IsBoardBlue) > blueBefore / 2; }, 3s);
    return terminal->Screen();
  }
};

// The prompt's rows stay, and nothing else turns blue: neither the screen nor
// the last row, where the soft-key line is off and nothing is blanked.
void ExpectTheBoardLeftAsItWas(const Pixels& before, const Pixels& after) {
  const int blueBefore = before.Count(IsBoardBlue);
  const int blueAfter = after.Count(IsBoardBlue);
  EXPECT_GT(blueAfter, blueBefore / 2)
      << "the board's blue is gone: " << blueAfter << " of " << blueBefore << " blue pixels left";
  EXPECT_LT(blueAfter, after.width * after.height / 10)
      << blueAfter << " blue pixels of " << after.width * after.height << ", " << blueBefore
      << " before the end";
  const std::pair<int, int> promptLines = BlueLines(before);
  const std::pair<int, int> blueLines = BlueLines(after);
  EXPECT_GE(blueLines.first, promptLines.first) << "blue above the prompt's row";
  EXPECT_LE(blueLines.second, promptLines.second)
      << "blue below the prompt's row, down to line " << blueLines.second << " of " << after.height
      << " (the prompt's ends at " << promptLines.second << ")";
}

TEST(XTerminalEnd, LeavesTheScreenAsItIs) {
  for (const std::string terminalName : {"urxvt", "st", "Eterm", "zutty"}) {
    SCOPED_TRACE(terminalName);
    std::string whyNot;
    const BoardInTerminal run(terminalName, false, whyNot);
    if (!run.terminal) GTEST_SKIP() << "not run on " << terminalName << ": " << whyNot;

    ASSERT_TRUE(run.terminal->WaitFor(
        [&](const Pixels& shown) { return shown.Count(IsBoardBlue) > 0 && run.Program() > 0; },
        60s))
        << "the prompt never showed";
    std::this_thread::sleep_for(300ms);
    const std::optional<Pixels> before = run.terminal->Screen();
    ASSERT_TRUE(before);
    const pid_t pid = run.Program();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<Pixels> after = run.AfterTheEnd(pid, *before);
    ASSERT_TRUE(after) << "the program did not end";
    ExpectTheBoardLeftAsItWas(*before, *after);
  }
}

// After a command the terminal is asked which screen it shows; one that does
// not say (Eterm) may show the alternate screen a full-screen command left on,
// so the end tells it to show the normal one.
TEST(XTerminalEnd, LeavesTheScreenAsItIsAfterACommand) {
  for (const std::string terminalName : {"urxvt", "st", "Eterm"}) {
    SCOPED_TRACE(terminalName);
    std::string whyNot;
    const BoardInTerminal run(terminalName, true, whyNot);
    if (!run.terminal) GTEST_SKIP() << "not run on " << terminalName << ": " << whyNot;
    ASSERT_GE(run.keys, 0);

    ASSERT_TRUE(run.terminal->WaitFor(
        [&](const Pixels& shown) { return shown.Count(IsBoardBlue) > 0 && run.Program() > 0; },
        60s))
        << "the prompt never showed";
    // The sample BBS logs the call as it ends; the next prompt follows.
    run.Type("B\r");
    const std::filesystem::path callers = run.board.Path() / "callers.log";
    for (int tries = 0; tries < 600 && !std::filesystem::exists(callers); ++tries) {
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(std::filesystem::exists(callers)) << "the BBS command did not run";
    std::this_thread::sleep_for(700ms);
    const std::optional<Pixels> before = run.terminal->Screen();
    ASSERT_TRUE(before);
    run.Type("Q\r");
    const std::optional<Pixels> after = run.AfterTheEnd(run.Program(), *before);
    ASSERT_TRUE(after) << "the program did not end";
    ExpectTheBoardLeftAsItWas(*before, *after);
  }
}

}  // namespace
}  // namespace kelvane::testing
