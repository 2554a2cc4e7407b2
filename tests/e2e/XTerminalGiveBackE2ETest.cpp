// The end on real X terminals, each on a virtual X server of its own, where
// Xvfb, xwd and the terminal are installed (elsewhere each case says that it
// did not run). rxvt-unicode clears the whole screen, in the colours then set,
// when told to show the normal screen buffer, also where that one is shown: the
// end must leave what the screen shows as it is.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "harness/XTerminal.h"
#include "support/SampleBoard.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;

// The board's background, blue, in whatever palette the terminal has.
bool IsBoardBlue(Rgb pixel) { return pixel.blue >= 120 && pixel.red < 80 && pixel.green < 80; }

bool Ended(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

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
    // The prompt's row stays, and no more of the screen turns blue than the
    // soft-key row the end blanks.
    EXPECT_GT(blueAfter, 0);
    EXPECT_LT(blueAfter, after->width * after->height / 10)
        << blueAfter << " blue pixels of " << after->width * after->height << ", " << promptPixels
        << " before the end";
  }
}

}  // namespace
}  // namespace kelvane::testing
