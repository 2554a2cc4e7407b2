// The kelvane binary in a pseudo-terminal, as the operator sees it: where the
// prompt, the help list, the colour editor and the menus stand on the screen,
// and in which colours.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "harness/PcColors.h"
#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "harness/TerminalSession.h"
#include "support/BoardFixture.h"

namespace kelvane::testing {
namespace {

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kGreen = 2;
constexpr int kRed = 4;
constexpr int kLightGrey = 7;
constexpr int kLightBlue = 9;
constexpr int kLightGreen = 10;
constexpr int kYellow = 14;
constexpr int kBrightWhite = 15;

// hh:mm:ss:mm-dd-yyyy:Night Owl> at the start of a row.
const std::regex kPromptPattern(
    R"(^[0-9]{2}:[0-5][0-9]:[0-5][0-9]:[01][0-9]-[0-3][0-9]-[0-9]{4}:Night Owl>)");
constexpr int kPromptLength = 30;  // the clock (19), ":", "Night Owl" and ">"

PtyOptions BoardOptions(const BoardFixture& board, bool runCommands = false) {
  PtyOptions options;
  options.arguments = {KELVANE_BINARY};
  options.workingDirectory = board.Path();
  options.environment["COMSPEC"] = board.InterpreterPath().string();
  if (runCommands) options.environment["KELVANE_TEST_RUN_COMMANDS"] = "1";
  return options;
}

bool WaitForPrompt(PtyProgram& program, int row) {
  return program.WaitFor(
      [&] { return std::regex_search(program.Screen().RowText(row), kPromptPattern); },
      kDefaultTimeout, "the prompt on row " + std::to_string(row));
}

void Reply(PtyProgram& program, std::string_view text) {
  program.Type(text);
  program.Type(keys::kEnter);
}

// Cells from a column on, count of them, in one foreground and background.
void ExpectColors(PtyProgram& program, int row, int column, int count, int foreground,
                  int background) {
  for (int at = column; at < column + count; ++at) {
    const ScreenCell cell = program.Screen().CellAt(row, at);
    EXPECT_EQ(cell.foreground, PcColorRgb(foreground)) << "row " << row << ", column " << at;
    EXPECT_EQ(cell.background, PcColorRgb(background)) << "row " << row << ", column " << at;
  }
}

void QuitAndExpectCleanEnd(PtyProgram& program) {
  Reply(program, "q");
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

TEST(StartUp, ShowsTheBannerThenThePromptInTheFileColours) {
  const BoardFixture board;
  PtyProgram program(BoardOptions(board));
  ASSERT_TRUE(program.WaitForRowText(3, "Make sure you run the config program first!"))
      << program.Describe();
  EXPECT_EQ(program.Screen().RowText(1).substr(0, 12), "Kelvane 1.00");
  EXPECT_EQ(program.Screen().RowText(2).substr(0, 35), "Control your BBS system with style!");
  ExpectColors(program, 1, 1, 12, kLightGrey, kBlack);

  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  // The prompt is yellow on the file's blue; the clearing before it still used
  // the colours of the start, so the rest of the row stays black.
  ExpectColors(program, 1, 1, kPromptLength, kYellow, kBlue);
  EXPECT_EQ(program.Screen().CellAt(1, kPromptLength + 2).background, PcColorRgb(kBlack));
  EXPECT_EQ(program.Screen().RowText(2).find_first_not_of(' '), std::string::npos);

  program.Type("x");
  ASSERT_TRUE(program.WaitFor([&] { return program.Screen().CellAt(1, 31).Utf8() == "x"; }))
      << program.Describe();
  ExpectColors(program, 1, kPromptLength + 1, 1, kBrightWhite, kBlue);
  program.Type(keys::kEnter);
  // An unrecognised reply reloads the colours and prompts on the next row.
  ASSERT_TRUE(WaitForPrompt(program, 2)) << program.Describe();
  QuitAndExpectCleanEnd(program);
}

TEST(HelpCommand, ListsTheCommandsInTheTextColourWithThePromptBelow) {
  const BoardFixture board;
  PtyProgram program(BoardOptions(board));
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  Reply(program, "?");
  ASSERT_TRUE(WaitForPrompt(program, 8)) << program.Describe();
  const char* const lines[] = {
      "This version's commands are:", "B-Load the BBS up", "E-External programs", "Q-Quit to DOS",
      "C-Color configuration",        "S-Shell",           "T-Text editor"};
  int row = 1;
  for (std::string_view line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(program.Screen().RowText(row).substr(0, line.size()), line);
    ExpectColors(program, row, 1, static_cast<int>(line.size()), kLightGrey, kBlue);
    ++row;
  }
  ExpectColors(program, 8, 1, kPromptLength, kYellow, kBlue);
  QuitAndExpectCleanEnd(program);
}

// The colour screen of the default board (14 15 7 1 1) and of one whose
// background number 9 shows as a bright swatch but as dark blue behind text.
TEST(ColorEditor, DrawsSwatchesAndMenuWithTheKeyLettersInRed) {
  BoardFiles files;
  files.colors = " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 9 \r\n";
  const BoardFixture board(files);
  PtyProgram program(BoardOptions(board));
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  Reply(program, "c");
  ASSERT_TRUE(program.WaitForRowText(13, "Enter letter to change:")) << program.Describe();

  const struct {
    std::string_view label;
    int colour;
  } swatches[] = {{"Prompt Color:", kYellow},
                  {"Input Color:", kBrightWhite},
                  {"Text Color:", kLightGrey},
                  {"Border Color:", kBlue},
                  {"Back Ground Color:", kLightBlue}};
  int row = 1;
  for (const auto& swatch : swatches) {
    SCOPED_TRACE(swatch.label);
    const int labelLength = static_cast<int>(swatch.label.size());
    EXPECT_EQ(program.Screen().RowText(row).substr(0, swatch.label.size()), swatch.label);
    ExpectColors(program, row, 1, labelLength, kBrightWhite, kBlue);
    for (int column = labelLength + 1; column <= labelLength + 8; ++column) {
      EXPECT_EQ(program.Screen().CellAt(row, column).Character(), U'\u2588');
    }
    ExpectColors(program, row, labelLength + 1, 8, swatch.colour, kBlue);
    EXPECT_EQ(program.Screen().CellAt(row, labelLength + 9).Character(), U' ');
    ++row;
  }

  const struct {
    std::string_view text;
    int keyColumn;
  } menu[] = {{"(P)rompt color change", 2}, {"(I)nput color change", 2},
              {"(T)ext color change", 2},   {"(B)order color change", 2},
              {"B(A)ck color change", 3},   {"(Q)uit without saving", 2},
              {"(S)ave and quit", 2}};
  for (const auto& line : menu) {
    SCOPED_TRACE(line.text);
    const int length = static_cast<int>(line.text.size());
    EXPECT_EQ(program.Screen().RowText(row).substr(0, line.text.size()), line.text);
    ExpectColors(program, row, 1, line.keyColumn - 1, kLightGrey, kBlue);
    ExpectColors(program, row, line.keyColumn, 1, kRed, kBlue);
    ExpectColors(program, row, line.keyColumn + 1, length - line.keyColumn, kLightGrey, kBlue);
    ++row;
  }
  ExpectColors(program, 13, 1, 23, kYellow, kBlue);

  // The text colour set to 14: the menu is drawn again in yellow, the key
  // letters stay red.
  Reply(program, "t");
  ASSERT_TRUE(program.WaitForRowText(14, "Enter color number: (Refer to manual for instructions)"))
      << program.Describe();
  Reply(program, "14");
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Screen().CellAt(6, 1).foreground == PcColorRgb(kYellow) &&
           program.Screen().RowText(13).starts_with("Enter letter to change:");
  })) << program.Describe();
  ExpectColors(program, 6, 1, 1, kYellow, kBlue);
  ExpectColors(program, 6, 2, 1, kRed, kBlue);
  ExpectColors(program, 6, 3, 19, kYellow, kBlue);
  ExpectColors(program, 3, 12, 8, kYellow, kBlue);

