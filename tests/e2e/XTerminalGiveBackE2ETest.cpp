// The end on real X terminals, each on a virtual X server of its own, where
// Xvfb, xwd and the terminal are installed (elsewhere each case says that it
// did not run). rxvt-unicode clears the whole screen, in the colours then set,
// when told to show the normal screen buffer, also where that one is shown, and
// both erase in the current background: the end must leave what the screen
// shows as it is, its last row included.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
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

TEST(XTerminalEnd, LeavesTheScreenAsItIs) {
  for (const std::string terminalName : {"urxvt", "st"}) {
    SCOPED_TRACE(terminalName);
    const SampleBoard board;
    const TempDirectory scratch;
    const std::filesystem::path pidFile = scratch.Path() / "kelvane.pid";
    // The program keeps its process id (exec), and the terminal stays open
    // after it has ended.
    const std::string run = "cd '" + board.Path().string() +
                            "' && printf 'before the program\\n' && " + "sh -c 'echo $$ > " +
                            pidFile.string() + "; exec env -u COLORTERM " + KELVANE_BINARY +
                            "'; sleep 60";
    std::string whyNot;
    const auto terminal = XTerminal::Start(terminalName, {"sh", "-c", run}, whyNot);
    if (!terminal) GTEST_SKIP() << "not run on " << terminalName << ": " << whyNot;

    // The prompt, in the board's colours, and the rest of the screen as it was.
    int promptPixels = 0;
    ASSERT_TRUE(terminal->WaitFor([&](const Pixels& shown) {
      promptPixels = shown.Count(IsBoardBlue);
      return promptPixels > 0 && std::filesystem::exists(pidFile);
    })) << "the prompt never showed";
    std::this_thread::sleep_for(300ms);
    const std::optional<Pixels> before = terminal->Screen();
    ASSERT_TRUE(before);
    const std::pair<int, int> promptLines = BlueLines(*before);
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    for (int tries = 0; tries < 100 && !Ended(pid); ++tries) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(Ended(pid));
    std::this_thread::sleep_for(500ms);
    const std::optional<Pixels> after = terminal->Screen();
    ASSERT_TRUE(after);
    const int blueAfter = after->Count(IsBoardBlue);
    // The prompt's row stays, and nothing else turns blue: neither the screen
    // nor the last row, where the soft-key line is off and nothing is blanked.
    EXPECT_GT(blueAfter, 0);
    EXPECT_LT(blueAfter, after->width * after->height / 10)
        << blueAfter << " blue pixels of " << after->width * after->height << ", " << promptPixels
        << " before the end";
    const std::pair<int, int> blueLines = BlueLines(*after);
    EXPECT_GE(blueLines.first, promptLines.first) << "blue above the prompt's row";
    EXPECT_LE(blueLines.second, promptLines.second)
        << "blue below the prompt's row, down to line " << blueLines.second << " of "
        << after->height << " (the prompt's ends at " << promptLines.second << ")";
  }
}

}  // namespace
}  // namespace kelvane::testing
