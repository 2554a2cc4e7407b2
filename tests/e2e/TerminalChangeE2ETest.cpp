// A resize, and a stop and continue, end to end on every emulator: the kelvane
// binary on a copy of the sample board. What commands and the shell wrote
// stays on the screen; the reply being typed, with its request text, is shown
// at once where the next key will go.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "harness/TerminalKeys.h"
#include "harness/TerminalSession.h"
#include "support/SampleBoard.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;

const std::regex kPromptPattern(
    R"(^[0-9]{2}:[0-5][0-9]:[0-5][0-9]:[01][0-9]-[0-3][0-9]-[0-9]{4}:Night Owl BBS>)");
constexpr int kPromptLength = 34;

std::string Row(TerminalSession& session, int row) {
  std::string text = session.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The first row that shows the text, 0 when none does.
int RowShowing(TerminalSession& session, std::string_view text) {
  for (int row = 1; row <= session.Rows(); ++row) {
    if (session.RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

int LastPromptRow(TerminalSession& session) {
  for (int row = session.Rows(); row >= 1; --row) {
    if (std::regex_search(Row(session, row), kPromptPattern)) return row;
  }
  return 0;
}

bool AtFirstPrompt(TerminalSession& session) {
  return session.WaitFor([&] { return LastPromptRow(session) == 1; }, kDefaultTimeout,
                         "the prompt as the last on row 1");
}

void QuitAndExpectCleanEnd(TerminalSession& session) {
  session.Type("q");
  session.Type(keys::kEnter);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
}

TEST(Resize, KeepsWhatACommandWrote) {
  for (const Emulator emulator : kEveryEmulator) {
    SCOPED_TRACE(EmulatorName(emulator));
    const SampleBoard board;
    const auto session = StartSession(emulator, board.Options());
    ASSERT_TRUE(AtFirstPrompt(*session)) << session->Describe();
    session->Type("b");
    session->Type(keys::kEnter);
    ASSERT_TRUE(session->WaitFor([&] { return LastPromptRow(*session) == 9; }))
        << session->Describe();
    session->Type("q");
    ASSERT_TRUE(session->WaitFor([&] { return Row(*session, 9).ends_with(">q"); }))
        << session->Describe();

    session->Resize(90, 28);
    // A key typed after the resize shows once the resize has been dealt with.
    session->Type("x");
    ASSERT_TRUE(session->WaitFor([&] {
      return session->Columns() == 90 && Row(*session, 9).ends_with(">qx") &&
             session->CursorPosition() == GridPosition{9, kPromptLength + 3};
    })) << session->Describe();
    // The BBS's lines stay.
    EXPECT_EQ(Row(*session, 2), "NIGHTOWL BBS, node 1: waiting for a call...")
        << session->Describe();
    EXPECT_EQ(Row(*session, 3), "RING");
    EXPECT_NE(Row(*session, 7).find(" logged off after "), std::string::npos);
    EXPECT_EQ(Row(*session, 8), "Board session ended");
    session->Type(keys::kBackspace);
    session->Type(keys::kBackspace);
    QuitAndExpectCleanEnd(*session);
  }
}

// From the first prompt into the colour editor, with `reply` typed at its request.
void TypeAtTheColourEditor(TerminalSession& session, const std::string& reply) {
  ASSERT_TRUE(AtFirstPrompt(session)) << session.Describe();
  session.Type("c");
  session.Type(keys::kEnter);
  ASSERT_TRUE(session.WaitForRowText(13, "Enter letter to change:")) << session.Describe();
  session.Type(reply);
  ASSERT_TRUE(session.WaitForRowText(13, "Enter letter to change:" + reply)) << session.Describe();
}

// Rubs the reply out and leaves the editor without saving.
void LeaveTheColourEditor(TerminalSession& session) {
  session.Type(keys::Ctrl('u'));
  session.Type("q");
  session.Type(keys::kEnter);
}

TEST(Resize, ShrinkingShowsTheReplyAndItsRequestAtOnce) {
  for (const Emulator emulator : kEveryEmulator) {
    SCOPED_TRACE(EmulatorName(emulator));
    const SampleBoard board;
    const auto session = StartSession(emulator, board.Options());
    ASSERT_NO_FATAL_FAILURE(TypeAtTheColourEditor(*session, "p"));

    session->Resize(40, 10);
    int row = 0;
    ASSERT_TRUE(session->WaitFor(
        [&] {
          row = RowShowing(*session, "Enter letter to change:p");
          return session->Rows() == 10 && row >= 1 && row <= 9 &&
                 session->CursorPosition() == GridPosition{row, 25} && session->CursorVisible();
        },
        3s))
        << session->Describe();
    // The next key shows where the cursor stood.
    session->Type("x");
    ASSERT_TRUE(session->WaitFor([&] { return Row(*session, row).ends_with("change:px"); }))
        << session->Describe();
    LeaveTheColourEditor(*session);
    ASSERT_TRUE(session->WaitFor([&] { return LastPromptRow(*session) != 0; }))
        << session->Describe();
    QuitAndExpectCleanEnd(*session);
  }
}

// A reply wider than the terminal after a shrink: tmux wraps its row anew,
// libvterm cuts it off; either way the request shows once, above the reply
// laid out for the new width, with the cursor after it.
TEST(Resize, ShrinkingBelowTheReplysWidthShowsItsRequestOnce) {
  for (const Emulator emulator : kEveryEmulator) {
    SCOPED_TRACE(EmulatorName(emulator));
    const SampleBoard board;
    const auto session = StartSession(emulator, board.Options());
    ASSERT_NO_FATAL_FAILURE(TypeAtTheColourEditor(*session, std::string(20, 'p')));

    session->Resize(30, 25);
    int row = 0;
    ASSERT_TRUE(session->WaitFor(
        [&] {
          row = RowShowing(*session, "Enter letter to change:ppppppp");
          return session->Columns() == 30 && row >= 1 && row < 24 &&
                 Row(*session, row + 1) == std::string(13, 'p') &&
                 session->CursorPosition() == GridPosition{row + 1, 14};
        },
        3s))
        << session->Describe();
    int requests = 0;
    for (int at = 1; at <= session->Rows(); ++at) {
      if (Row(*session, at).find("Enter letter to change:") != std::string::npos) ++requests;
    }
    EXPECT_EQ(requests, 1) << session->Describe();
    LeaveTheColourEditor(*session);
    // The prompt, wrapped at 30 columns.
    ASSERT_TRUE(session->WaitFor([&] { return RowShowing(*session, "Night Owl") > row; }))
        << session->Describe();
    QuitAndExpectCleanEnd(*session);
  }
}

// Rows that show the prompt's title.
int PromptCount(TerminalSession& session) {
  int prompts = 0;
  for (int at = 1; at <= session.Rows(); ++at) {
    if (Row(session, at).find("Night Owl BBS>") != std::string::npos) ++prompts;
  }
  return prompts;
}

// Rows of the text window with a cell that does not show the board's blue.
std::string RowsOffTheBoardsBackground(TerminalSession& session) {
  constexpr Rgb kBoardBlue{0x00, 0x00, 0xAA};
  std::string rows;
  for (int row = 1; row < session.Rows(); ++row) {
    for (int column = 1; column <= session.Columns(); ++column) {
      const ScreenCell cell = session.CellAt(row, column);
      if (cell.defaultBackground || !(cell.background == kBoardBlue)) {
        rows += " " + std::to_string(row) + " (from column " + std::to_string(column) + ")";
        break;
      }
    }
  }
  return rows;
}

// A reply that runs over two rows, below the list of commands, narrowed twice
// and widened again. libvterm cuts the rows off; Konsole and VTE (here their
// stand-ins) and tmux wrap each line anew, Konsole pushing the rows below
// down, VTE and tmux the rows above up, and each shows the cells it adds in
// its own colours. Nothing but the program wrote on the screen since it was
// last cleared: it is drawn again whole at each new size, so the prompt shows
// once, the list stays above it, the reply is laid out after it for each new
// width with the cursor after it, and the window keeps the board's colours.
TEST(Resize, NarrowingAReplyOfTwoRowsShowsThePromptOnce) {
  struct Case {
    std::string_view name;
    Emulator emulator;
    std::optional<VirtualScreen::Rewrap> rewrap;
  };
  const Case cases[] = {
      {"libvterm", Emulator::kLibvterm, std::nullopt},
      {"libvterm wrapping lines anew as Konsole", Emulator::kLibvterm,
       VirtualScreen::Rewrap::kKonsole},
      {"libvterm wrapping lines anew as VTE", Emulator::kLibvterm, VirtualScreen::Rewrap::kVte},
      {"tmux", Emulator::kTmux, std::nullopt},
  };
  for (const Case& terminal : cases) {
    SCOPED_TRACE(terminal.name);
    const SampleBoard board;
    PtyOptions options = board.Options();
    options.rewrapLinesOnResize = terminal.rewrap;
    const auto session = StartSession(terminal.emulator, options);
    ASSERT_TRUE(AtFirstPrompt(*session)) << session->Describe();
    // Below the list of commands, which stays above the reply.
    session->Type("?");
    session->Type(keys::kEnter);
    ASSERT_TRUE(session->WaitFor([&] { return LastPromptRow(*session) == 8; }))
        << session->Describe();
    const std::string reply = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
    session->Type(reply);
    ASSERT_TRUE(session->WaitFor([&] {
      return Row(*session, 9) == reply.substr(80 - kPromptLength) &&
             session->CursorPosition() == GridPosition{9, kPromptLength + 61 - 80};
    })) << session->Describe();

    const std::string laidOut = Row(*session, 8).substr(0, kPromptLength) + reply;
    for (const int width : {59, 43, 80}) {
      SCOPED_TRACE(width);
      session->Resize(width, 25);
      int row = 0;
      ASSERT_TRUE(session->WaitFor(
          [&] {
            row = LastPromptRow(*session);
            if (session->Columns() != width || row == 0) return false;
            std::string shown;
            for (int at = row; at <= session->Rows() && shown.size() < laidOut.size(); ++at) {
              shown += session->RowText(at);
            }
            const int cells = kPromptLength + static_cast<int>(reply.size());
            return shown.substr(0, laidOut.size()) == laidOut &&
                   session->CursorPosition() ==
                       GridPosition{row + cells / width, cells % width + 1};
          },
          3s))
          << session->Describe();
      EXPECT_EQ(PromptCount(*session), 1) << session->Describe();
      // The list stays above the prompt, where it was.
      EXPECT_EQ(row, 8) << session->Describe();
      EXPECT_EQ(Row(*session, 7), "T-Text editor") << session->Describe();
      // (tmux's capture of a pane leaves out the colours of the blanks that
      // end a row.)
      if (session->Emulated()) {
        EXPECT_EQ(RowsOffTheBoardsBackground(*session), "") << session->Describe();
      }
      // Nothing of the old rows is left below the reply.
      const int lastRow = row + (kPromptLength + static_cast<int>(reply.size())) / width;
      for (int below = lastRow + 1; below <= lastRow + 3; ++below) {
        EXPECT_EQ(Row(*session, below), "") << "row " << below << "\n" << session->Describe();
      }
      // Erased, not written with blanks: kitty takes blanks for text when it
      // wraps lines anew, and then puts its cursor rows and columns off.
      if (VirtualScreen* screen = session->Emulated()) {
        const int endColumn = (kPromptLength + static_cast<int>(reply.size())) % width + 1;
        for (int at = lastRow; at <= lastRow + 3; ++at) {
          int written = 0;
          for (int column = at == lastRow ? endColumn + 1 : 1; column <= width; ++column) {
            if (!screen->CellAt(at, column).erased) ++written;
          }
          EXPECT_EQ(written, 0) << "blanks written on row " << at << "\n" << session->Describe();
        }
      }
    }
    session->Type(keys::Ctrl('u'));
    session->Type(keys::kEnter);
    ASSERT_TRUE(session->WaitFor([&] { return PromptCount(*session) == 2; }))
        << session->Describe();
    QuitAndExpectCleanEnd(*session);
  }
}

// A narrowing that wraps the prompt itself, then widening again: the whole
// prompt is drawn again with the reply, on one row, not only its part that
// stood on the reply's row. tmux wraps the line anew both ways and keeps the
// cursor's row (at the first narrowing it pushes the prompt's start up out of
// the screen and at the widening brings it back); libvterm cuts the rows and
// its Konsole stand-in pushes the rows below down.
TEST(Resize, WideningAfterANarrowingThatWrappedThePromptShowsItOnceWithTheReply) {
  struct Case {
    Emulator emulator;
    bool rewrapLines;
  };
  for (const Case& terminal : {Case{Emulator::kLibvterm, false}, Case{Emulator::kLibvterm, true},
                               Case{Emulator::kTmux, false}}) {
    SCOPED_TRACE(std::string(EmulatorName(terminal.emulator)) +
                 (terminal.rewrapLines ? " wrapping lines anew as Konsole" : ""));
    const SampleBoard board;
    PtyOptions options = board.Options();
    if (terminal.rewrapLines) options.rewrapLinesOnResize = VirtualScreen::Rewrap::kKonsole;
    const auto session = StartSession(terminal.emulator, options);
    ASSERT_TRUE(AtFirstPrompt(*session)) << session->Describe();
    session->Type("hello world");
    ASSERT_TRUE(session->WaitFor([&] { return Row(*session, 1).ends_with(">hello world"); }))
        << session->Describe();
    const std::string laidOut = Row(*session, 1);
    ASSERT_EQ(laidOut.size(), static_cast<std::size_t>(kPromptLength) + 11);

    session->Resize(30, 25);
    int row = 0;
    ASSERT_TRUE(session->WaitFor(
        [&] {
          row = RowShowing(*session, "BBS>hello world");
          return session->Columns() == 30 && row > 1 &&
                 session->RowText(row - 1) == laidOut.substr(0, 30) &&
                 Row(*session, row) == laidOut.substr(30) &&
                 session->CursorPosition() == GridPosition{row, kPromptLength + 12 - 30};
        },
        3s))
        << session->Describe();

    session->Resize(80, 25);
    ASSERT_TRUE(session->WaitFor(
        [&] {
          row = LastPromptRow(*session);
          return session->Columns() == 80 && row != 0 && Row(*session, row) == laidOut &&
                 session->CursorPosition() == GridPosition{row, kPromptLength + 12};
        },
        3s))
        << session->Describe();
    EXPECT_EQ(PromptCount(*session), 1) << session->Describe();
    for (int at = 1; at <= session->Rows(); ++at) {
      if (at == row) continue;
      EXPECT_EQ(Row(*session, at).find("hello"), std::string::npos) << "row " << at << "\n"
                                                                    << session->Describe();
    }
    // The next key goes after the reply.
    session->Type("!");
    ASSERT_TRUE(session->WaitFor([&] { return Row(*session, row) == laidOut + "!"; }))
        << session->Describe();
    session->Type(keys::Ctrl('u'));
    QuitAndExpectCleanEnd(*session);
  }
}

// The program as a job of job_shell, a job-control shell in miniature.
class JobUnderShell {
 public:
  explicit JobUnderShell(Emulator emulator) {
    PtyOptions options = board.Options();
    options.arguments = {KELVANE_DRIVER_DIR "/job_shell", PidFile().string(), KELVANE_BINARY};
    session = StartSession(emulator, options);
  }

  // Once the program's prompt is there.
  std::optional<pid_t> Started() {
    if (!AtFirstPrompt(*session)) return std::nullopt;
    if (!session->WaitFor([&] { return std::filesystem::exists(PidFile()); })) return std::nullopt;
    std::ifstream file(PidFile());
    int pid = 0;
    if (!(file >> pid) || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
  }

  TerminalSession& Session() { return *session; }

 private:
  std::filesystem::path PidFile() const { return scratch.Path() / "job.pid"; }

  const SampleBoard board;
  const TempDirectory scratch;
  std::unique_ptr<TerminalSession> session;
};

TEST(Continue, KeepsWhatTheShellWroteAndShowsTheReplyBelowIt) {
  for (const Emulator emulator : kEveryEmulator) {
    SCOPED_TRACE(EmulatorName(emulator));
    JobUnderShell job(emulator);
    TerminalSession& session = job.Session();
    const std::optional<pid_t> kelvane = job.Started();
    ASSERT_TRUE(kelvane) << session.Describe();
    session.Type("q");
    ASSERT_TRUE(session.WaitFor([&] { return Row(session, 1).ends_with(">q"); }))
        << session.Describe();
    ASSERT_EQ(kill(*kelvane, SIGTSTP), 0);
    ASSERT_TRUE(session.WaitForRowText(2, "[job stopped]")) << session.Describe();

    session.Type("fg\r");
    // The shell's lines stay; the prompt and the reply come again below them,
    // with the cursor after the reply.
    ASSERT_TRUE(session.WaitFor(
        [&] {
          return LastPromptRow(session) == 4 && Row(session, 4).ends_with(">q") &&
                 session.CursorPosition() == GridPosition{4, kPromptLength + 2};
        },
        3s))
        << session.Describe();
    EXPECT_EQ(Row(session, 2), "[job stopped]");
    EXPECT_EQ(Row(session, 3), "fg");
    EXPECT_TRUE(Row(session, 1).ends_with(">q"));
    session.Type(keys::kBackspace);
    QuitAndExpectCleanEnd(session);
  }
}

}  // namespace
}  // namespace kelvane::testing
