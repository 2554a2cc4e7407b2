// The configuration program's screen, kelvane --setup, in a pseudo-terminal as
// the sysop drives it: a board made from nothing and then run, what the check
// says of a value shown while it is typed, and values that are not written.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "harness/PcColors.h"
#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "harness/WholeFile.h"
#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kBlue = 1;
constexpr int kLightGreen = 10;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;

PtyOptions SetupOptions(const fs::path& board) {
  PtyOptions options;
  options.arguments = {KELVANE_BINARY, "--setup", board.string()};
  return options;
}

void Reply(PtyProgram& program, std::string_view text) {
  program.Type(text);
  program.Type(keys::kEnter);
}

// The first row that holds the text, or 0.
int RowOf(PtyProgram& program, std::string_view text) {
  for (int row = 1; row <= program.Screen().Rows(); ++row) {
    if (program.Screen().RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

// Waits for the text, then for its first cell in a colour on the board's blue.
bool WaitForTextInColor(PtyProgram& program, std::string_view text, int colour) {
  return program.WaitFor(
      [&] {
        const int row = RowOf(program, text);
        if (row == 0) return false;
        const std::string rowText = program.Screen().RowText(row);
        // Columns count characters: the text's column in a row of UTF-8 glyphs.
        const std::size_t at = rowText.find(text);
        int column = 1;
        for (std::size_t index = 0; index < at; ++index) {
          if ((static_cast<unsigned char>(rowText[index]) & 0xC0) != 0x80) ++column;
        }
        const ScreenCell cell = program.Screen().CellAt(row, column);
        return cell.foreground == PcColorRgb(colour) && cell.background == PcColorRgb(kBlue);
      },
      kDefaultTimeout, std::string(text) + " in colour " + std::to_string(colour));
}

// Clears the reply being typed with Ctrl-U, which is Esc's twin in the line
// editor and, unlike a lone Esc, one byte that nothing typed after it can join.
void ClearReply(PtyProgram& program) {
  program.Type(keys::Ctrl('u'));
  ASSERT_TRUE(program.WaitFor([&] {
    const int reply = RowOf(program, "Enter the value") + 1;
    return program.Screen().RowText(reply).find_first_not_of(' ') == std::string::npos;
  })) << program.Describe();
}

// Opens a field from the main screen: the part's letter, then its number or
// letter (none for the title), and clears the value shown.
void OpenField(PtyProgram& program, std::string_view part, std::string_view pick) {
  ASSERT_TRUE(program.WaitForText("Enter letter to change:")) << program.Describe();
  Reply(program, part);
  if (!pick.empty()) {
    ASSERT_TRUE(program.WaitFor([&] {
      return RowOf(program, "Enter number to change:") != 0 ||
             RowOf(program, "Enter letter to change:") != 0;
    })) << program.Describe();
    Reply(program, pick);
  }
  ASSERT_TRUE(program.WaitForText("Enter the value")) << program.Describe();
  ClearReply(program);
}

void QuitAndExpectCleanEnd(PtyProgram& program) {
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

// Q at the main screen with changes unwritten, and Q again where it asks.
void QuitWithoutWriting(PtyProgram& program) {
  Reply(program, "q");
  ASSERT_TRUE(program.WaitForText("Q once more quits without it")) << program.Describe();
  Reply(program, "q");
  QuitAndExpectCleanEnd(program);
}

TEST(SetupScreen, MakesANewBoardFromNothingThatThenRuns) {
  const TempDirectory scratch;
  const fs::path board = scratch.Path() / "newboard";
  {
    PtyProgram program(SetupOptions(board));
    ASSERT_TRUE(program.WaitForText("None of its four files is there")) << program.Describe();

    OpenField(program, "t", "");
    program.Type("Test Board");
    // The prompt the title makes, shown as it is typed.
    ASSERT_TRUE(program.WaitForText(":Test Board>")) << program.Describe();
    program.Type(keys::kEnter);
    ASSERT_TRUE(program.WaitForText("The title is set")) << program.Describe();

    OpenField(program, "u", "7");
    Reply(program, "date");
    ASSERT_TRUE(program.WaitForText("Utility 7 is set")) << program.Describe();
    Reply(program, "q");

    ASSERT_TRUE(program.WaitForText("makes the four files of the new board")) << program.Describe();
    Reply(program, "w");
    ASSERT_TRUE(WaitForTextInColor(program,
                                   "Written and read back as set: extfiles.cnf, "
                                   "kelvane.cnf, COLORS.CHG, UTILS.CNF.",
                                   kLightGreen))
        << program.Describe();

    // The go script, offered since no go is on PATH, made once asked twice.
    Reply(program, "r");
    ASSERT_TRUE(program.WaitForText("no program go is on the commands' PATH"))
        << program.Describe();
    Reply(program, "1");
    ASSERT_TRUE(program.WaitForText("Make this repair?")) << program.Describe();
    Reply(program, "y");
    ASSERT_TRUE(program.WaitForText("Made: write a go script")) << program.Describe();
    Reply(program, "q");
    ASSERT_TRUE(program.WaitForText("Enter letter to change:")) << program.Describe();
    Reply(program, "q");
    QuitAndExpectCleanEnd(program);
  }
  EXPECT_EQ(ReadWholeFile(board / "UTILS.CNF"), "Test Board\r\n");
  EXPECT_EQ(ReadWholeFile(board / "COLORS.CHG"), " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
  EXPECT_TRUE(fs::exists(board / "go"));

  std::vector<std::string> environment{"PATH=" + board.string() + ":/usr/local/bin:/usr/bin:/bin",
                                       "LANG=C.UTF-8"};
  const RedirectedRun check =
      RunRedirected({KELVANE_BINARY, "--check"}, "", board, environment, [](pid_t) {});
  EXPECT_EQ(check.exitStatus, 0) << check.output << check.errors;
  EXPECT_NE(check.output.find("7:date\n"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("A run starts without a stop."), std::string::npos) << check.output;

  // The board runs: the prompt with its title, the help, a utility, the
  // colour editor.
  PtyOptions run;
  run.arguments = {KELVANE_BINARY};
  run.workingDirectory = board;
  run.environment["PATH"] = board.string() + ":/usr/local/bin:/usr/bin:/bin";
  PtyProgram program(run);
  const std::regex prompt(R"(^[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{2}-[0-9]{2}-[0-9]{4}:Test Board>)");
  ASSERT_TRUE(program.WaitFor([&] {
    return std::regex_search(program.Screen().RowText(1), prompt);
  })) << program.Describe();
  Reply(program, "?");
  ASSERT_TRUE(program.WaitForRowText(1, "This version's commands are:")) << program.Describe();
  ASSERT_TRUE(program.WaitFor([&] {
    return std::regex_search(program.Screen().RowText(8), prompt);
  })) << program.Describe();
  Reply(program, "e");
  ASSERT_TRUE(program.WaitForText("7:date")) << program.Describe();
  ASSERT_TRUE(program.WaitForText("Enter external utility : ")) << program.Describe();
  Reply(program, "7");
  // date prints the year, as the clock of the board's prompt says it.
  const std::string year = program.Screen().RowText(8).substr(15, 4);
  ASSERT_TRUE(program.WaitFor([&] {
    for (int row = 10; row <= program.Screen().Rows(); ++row) {
      const std::string text = program.Screen().RowText(row);
      if (text.find(year) != std::string::npos && text.find(':') != std::string::npos &&
          !std::regex_search(text, prompt)) {
        return true;
      }
    }
    return false;
  })) << program.Describe();
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Screen()
        .RowText(program.Screen().CursorPosition().row)
        .starts_with("Enter external utility : ");
  })) << program.Describe();
  Reply(program, "0");
  Reply(program, "c");
  ASSERT_TRUE(program.WaitForRowText(13, "Enter letter to change:")) << program.Describe();
  EXPECT_EQ(program.Screen().RowText(1).substr(0, 13), "Prompt Color:");
  Reply(program, "q");
  Reply(program, "q");
  QuitAndExpectCleanEnd(program);
}

// Files copied from DOS in text mode, their lines ending in LF alone: each
// repair shown, asked once more and made, then the board runs.
TEST(SetupScreen, RepairsTheLineEndsOfABoardBroughtFromDosThatThenRuns) {
  BoardFiles lfFiles;
  lfFiles.extfiles = "echo one\necho two\n";
  lfFiles.kelvane = "YES\nCOM1\n38400\nNIGHTOWL\nANSI\necho after\nedit UTILS.CNF\n";
  lfFiles.colors = " 14 \n 15 \n 7 \n 1 \n 1 \n";
  lfFiles.utils = "Night Owl\n";
  const BoardFixture board(lfFiles);
  {
    PtyProgram program(SetupOptions(board.Path()));
    ASSERT_TRUE(program.WaitForText("sure repairs of what --check finds")) << program.Describe();
    Reply(program, "r");
    // Each made repair reads the board again; those left are listed anew.
    for (int made = 0; made < 8 && RowOf(program, "There is nothing left to repair.") == 0;
         ++made) {
      ASSERT_TRUE(program.WaitForText("Enter number to repair:")) << program.Describe();
      Reply(program, "1");
      ASSERT_TRUE(program.WaitForText("Make this repair?")) << program.Describe();
      Reply(program, "y");
      ASSERT_TRUE(program.WaitFor([&] {
        return RowOf(program, "Made: ") != 0 || RowOf(program, "Not made: ") != 0;
      })) << program.Describe();
      ASSERT_EQ(RowOf(program, "Not made: "), 0) << program.Describe();
    }
    EXPECT_NE(RowOf(program, "There is nothing left to repair."), 0) << program.Describe();
    Reply(program, "q");
    ASSERT_TRUE(program.WaitForText("nothing --check finds has a sure repair"))
        << program.Describe();
    Reply(program, "q");
    QuitAndExpectCleanEnd(program);
  }
  EXPECT_EQ(board.ReadFile("extfiles.cnf"), "echo one\r\necho two\r\n");
  EXPECT_EQ(board.ReadFile("kelvane.cnf"), BoardFiles().kelvane);
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), BoardFiles().colors);
  EXPECT_EQ(board.ReadFile("UTILS.CNF"), BoardFiles().utils);

  PtyOptions run;
  run.arguments = {KELVANE_BINARY};
  run.workingDirectory = board.Path();
  PtyProgram program(run);
  ASSERT_TRUE(program.WaitForText(":Night Owl>")) << program.Describe();
  Reply(program, "q");
  QuitAndExpectCleanEnd(program);
}

TEST(SetupScreen, ShowsWhatTheCheckSaysOfAValueAsItIsTyped) {
  const BoardFixture board;
  PtyProgram program(SetupOptions(board.Path()));
  OpenField(program, "u", "3");
  program.Type("echo " + std::string(125, 'x'));
  ASSERT_TRUE(WaitForTextInColor(program,
                                 "utility 3 is 130 characters, over the 124 of a command "
                                 "line",
                                 kLightRed))
      << program.Describe();
  ClearReply(program);
  program.Type("C:\\UTIL\\ZIP.EXE");
  ASSERT_TRUE(WaitForTextInColor(program, "warning: utility 3 names the DOS drive C:", kYellow))
      << program.Describe();
  EXPECT_EQ(RowOf(program, "over the 124"), 0) << program.Describe();
  ClearReply(program);
  program.Type("echo fine");
  ASSERT_TRUE(WaitForTextInColor(program, "--check finds nothing wrong with it", kLightGreen))
      << program.Describe();
  EXPECT_EQ(RowOf(program, "DOS drive"), 0) << program.Describe();

  // A colour as it is typed: its swatch and what the screen takes it as.
  ClearReply(program);
  program.Type(keys::kEnter);
  Reply(program, "q");
  OpenField(program, "c", "t");
  program.Type("40");
  ASSERT_TRUE(WaitForTextInColor(program, "the text colour is outside the 0 to 31", kLightRed))
      << program.Describe();
  program.Type(keys::kBackspace);
  ASSERT_TRUE(
      program.WaitForText("Text Color:\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588 4, red"))
      << program.Describe();
  program.Type(keys::kEnter);
  Reply(program, "q");
  ASSERT_TRUE(program.WaitForText("Enter letter to change:")) << program.Describe();
  QuitWithoutWriting(program);
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), BoardFiles().colors);
}