  // Quitting sets the live colours again below the editor's screen; the
  // background 9 shows as blue behind text.
  Reply(program, "q");
  ASSERT_TRUE(WaitForPrompt(program, 14)) << program.Describe();
  ExpectColors(program, 14, 1, kPromptLength, kYellow, kBlue);
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), files.colors);
  QuitAndExpectCleanEnd(program);
}

// A colour file that vanished while the editor was showing is written anew.
TEST(ColorEditor, SavesAnewWhenTheColourFileVanishedMeanwhile) {
  const BoardFixture board;
  PtyProgram program(BoardOptions(board));
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  Reply(program, "C");
  ASSERT_TRUE(program.WaitForRowText(13, "Enter letter to change:")) << program.Describe();
  Reply(program, "A");
  ASSERT_TRUE(program.WaitForRowText(14, "Enter color number:")) << program.Describe();
  Reply(program, "2");
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Screen().CellAt(5, 19).foreground == PcColorRgb(kGreen);
  })) << program.Describe();
  board.RemoveFile("COLORS.CHG");
  Reply(program, "S");
  // Saved, then the main screen: cleared in the old colours, the prompt on row 1
  // on the new green background.
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  ExpectColors(program, 1, 1, kPromptLength, kYellow, kGreen);
  EXPECT_EQ(program.Screen().CellAt(2, 1).background, PcColorRgb(kBlue));
  EXPECT_EQ(board.ReadFile("colors.chg"), " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 2 \r\n");
  QuitAndExpectCleanEnd(program);
}

