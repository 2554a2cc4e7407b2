// The kelvane binary on a virtual console of the Linux kernel, as its systemd
// unit runs it in the getty's place: the leader of the console's session, in
// the environment the unit gives it (the UTF-8 locale it sets, TERM=linux as
// systemd sets it for a virtual console). Where the machine has no virtual
// console the test says that it did not run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "harness/LinuxConsole.h"
#include "harness/PtyProgram.h"
#include "support/BoardFixture.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kConsoleNumber = 2;
// Yellow on blue, the prompt colour and the background of the board.
constexpr std::uint8_t kYellowOnBlue = 0x1E;

std::map<std::string, std::string> UnitEnvironment() {
  std::map<std::string, std::string> environment = MinimalEnvironment();
  environment["LANG"] = "C.UTF-8";
  environment["TERM"] = "linux";
  return environment;
}

bool RowStartsWith(const ConsoleScreen& screen, int row, const std::string& text) {
  return screen.RowText(row).starts_with(text);
}

TEST(ConsoleAtBoot, TheUnitsLocaleShowsThePcGlyphsAndAHangUpEndsTheRunWith129) {
  std::string whyNot;
  const std::unique_ptr<LinuxConsole> console = LinuxConsole::Open(kConsoleNumber, whyNot);
  if (!console) GTEST_SKIP() << "not run on the Linux console: " << whyNot;
  BoardFiles files;
  files.extfiles = ": > started; exec sleep 30\r\n";
  const BoardFixture board(files);
  console->Start({KELVANE_BINARY}, board.Path(), UnitEnvironment());
  ASSERT_TRUE(console->WaitFor([](const ConsoleScreen& screen) {
    return screen.RowText(1).find("Night Owl>") != std::string::npos;
  })) << console->Describe();

  // The colour editor's swatches are the full block of code page 437, shown
  // as that glyph in the prompt colour, not as an ASCII stand-in.
  console->Type("c\r");
  ASSERT_TRUE(console->WaitFor([](const ConsoleScreen& screen) {
    return RowStartsWith(screen, 13, "Enter letter to change:");
  })) << console->Describe();
  const ConsoleScreen editor = console->Read();
  const int swatch = static_cast<int>(std::string_view("Prompt Color:").size()) + 1;
  for (int column = swatch; column < swatch + 8; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(editor.At(1, column).character, U'\u2588');
    EXPECT_EQ(editor.At(1, column).attribute, kYellowOnBlue);
  }

  // A hang-up of the console while a utility runs, as a service manager
  // makes one: the utility is hung up with the program, which then ends.
  console->Type("q\r");
  console->Type("e\r");
  ASSERT_TRUE(console->WaitFor([](const ConsoleScreen& screen) {
    for (int row = 1; row <= screen.rows; ++row) {
      if (RowStartsWith(screen, row, "Enter external utility : ")) return true;
    }
    return false;
  })) << console->Describe();
  console->Type("1\r");
  const auto started = Clock::now() + 10s;
  while (!std::filesystem::exists(board.Path() / "started") && Clock::now() < started) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(std::filesystem::exists(board.Path() / "started")) << console->Describe();

  const int terminal =
      open(("/dev/tty" + std::to_string(kConsoleNumber)).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  const auto hungUp = Clock::now();
  ASSERT_EQ(ioctl(terminal, TIOCVHANGUP, 0), 0);
  close(terminal);
  const std::optional<int> status = console->WaitForExit(20s);
  ASSERT_TRUE(status) << console->Describe();
  EXPECT_EQ(*status, 128 + SIGHUP);
  EXPECT_LT(Clock::now() - hungUp, 5s) << "it waited for the utility to end on its own";
}

}  // namespace
}  // namespace kelvane::testing