TEST(SetupScreen, WritesNothingOfAValueItRefuses) {
  const BoardFixture board;
  PtyProgram program(SetupOptions(board.Path()));
  // The end mark cannot be in a field: refused as it is typed, and not set.
  OpenField(program, "t", "");
  program.Type("Bad" + keys::Ctrl('z'));
  ASSERT_TRUE(
      WaitForTextInColor(program, "cannot be written so that a run reads it as typed", kLightRed))
      << program.Describe();
  program.Type(keys::kEnter);
  ASSERT_TRUE(WaitForTextInColor(program, "The title is not set:", kLightRed))
      << program.Describe();

  // A colour the screen does not take is set, but the write refuses it.
  OpenField(program, "c", "t");
  Reply(program, "40");
  ASSERT_TRUE(program.WaitForText("is set, but a run would stop at it")) << program.Describe();
  Reply(program, "q");
  ASSERT_TRUE(program.WaitForText("the changes: the text colour")) << program.Describe();
  Reply(program, "w");
  ASSERT_TRUE(WaitForTextInColor(program, "Nothing written: color.text:", kLightRed))
      << program.Describe();
  QuitWithoutWriting(program);

  const BoardFiles files;
  EXPECT_EQ(board.ReadFile("UTILS.CNF"), files.utils);
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), files.colors);
  EXPECT_EQ(board.ReadFile("kelvane.cnf"), files.kelvane);
  EXPECT_EQ(board.ReadFile("extfiles.cnf"), files.extfiles);
}

