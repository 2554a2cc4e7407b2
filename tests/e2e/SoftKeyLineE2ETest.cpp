// The soft-key line on every emulator once the text window has scrolled: the
// window is then the scrolling region, rows 1 to 24, whose bottom margin stops
// a cursor moved down by steps. The line must still be drawn on row 25 and
// the cursor come back where the reply goes on.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "harness/TerminalKeys.h"
#include "harness/TerminalSession.h"
#include "support/SampleBoard.h"

namespace kelvane::testing {
namespace {

const std::regex kPromptPattern(
    R"(^[0-9]{2}:[0-5][0-9]:[0-5][0-9]:[01][0-9]-[0-3][0-9]-[0-9]{4}:Night Owl BBS>)");
constexpr int kPromptLength = 34;

bool ShowsSoftKeys(TerminalSession& session, int row) {
  return session.RowText(row).starts_with("1       2");
}

int LastPromptRow(TerminalSession& session) {
  for (int row = session.Rows(); row >= 1; --row) {
    if (std::regex_search(session.RowText(row), kPromptPattern)) return row;
  }
  return 0;
}

void Reply(TerminalSession& session, std::string_view reply) {
  session.Type(reply);
  session.Type(keys::kEnter);
}

// The utility menu twice, then left: the window has scrolled, and the prompt
// stands on row 24.
void ScrollTheWindow(TerminalSession& session) {
  ASSERT_TRUE(session.WaitFor([&] { return LastPromptRow(session) == 1; })) << session.Describe();
  Reply(session, "e");
  ASSERT_TRUE(session.WaitForText("Enter external utility : ")) << session.Describe();
  Reply(session, "");
  Reply(session, "0");
  ASSERT_TRUE(session.WaitFor([&] { return LastPromptRow(session) == 24; })) << session.Describe();
}

void QuitAndExpectCleanEnd(TerminalSession& session) {
  session.Type(keys::Ctrl('u'));
  Reply(session, "q");
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
}

TEST(SoftKeyLine, IsDrawnOnTheLastRowAfterTheWindowScrolled) {
  for (const Emulator emulator : kEveryEmulator) {
    SCOPED_TRACE(EmulatorName(emulator));
    const SampleBoard board;
    const auto session = StartSession(emulator, board.Options());
    ASSERT_NO_FATAL_FAILURE(ScrollTheWindow(*session));

    session->Type(keys::Ctrl('t'));
    ASSERT_TRUE(session->WaitFor([&] { return ShowsSoftKeys(*session, 25); }))
        << session->Describe();
    EXPECT_FALSE(ShowsSoftKeys(*session, 24)) << session->Describe();
    EXPECT_TRUE(session->WaitFor([&] {
      return session->CursorPosition() == GridPosition{24, kPromptLength + 1};
    })) << session->Describe();

    // The list of commands clears the window first.
    Reply(*session, "?");
    ASSERT_TRUE(session->WaitFor([&] {
      return session->RowText(1).starts_with("This version's commands are:") &&
             LastPromptRow(*session) == 8;
    })) << session->Describe();
    EXPECT_TRUE(ShowsSoftKeys(*session, 25)) << session->Describe();
    for (int row = 1; row <= 24; ++row) {
      EXPECT_FALSE(ShowsSoftKeys(*session, row)) << "row " << row << "\n" << session->Describe();
    }
    QuitAndExpectCleanEnd(*session);
  }
}

// A reply the line input refuses is asked for again on the row below "Redo
// from start", the window's last; the soft-key line switched on and off there
// leaves the cursor where the reply goes.
TEST(SoftKeyLine, SwitchedOnAndOffLeavesTheCursorWhereTheReplyGoes) {
  for (const Emulator emulator : kEveryEmulator) {
    SCOPED_TRACE(EmulatorName(emulator));
    const SampleBoard board;
    const auto session = StartSession(emulator, board.Options());
    ASSERT_NO_FATAL_FAILURE(ScrollTheWindow(*session));

    Reply(*session, "b,");
    ASSERT_TRUE(session->WaitFor([&] {
      return session->RowText(23).starts_with("Redo from start") &&
             session->CursorPosition() == GridPosition{24, 1};
    })) << session->Describe();
    session->Type(keys::Ctrl('t'));
    ASSERT_TRUE(session->WaitFor([&] { return ShowsSoftKeys(*session, 25); }))
        << session->Describe();
    EXPECT_FALSE(ShowsSoftKeys(*session, 24)) << session->Describe();
    session->Type(keys::Ctrl('t'));
    ASSERT_TRUE(session->WaitFor([&] { return !ShowsSoftKeys(*session, 25); }))
        << session->Describe();
    session->Type("x");
    EXPECT_TRUE(session->WaitFor([&] {
      return session->RowText(24).starts_with("x ") &&
             session->CursorPosition() == GridPosition{24, 2};
    })) << session->Describe();
    EXPECT_TRUE(session->RowText(23).starts_with("Redo from start")) << session->Describe();
    QuitAndExpectCleanEnd(*session);
  }
}

}  // namespace
}  // namespace kelvane::testing