// The shell clears the screen after it and reads the colours anew; the menu
// and its utilities print below whatever is on the screen.
TEST(ShowPrompt, ClearsAfterTheShellAndListsUtilitiesBelowThePrompt) {
  const BoardFixture board;
  PtyProgram program(BoardOptions(board, true));
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  Reply(program, "e");
  ASSERT_TRUE(program.WaitForRowText(13, "Enter external utility : ")) << program.Describe();
  EXPECT_EQ(program.Screen().RowText(2).substr(0, 10), "1:echo one");
  EXPECT_EQ(program.Screen().RowText(5).substr(0, 3), "4: ");
  EXPECT_EQ(program.Screen().RowText(12).substr(0, 14), "0:Exit to MAIN");
  ExpectColors(program, 2, 1, 10, kBrightWhite, kBlue);
  // The command's output follows the reply, the list follows it and scrolls
  // the window up by two rows.
  Reply(program, "2");
  ASSERT_TRUE(program.WaitForRowText(24, "Enter external utility : ")) << program.Describe();
  EXPECT_EQ(program.Screen().RowText(12).substr(0, 4), "two ");
  EXPECT_EQ(program.Screen().RowText(13).substr(0, 10), "1:echo one");
  Reply(program, "0");
  ASSERT_TRUE(WaitForPrompt(program, 24)) << program.Describe();

  board.WriteFile("COLORS.CHG", " 10 \r\n 15 \r\n 7 \r\n 1 \r\n 2 \r\n");
  Reply(program, "s");
  ASSERT_TRUE(program.WaitFor([&] {
    return std::regex_search(program.Screen().RowText(1), kPromptPattern) &&
           program.Screen().CellAt(1, 1).foreground == PcColorRgb(kLightGreen);
  })) << program.Describe();
  ExpectColors(program, 1, 1, kPromptLength, kLightGreen, kGreen);
  // The clearing after the shell used the colours in force before the reload.
  EXPECT_EQ(program.Screen().RowText(2).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(program.Screen().CellAt(2, 1).background, PcColorRgb(kBlue));
  EXPECT_EQ(board.RecordedCalls(), (std::vector<std::vector<std::string>>{{"-c", "echo two"}, {}}));
  QuitAndExpectCleanEnd(program);
}

// The terminal is cooked while a command runs, so an Enter typed meanwhile
// waits as a line feed; taken back, it is the Enter that was typed.
TEST(UtilityMenu, TakesAReplyTypedWhileTheUtilityRan) {
  BoardFiles files;
  files.extfiles = ": > started; sleep 1\r\n";
  const BoardFixture board(files);
  PtyProgram program(BoardOptions(board, true));
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  Reply(program, "e");
  ASSERT_TRUE(program.WaitForRowText(13, "Enter external utility : ")) << program.Describe();
  Reply(program, "1");
  ASSERT_TRUE(program.WaitFor([&] { return std::filesystem::exists(board.Path() / "started"); }))
      << program.Describe();
  Reply(program, "0");
  ASSERT_TRUE(program.WaitFor([&] {
    for (int row = 14; row <= 24; ++row) {
      if (std::regex_search(program.Screen().RowText(row), kPromptPattern)) return true;
    }
    return false;
  })) << program.Describe();
  QuitAndExpectCleanEnd(program);
}

// A resize while the prompt awaits a reply is drawn at once, before any key:
// the soft-key line moves to the new last row, and its old row is a blank row
// of the text window that the next prompt is printed on without leftovers.
TEST(ShowPrompt, TakesAResizeAtOnceWhileTheReplyIsAwaited) {
  const BoardFixture board;
  PtyProgram program(BoardOptions(board));
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  program.Type(keys::Ctrl('t'));
  ASSERT_TRUE(program.WaitForRowText(25, "1       2")) << program.Describe();
  for (int reply = 0; reply < 23; ++reply) program.Type(keys::kEnter);
  ASSERT_TRUE(WaitForPrompt(program, 24)) << program.Describe();

  program.Resize(100, 30);
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Screen().RowText(30).starts_with("1       2") &&
           program.Screen().RowText(30).find("12") != std::string::npos &&
           program.Screen().RowText(25).find_first_not_of(' ') == std::string::npos;
  })) << program.Describe();
  program.Type(keys::kEnter);
  ASSERT_TRUE(WaitForPrompt(program, 25)) << program.Describe();
  EXPECT_EQ(program.Screen().RowText(25).find_first_not_of(' ', kPromptLength), std::string::npos)
      << program.Describe();
  QuitAndExpectCleanEnd(program);
}