// However the screen ends while a value is set and not written (the break
// key, a termination), the terminal is given back as it was found and no
// board file changes; a board directory made for the screen goes again.
TEST(SetupScreen, EndsWithTheTerminalGivenBackAndNothingWritten) {
  const struct {
    const char* name;
    std::function<void(PtyProgram&)> end;
    ExitStatus status;
  } ends[] = {
      {"Ctrl-C at the main screen",
       [](PtyProgram& program) {
         program.Type(keys::Ctrl('c'));
         ASSERT_TRUE(program.WaitForText("Hit any key to return to system")) << program.Describe();
         // Keys typed during the prompt's short pause are discarded: one goes
         // in every little while until the program has ended.
         for (int key = 0; key < 30 && program.Running(); ++key) {
           program.Type(" ");
           program.WaitFor([&] { return !program.Running(); }, std::chrono::milliseconds(300));
         }
       },
       ExitStatus::Code(0)},
      {"SIGTERM while a field is edited",
       [](PtyProgram& program) {
         OpenField(program, "t", "");
         program.Type("Half typed");
         ASSERT_TRUE(program.WaitForText(":Half typed>")) << program.Describe();
         program.Signal(SIGTERM);
       },
       ExitStatus::Code(128 + SIGTERM)},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    const BoardFixture board;
    const TempDirectory scratch;
    for (const fs::path& directory : {board.Path(), scratch.Path() / "new"}) {
      PtyProgram program(SetupOptions(directory));
      OpenField(program, "u", "1");
      Reply(program, "echo changed");
      ASSERT_TRUE(program.WaitForText("Utility 1 is set")) << program.Describe();
      Reply(program, "q");
      end.end(program);
      const auto status = program.WaitForExit();
      ASSERT_TRUE(status) << program.Describe();
      EXPECT_EQ(*status, end.status);
      EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
    }
    EXPECT_EQ(board.ReadFile("extfiles.cnf"), BoardFiles().extfiles);
    EXPECT_FALSE(fs::exists(scratch.Path() / "new"));
  }
}

