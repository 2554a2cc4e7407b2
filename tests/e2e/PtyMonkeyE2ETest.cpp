// A seeded monkey at the console: kelvane (under the sanitizers) in a
// pseudo-terminal shown by libvterm, driven by random keys, broken escape
// sequences, typed terminal answers, resizes, stops and continues, colour
// edits and saves and utilities that leave the terminal in odd modes, run
// after run until the time is up. After every run:
// - it ended with a status its end allows (0 after Q or a break, 143 after
//   SIGTERM, 5 after a save of colours the main screen would refuse, with its
//   line on standard error), with no other line of its own and no sanitizer's
//   report on standard error;
// - the terminal has its settings back, and every mode the program or a
//   command set: the normal screen, cursor visible, autowrap on, the whole
//   screen as the scrolling region, origin mode, the cursor keys and mouse
//   reports off;
// - the colour file reads back through the file layer as five colours the
//   main screen takes, and nothing of a save is left in the board.
//
// KELVANE_MONKEY_SECONDS (default 4) and KELVANE_MONKEY_SEED (default 1) run it
// longer, or on other runs, by hand; a failure names the seed and run to
// repeat it with KELVANE_MONKEY_SEED and KELVANE_MONKEY_FIRST_RUN. Where
// KELVANE_MONKEY_OUTPUT names a directory, a run that fails leaves there all
// the program wrote to its terminal, in monkey-SEED-RUN.out.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "datafiles/FileChannels.h"
#include "harness/PtyProgram.h"
#include "support/BoardFixture.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long FromEnvironment(const char* name, long otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atol(value) : otherwise;
}

// Utilities that leave the terminal as a careless program would.
BoardFiles MonkeyBoard() {
  BoardFiles files;
  files.extfiles =
      "echo one\r\n"
      // The alternate screen, left on.
      "printf '\\033[?1049h\\033[2Jon the alternate screen'\r\n"
      // Cursor keys, keypad, autowrap off, insert and origin mode, a region.
      "printf '\\033[?1h\\033=\\033[?7l\\033[4h\\033[?6h\\033[5;10r'\r\n"
      "stty -echo -icanon\r\n"
      "sleep 0.3\r\n"
      "printf '\\033[?25l\\033[2 q\\033[?1000h'\r\n"
      "exit 3\r\n"
      "printf '\\033[6n'; sleep 0.1\r\n"
      "printf '\\033[?1047h'\r\n"
      "cat /dev/null\r\n";
  return files;
}

// The program on a monkey board, its commands run.
PtyOptions MonkeyOptions(const BoardFixture& board) {
  PtyOptions options;
  options.arguments = {KELVANE_BINARY};
  options.workingDirectory = board.Path();
  options.environment["COMSPEC"] = board.InterpreterPath().string();
  options.environment["KELVANE_TEST_RUN_COMMANDS"] = "1";
  return options;
}

// What the monkey types, by kind.
const std::vector<std::string> kBrokenSequences = {
    "\x1b",      "\x1b[",    "\x1b[1;",  "\x1bO",    "\x1b[[",     "\x1b[200~",
    "\x1b[201~", "\xc3",     "\xe2\x94", "\xff",     "\x9b",       "\x1b[99999999999~",
    "\x1bP",     "\x1b]0;x", "\x1b[?",   "\x1b[1;5", "\x1b\x1b[A", "\x1b[<0;1;1M",
};
const std::vector<std::string> kFakeAnswers = {
    "\x1b[?1;2c",          "\x1b[?62;22c",        "\x1b[12;40R",
    "\x1b[1;1R",           "\x1b[?1047;1$y",      "\x1b[?1047;2$y",
    "\x1bP1$r2 q\x1b\\",   "\x1bP0$r\x1b\\",      "\x1b[?0u",
    "\x1b[?1;2c\x1b[5;5R", "\x1b[5;5R\x1b[?1;2c", "\x1b[?1047;1$y\x1b[3;3R\x1b[?1;2c",
};
const std::vector<std::string> kKeys = {
    "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[H",    "\x1b[F", "\x1b[2~", "\x1b[3~",
    "\x7f",   "\b",     "\t",     "\x1bOP", "\x1b[1;5C", "\x05",   "\x15",    "\x0b",
};
const std::vector<std::string> kCommands = {"c", "e", "?", "b", "t", "x", "", "C", "E"};