TEST(ReloadColors, StopsWithTheReportWhenTheColourFileIsMissing) {
  const BoardFixture board;
  board.RemoveFile("COLORS.CHG");
  PtyProgram program(BoardOptions(board));
  ASSERT_TRUE(program.WaitForRowText(4, "Hit any key to return to system")) << program.Describe();
  EXPECT_EQ(program.Screen().RowText(1).find_first_not_of(' '), std::string::npos);
  EXPECT_TRUE(program.Screen().RowText(2).starts_with(
      "File not found in module KELVANE  at address 0003:0001"));
  // Keys typed during the prompt's short pause are discarded: one goes in every
  // little while until the program has ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (program.Running() && std::chrono::steady_clock::now() < deadline) {
    program.Type(" ");
    program.WaitFor([&] { return !program.Running(); }, std::chrono::milliseconds(300));
  }
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(53));
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

// A command may leave any mode behind; the program sets again every one it
// relies on when it takes the terminal back, and the end gives the shell the
// terminal as a shell expects it.
TEST(RunUtility, SetsItsTerminalModesAgainWhateverTheCommandLeft) {
  BoardFiles files;
  files.extfiles =
      "printf '\\033[5;10r\\033[20H'\r\n"
      "printf '\\033[4h\\033[?6h\\033[?7h\\033[?25h'\r\n"
      "echo three\r\n";
  const BoardFixture board(files);
  for (const Emulator emulator : kEveryEmulator) {
    SCOPED_TRACE(EmulatorName(emulator));
    const std::unique_ptr<TerminalSession> session =
        StartSession(emulator, BoardOptions(board, true));
    TerminalSession& program = *session;
    VirtualScreen* const modes = program.Emulated();
    const auto reply = [&](std::string_view text) {
      program.Type(text);
      program.Type(keys::kEnter);
    };
    ASSERT_TRUE(program.WaitFor([&] {
      return std::regex_search(program.RowText(1), kPromptPattern);
    })) << program.Describe();
    reply("e");
    ASSERT_TRUE(program.WaitForRowText(13, "Enter external utility : ")) << program.Describe();
    // A scrolling region of rows 5 to 10 and the cursor below it on row 20: the
    // menu after it scrolls the whole window, not the command's region.
    reply("1");
    ASSERT_TRUE(program.WaitForRowText(24, "Enter external utility : ")) << program.Describe();
    EXPECT_EQ(program.RowText(23).substr(0, 14), "0:Exit to MAIN") << program.Describe();
    EXPECT_EQ(program.RowText(13).substr(0, 8), "1:printf") << program.Describe();
    EXPECT_EQ(program.RowText(6).substr(0, 26), "Enter external utility : 1") << program.Describe();
    if (modes) {
      EXPECT_EQ(modes->ScrollRegion(), (std::pair{1, 24}));
    }
    // Insert mode, origin mode (which homes the cursor), autowrap on: the menu
    // writes over the rows from the top, pushing nothing aside.
    reply("2");
    ASSERT_TRUE(program.WaitForRowText(12, "Enter external utility : ")) << program.Describe();
    EXPECT_EQ(program.RowText(5).substr(0, 26), "5:ter external utility : 1") << program.Describe();
    if (modes) {
      EXPECT_EQ(modes->DecPrivateMode(6), false) << "origin mode";
      EXPECT_EQ(modes->DecPrivateMode(7), false) << "autowrap";
    }
    // The region again, now that the program had set its own before: still the
    // whole window scrolls.
    reply("1");
    ASSERT_TRUE(program.WaitForRowText(24, "Enter external utility : ")) << program.Describe();
    EXPECT_EQ(program.RowText(23).substr(0, 14), "0:Exit to MAIN") << program.Describe();
    if (modes) {
      EXPECT_EQ(modes->ScrollRegion(), (std::pair{1, 24}));
    }
    // The end right after the menu.
    reply("0");
    ASSERT_TRUE(program.WaitFor([&] {
      return std::regex_search(program.RowText(24), kPromptPattern);
    })) << program.Describe();
    reply("q");
    const auto status = program.WaitForExit();
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_EQ(*status, ExitStatus::Code(0));
    if (modes) {
      EXPECT_EQ(modes->ScrollRegion(), (std::pair{1, 25}));
      EXPECT_EQ(modes->DecPrivateMode(6), false) << "origin mode";
      EXPECT_EQ(modes->DecPrivateMode(7), true) << "autowrap";
      EXPECT_TRUE(modes->CursorVisible());
    }
  }
}