// On a screen too short for the main screen's rows, the problems' row scrolls
// the screen as it is printed; what the check says is still not taken for
// nothing wrong.
TEST(SetupScreen, SaysNothingWrongOnlyOfABoardWithoutProblemsOnAShortScreen) {
  BoardFiles files;
  files.colors = "14\r\n15\r\nabc\r\n1\r\n1\r\n";
  const BoardFixture board(files);
  PtyOptions options = SetupOptions(board.Path());
  options.size = {80, 12};
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForText("Enter letter to change:")) << program.Describe();
  EXPECT_NE(RowOf(program, ": warning: "), 0) << program.Describe();
  EXPECT_EQ(RowOf(program, "nothing wrong with any of them"), 0) << program.Describe();
  Reply(program, "q");
  QuitAndExpectCleanEnd(program);
}

// A field's question is wider than a narrowed screen: it then takes two rows,
// both above the reply, which keeps its first row.
TEST(SetupScreen, KeepsTheQuestionAboveTheReplyOnANarrowedScreen) {
  const BoardFixture board;
  PtyProgram program(SetupOptions(board.Path()));
  OpenField(program, "u", "3");
  const std::string value = "echo " + std::string(70, 'y');
  program.Type(value);
  ASSERT_TRUE(program.WaitForText(value.substr(0, 60))) << program.Describe();
  program.Resize(43, 25);
  ASSERT_TRUE(program.WaitFor(
      [&] {
        const int reply = RowOf(program, "echo yyy");
        if (reply < 2 || program.Screen().RowText(reply).rfind("echo yyy", 0) != 0) return false;
        const std::string above = program.Screen().RowText(reply - 1);
        return above.substr(0, above.find_last_not_of(' ') + 1).ends_with("Esc clears it):");
      },
      kDefaultTimeout, "the reply's first row below the question's last"))
      << program.Describe();
  program.Type(keys::Ctrl('u'));
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForText("Utility 3 is set")) << program.Describe();
  Reply(program, "q");
  ASSERT_TRUE(program.WaitForText("Enter letter to change:")) << program.Describe();
  QuitWithoutWriting(program);
  EXPECT_EQ(board.ReadFile("extfiles.cnf"), BoardFiles().extfiles);
}

// TERM=dumb (Emacs's M-x shell): the screen, drawn in place, would show only
// its menu letters and questions on a terminal written to as a redirected
// output is; there the repairs are listed as without a terminal, and nothing
// is written.
TEST(SetupScreen, OnATerminalThatRunsNoSequencesListsTheRepairsAsWithoutOne) {
  BoardFiles files;
  files.kelvane = "YES\nCOM1\n38400\nNIGHTOWL\nANSI\necho after\nedit UTILS.CNF\n";
  const BoardFixture board(files);
  PtyOptions options = SetupOptions(board.Path());
  options.environment["TERM"] = "dumb";
  PtyProgram program(options);
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  EXPECT_NE(program.Output().find("can be repaired with --repair: kelvane.cnf:1: this line ends "
                                  "with LF alone"),
            std::string::npos)
      << program.Output();
  EXPECT_NE(program.Output().find("Nothing was written"), std::string::npos) << program.Output();
  EXPECT_EQ(program.Output().find('\x1b'), std::string::npos) << program.Output();
  EXPECT_EQ(board.ReadFile("kelvane.cnf"), files.kelvane);
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

}  // namespace
}  // namespace kelvane::testing