// The run's board and what the program did on it.
class MonkeyRun {
 public:
  MonkeyRun(std::uint64_t seed, long run)
      : random(seed * 1000003u + static_cast<std::uint64_t>(run)) {
    PtyOptions options = MonkeyOptions(board);
    options.size = {Between(20, 200), Between(5, 60)};
    options.answerStatusStrings = Chance(50);
    options.captureStandardError = true;
    for (const auto& entry : std::filesystem::directory_iterator(board.Path())) {
      entriesBefore.insert(entry.path().filename().string());
    }
    program = std::make_unique<PtyProgram>(options);
  }

  // Acts at random for a while, then ends the program one way or another.
  void Drive() {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(Between(200, 2500));
    try {
      while (Clock::now() < end && program->Running()) Act();
      EndIt();
    } catch (const std::exception& gone) {
      // The terminal went away under a Type: the program has ended.
      notes += std::string("typing stopped: ") + gone.what() + "\n";
    }
  }

  void Check(std::uint64_t seed, long run) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run));
    const auto status = program->WaitForExit();
    ASSERT_TRUE(status) << notes << program->Describe();
    // Standard error holds what the commands wrote there too: of the
    // program's own, only the line of a refused save.
    const std::string& errors = program->StandardError();
    std::string ownLines;
    static const std::regex kOwnLine("(^|\n)(kelvane: [^\n]*\n)");
    for (auto line = std::sregex_iterator(errors.begin(), errors.end(), kOwnLine);
         line != std::sregex_iterator(); ++line) {
      ownLines += (*line)[2].str();
    }
    for (const char* report : {"Sanitizer", "runtime error"}) {
      EXPECT_EQ(errors.find(report), std::string::npos) << errors;
    }
    static const std::regex kRefusedSave(
        "kelvane: error 5 \\(Illegal function call\\) at [0-9A-F]{4}:[0-9A-F]{4}\n");
    // A save refused, and the error stop's line; a termination may come
    // during its hit-any-key prompt.
    if (*status == ExitStatus::Code(5) || !ownLines.empty()) {
      EXPECT_TRUE(std::regex_match(ownLines, kRefusedSave)) << errors;
      EXPECT_TRUE(*status == ExitStatus::Code(5) || *status == ExitStatus::Code(128 + SIGTERM))
          << *status;
    } else {
      EXPECT_TRUE(*status == ExitStatus::Code(0) || *status == ExitStatus::Code(128 + SIGTERM))
          << *status << "\n"
          << notes << program->Describe();
    }
    EXPECT_EQ(program->TerminalSettings(), program->InitialTerminalSettings()) << notes;
    VirtualScreen& screen = program->Screen();
    EXPECT_FALSE(screen.AlternateScreen()) << notes << program->Describe();
    EXPECT_TRUE(screen.CursorVisible()) << notes;
    EXPECT_EQ(screen.DecPrivateMode(7), true) << "autowrap\n" << notes;
    EXPECT_EQ(screen.DecPrivateMode(6), false) << "origin mode\n" << notes;
    EXPECT_EQ(screen.DecPrivateMode(1), false) << "cursor keys\n" << notes;
    EXPECT_EQ(screen.DecPrivateMode(1000), false) << "mouse reports\n" << notes;
    EXPECT_EQ(screen.ScrollRegion(), (std::pair{1, screen.Rows()})) << notes;
    ExpectColorsReadBack();
    for (const auto& entry : std::filesystem::directory_iterator(board.Path())) {
      const std::string name = entry.path().filename().string();
      // A save writes colors.chg where COLORS.CHG is, under the old name.
      if (!entriesBefore.contains(name) && name != "interpreter-calls.log") {
        ADD_FAILURE() << "left in the board: " << name;
      }
    }
    if (::testing::Test::HasFailure()) KeepOutput(seed, run);
  }

 private:
  void KeepOutput(std::uint64_t seed, long run) const {
    const char* directory = std::getenv("KELVANE_MONKEY_OUTPUT");
    if (directory == nullptr) return;
    const std::filesystem::path path =
        std::filesystem::path(directory) /
        ("monkey-" + std::to_string(seed) + "-" + std::to_string(run) + ".out");
    std::ofstream(path, std::ios::binary) << program->Output();
  }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <typename Item>
  const Item& OneOf(const std::vector<Item>& items) {
    return items[static_cast<std::size_t>(Between(0, static_cast<int>(items.size()) - 1))];
  }

  void Type(const std::string& bytes) {
    notes += "type " + Visible(bytes) + "\n";
    program->Type(bytes);
  }

  static std::string Visible(const std::string& bytes) {
    std::string shown;
    for (const char byte : bytes) {
      const auto value = static_cast<unsigned char>(byte);
      if (value >= 0x20 && value < 0x7F) {
        shown += byte;
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
        shown += escaped;
      }
    }
    return shown;
  }

  // A colour the main screen takes, or now and then one it refuses.
  std::string ColorNumber() {
    if (Chance(5)) return std::to_string(Between(16, 99));
    return std::to_string(Between(0, 15));
  }

  void Act() {
    const int roll = Between(1, 100);
    if (roll <= 25) {
      Type(std::string(1, static_cast<char>(Between(0x20, 0x7E))));
    } else if (roll <= 35) {
      Type("\r");
    } else if (roll <= 45) {
      Type(OneOf(kCommands) + "\r");
    } else if (roll <= 52) {
      // A colour edit and a save, or a quit without saving.
      Type("c\r");
      for (int edits = Between(0, 3); edits > 0; --edits) {
        Type(std::string(1, "pitba"[Between(0, 4)]) + "\r" + ColorNumber() + "\r");
      }
      Type(Chance(70) ? "s\r" : "q\r");
    } else if (roll <= 58) {
      Type("e\r" + std::to_string(Between(0, 10)) + "\r");
    } else if (roll <= 66) {
      Type(OneOf(kBrokenSequences));
    } else if (roll <= 74) {
      Type(OneOf(kFakeAnswers));
    } else if (roll <= 80) {
      Type(OneOf(kKeys));
    } else if (roll <= 85) {
      const int columns = Chance(10) ? Between(1, 4) : Between(10, 250);
      const int rows = Chance(10) ? Between(1, 3) : Between(3, 100);
      notes += "resize " + std::to_string(columns) + "x" + std::to_string(rows) + "\n";
      program->Resize(columns, rows);
    } else if (roll <= 89) {
      notes += "stop and continue\n";
      program->Signal(SIGSTOP);
      program->PumpFor(std::chrono::milliseconds(Between(0, 50)));
      program->Signal(SIGCONT);
    } else if (roll <= 90) {
      notes += "SIGTSTP\n";
      program->Signal(SIGTSTP);
    } else if (roll <= 91) {
      // A paste: many keys in one go.
      std::string paste;
      for (int count = Between(10, 200); count > 0; --count) {
        paste += static_cast<char>(Between(0x20, 0x7E));
      }
      Type(paste + "\r");
    }
    program->PumpFor(std::chrono::milliseconds(Between(0, 40)));
  }

  // Q at the prompt, the break key, or a termination from outside; a command
  // still running ends first.
  void EndIt() {
    const int way = Between(1, 10);
    const Clock::time_point giveUp = Clock::now() + 10s;
    if (way <= 2) {
      notes += "SIGTERM\n";
      program->Signal(SIGTERM);
      return;
    }
    // Out of a number reply and the menus, then Q at the prompt.
    const char* const toTheEnd[] = {"0\r", "q\r", "q\r"};
    for (int step = 0; program->Running() && Clock::now() < giveUp; ++step) {
      Type(way <= 6 ? "\x03" : toTheEnd[step % 3]);
      program->PumpFor(100ms);
      // The hit-any-key prompt after a break or an error.
      if (program->Running() && program->Output().ends_with("Hit any key to return to system")) {
        Type("k");
      }
      if (program->Running() && Chance(20)) Type("k");
    }
  }

  void ExpectColorsReadBack() {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(board.Path());
    try {
      FileChannels files;
      files.OpenFile("I", 1, "COLORS.CHG");
      float colors[5] = {};
      for (float& color : colors) {
        files.SelectInput(1);
        files.ReadNumberField(color);
        files.EndInput();
      }
      files.CloseChannels();
      for (int index = 0; index < 5; ++index) {
        const float highest = index < 3 ? 31 : 15;
        EXPECT_TRUE(colors[index] >= 0 && colors[index] <= highest)
            << "colour " << index + 1 << " reads back as " << colors[index] << "\n"
            << notes;
      }
    } catch (const KelvaneError& error) {
      ADD_FAILURE() << "the colour file does not read back: error " << error.Key() << "\n"
                    << board.ReadFile("COLORS.CHG");
    }
    std::filesystem::current_path(here);
  }

  std::mt19937_64 random;
  BoardFixture board{MonkeyBoard()};
  std::set<std::string> entriesBefore;
  std::unique_ptr<PtyProgram> program;
  std::string notes;
};