// Runs utility 1 from the menu and returns once the menu asks again after it.
void RunTheFirstUtility(PtyProgram& program) {
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  Reply(program, "e");
  ASSERT_TRUE(program.WaitForRowText(13, "Enter external utility : ")) << program.Describe();
  Reply(program, "1");
  ASSERT_TRUE(program.WaitForRowText(24, "Enter external utility : ")) << program.Describe();
}

// Leaves the menu and ends the program, wherever the prompt comes.
void LeaveTheMenuAndQuit(PtyProgram& program) {
  Reply(program, "0");
  ASSERT_TRUE(program.WaitFor([&] {
    for (int row = 1; row <= 25; ++row) {
      if (std::regex_search(program.Screen().RowText(row), kPromptPattern)) return true;
    }
    return false;
  })) << program.Describe();
  QuitAndExpectCleanEnd(program);
}

// A mode that a command left on would change what the next reply gets: with
// mouse tracking on (a full-screen tool killed, say) every click would be typed
// into it as text; with the application cursor keys on the arrows would come
// as SS3, which is PuTTY's Ctrl with the arrow. The take-back turns each off,
// so the keys come in the normal forms they are read in.
TEST(RunUtility, TurnsOffTheModesOfKeysAndMouseThatTheCommandLeftOn) {
  struct Case {
    std::string sequence;
    int mode;
    std::string name;
  } const cases[] = {
      {"\\033[?1000h", 1000, "mouse click reports"},
      {"\\033[?1h", 1, "application cursor keys"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    files.extfiles = "printf '" + test.sequence + "'\r\n";
    const BoardFixture board(files);
    PtyProgram program(BoardOptions(board, true));
    RunTheFirstUtility(program);
    EXPECT_EQ(program.Screen().DecPrivateMode(test.mode), false);
    LeaveTheMenuAndQuit(program);
  }
}

// A full-screen command that was killed leaves the alternate screen and the
// application cursor keys and keypad on; after the end the shell must show its
// own screen and get its keys in their normal forms.
TEST(RunUtility, TheEndGivesBackTheNormalScreenAndKeysThatACommandLeft) {
  BoardFiles files;
  files.extfiles = "printf '\\033[?1049h\\033[?1h\\033='\r\n";
  const BoardFixture board(files);
  PtyProgram program(BoardOptions(board, true));
  // The menu and the prompt come on the command's screen, which stays while the
  // program runs.
  RunTheFirstUtility(program);
  EXPECT_TRUE(program.Screen().AlternateScreen());
  LeaveTheMenuAndQuit(program);
  EXPECT_FALSE(program.Screen().AlternateScreen());
  EXPECT_EQ(program.Screen().DecPrivateMode(1), false) << "application cursor keys";
}

}  // namespace
}  // namespace kelvane::testing