TEST(PtyMonkey, EveryRunEndsCleanWithTheTerminalAndTheColourFileWhole) {
  const auto seed = static_cast<std::uint64_t>(FromEnvironment("KELVANE_MONKEY_SEED", 1));
  const auto seconds = FromEnvironment("KELVANE_MONKEY_SECONDS", 4);
  const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
  long run = FromEnvironment("KELVANE_MONKEY_FIRST_RUN", 1);
  long runs = 0;
  do {
    MonkeyRun monkey(seed, run);
    monkey.Drive();
    monkey.Check(seed, run);
    ++run;
    ++runs;
    if (::testing::Test::HasFailure()) break;
  } while (Clock::now() < end);
  std::cout << "monkey: seed " << seed << ", " << runs << " runs in " << seconds << " s\n";
}

// A terminal that reports status strings, and so is asked which screen it
// shows, and that answers nothing from the utility menu on: the test answers.
PtyOptions UnansweredAfterTheStart(const BoardFixture& board) {
  PtyOptions options = MonkeyOptions(board);
  options.answerStatusStrings = true;
  return options;
}

// The program started on it, at its utility menu, its terminal silent.
void AtTheUtilityMenuUnanswered(PtyProgram& program) {
  ASSERT_TRUE(program.WaitForText("Night Owl>")) << program.Describe();
  program.SetAnswerQueries(false);
  program.Type("e\r");
}

// The monkey's unexplained end, made on purpose: a terminal answer typed
// after the program asked, before the terminal's own answers came.
TEST(PtyMonkey, ATypedDeviceAttributesAnswerDoesNotHideTheAlternateScreenLeftOn) {
  const BoardFixture board(MonkeyBoard());
  PtyProgram program(UnansweredAfterTheStart(board));
  AtTheUtilityMenuUnanswered(program);
  ASSERT_TRUE(program.WaitForText("Enter external utility : ")) << program.Describe();
  const std::size_t before = program.Output().size();
  program.Type("2\r");
  const std::string asked = "\x1b[?1047$p\x1b[6n\x1b[c";
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Output().find(asked, before) != std::string::npos;
  })) << program.Describe();
  program.Type("\x1b[?1;2c");
  program.Type("\x1b[?1047;1$y\x1b[3;1R\x1b[?1;2c");
  program.SetAnswerQueries(true);
  program.Type("0\r");
  program.Type("q\r");
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_FALSE(program.Screen().AlternateScreen()) << program.Describe();
}

// A terminal that said which screen it shows and then stopped answering
// where its cursor is (typed answers in place of its own, or none in time):
// the screen is not asked any more, and a command after that may leave the
// alternate screen on, which the end takes back.
TEST(PtyMonkey, AScreenNotAskedSinceTheLastCommandIsGivenBackAtTheEnd) {
  const BoardFixture board(MonkeyBoard());
  PtyProgram program(UnansweredAfterTheStart(board));
  AtTheUtilityMenuUnanswered(program);
  ASSERT_TRUE(program.WaitForText("Enter external utility : ")) << program.Describe();
  std::size_t before = program.Output().size();
  program.Type("1\r");
  const std::string asked = "\x1b[?1047$p\x1b[6n\x1b[c";
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Output().find(asked, before) != std::string::npos;
  })) << program.Describe();
  // The screen report and a DA1, and no position: the program gives up
  // asking once its wait is over.
  program.Type("\x1b[?1047;2$y\x1b[?1;2c");
  program.PumpFor(1500ms);
  before = program.Output().size();
  program.Type("2\r");
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Output().find("Enter external utility : ", before) != std::string::npos;
  })) << program.Describe();
  EXPECT_EQ(program.Output().find(asked, before), std::string::npos) << "no longer asked";
  program.Type("0\r");
  program.Type("q\r");
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_FALSE(program.Screen().AlternateScreen()) << program.Describe();
}

}  // namespace
}  // namespace kelvane::testing
