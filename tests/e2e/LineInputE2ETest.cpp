// The line input as a person sees it: the reply driver on the real stack in a
// pseudo-terminal shown by a terminal emulator, and with redirected standard
// input and output, byte for byte.

#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"

namespace kelvane::testing {
namespace {

const std::string kDriver = std::string(KELVANE_DRIVER_DIR) + "/reply_driver";

// Each operation is one command-line argument of the driver. Standard error goes to a pipe of the
// test's own, so the "reply ..." lines can be compared exactly and never land on the screen under
// test.
PtyOptions DriverOptions(std::vector<std::string> operations) {
  PtyOptions options;
  options.arguments = {kDriver};
  options.arguments.insert(options.arguments.end(), operations.begin(), operations.end());
  options.captureStandardError = true;
  return options;
}

// Waits until the program has shown its cursor (only a reply does) and the
// cursor stands at a place.
bool WaitForCursor(PtyProgram& program, GridPosition at) {
  return program.WaitFor(
      [&] {
        // The search covers the output since the start, so it stays true once a reply has shown
        // the cursor. Without it, a cursor that the emulator shows at {1, 1} from the beginning
        // could match before the program is ready for keys. The other two conditions look at the
        // screen as it is now.
        return program.Output().find("\x1b[?25h") != std::string::npos &&
               program.Screen().CursorVisible() && program.Screen().CursorPosition() == at;
      },
      kDefaultTimeout, "the cursor shown for a reply");
}

// A row as shown, without its trailing blanks.
std::string Row(PtyProgram& program, int row) {
  std::string text = program.Screen().RowText(row);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased and the row reads as "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The comparison is with the trimmed row: a text that ends in a blank can never match and would
// run into the timeout.
bool WaitForRow(PtyProgram& program, int row, std::string_view text) {
  return program.WaitFor(
      [&] { return Row(program, row) == text; }, kDefaultTimeout,
      "row " + std::to_string(row) + " to read exactly \"" + std::string(text) + "\"");
}

// The hit-any-key prompt drops keys typed while it comes up; keys are typed
// until one is taken and the program ends.
std::optional<ExitStatus> HitKeysUntilExit(PtyProgram& program) {
  // Twenty tries of half a second each bound the wait to about ten seconds; the wait for the exit
  // is also the gap between two keys.
  for (int attempt = 0; attempt < 20; ++attempt) {
    program.Type("x");
    if (auto status = program.WaitForExit(Milliseconds(500))) return status;
  }
  // An empty result makes the caller's ASSERT_TRUE fail there, with the screen described.
  return std::nullopt;
}

TEST(LineInputE2E, ReplyWrapsOverTwoRowsAndEnterLeavesFromTheCursorsRow) {
  // The 75 dashes leave columns 76 to 80 free on the first row: "abcde" fits there, "fghij" goes
  // on to row 2 and the cursor ends at {2, 6}. The ">" printed after the reply marks where Enter
  // left the cursor.
  PtyProgram program(DriverOptions({"clear", "print " + std::string(75, '-'), "text", "print >"}));
  ASSERT_TRUE(WaitForCursor(program, {1, 76})) << program.Describe();
  program.Type("abcdefghij");
  ASSERT_TRUE(WaitForCursor(program, {2, 6})) << program.Describe();
  EXPECT_EQ(Row(program, 1), std::string(75, '-') + "abcde");
  EXPECT_EQ(Row(program, 2), "fghij");
  // Back to the first row, then Enter: the next output starts on the second.
  program.Type(keys::kHome);
  ASSERT_TRUE(WaitForCursor(program, {1, 76})) << program.Describe();
  program.Type(keys::kEnter);
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  // Enter takes the whole reply, although the cursor stood on its first character.
  EXPECT_EQ(program.StandardError(), "reply abcdefghij\n");
  // The ">" has replaced only the "f": Enter moved to the start of row 2 and erased nothing of the
  // wrapped reply.
  EXPECT_EQ(Row(program, 2), ">ghij");
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

TEST(LineInputE2E, EscErasesTheShownReply) {
  PtyProgram program(DriverOptions({"clear", "print Name: ", "text"}));
  ASSERT_TRUE(WaitForCursor(program, {1, 7})) << program.Describe();
  program.Type("Night Owl");
  ASSERT_TRUE(WaitForRow(program, 1, "Name: Night Owl")) << program.Describe();
  program.Type(keys::kEscape);
  // Row() trims the blank after "Name:", so the cursor at column 7, just past the six characters
  // of the prompt, is what shows that the prompt was left whole.
  ASSERT_TRUE(program.WaitFor([&] {
    return Row(program, 1) == "Name:" && program.Screen().CursorPosition() == GridPosition{1, 7};
  })) << program.Describe();
  // A reply of "Q" alone shows that Esc emptied the reply itself and not just its picture on the
  // screen.
  program.Type("Q");
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  EXPECT_EQ(program.StandardError(), "reply Q\n");
}

TEST(LineInputE2E, InsertModeShowsTheBlockCursorAndShiftsTheRest) {
  PtyProgram program(DriverOptions({"clear", "text"}));
  ASSERT_TRUE(WaitForCursor(program, {1, 1})) << program.Describe();
  EXPECT_EQ(program.Screen().CursorShape(), CursorLook::kUnderline);
  EXPECT_TRUE(program.Screen().CursorBlinking());
  program.Type("world");
  program.Type(keys::kHome);
  program.Type(keys::kInsert);
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Screen().CursorShape() == CursorLook::kBlock && program.Screen().CursorVisible();
  })) << program.Describe();
  EXPECT_TRUE(program.Screen().CursorBlinking());
  // Six characters typed before "world" push it from column 1 to column 7, where the cursor then
  // stands on the "w".
  program.Type("hello ");
  ASSERT_TRUE(WaitForRow(program, 1, "hello world")) << program.Describe();
  ASSERT_TRUE(WaitForCursor(program, {1, 7})) << program.Describe();
  // Left ends insert mode: the underline again, and typing overwrites.
  program.Type(keys::kLeft);
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Screen().CursorShape() == CursorLook::kUnderline &&
           program.Screen().CursorPosition() == GridPosition{1, 6};
  })) << program.Describe();
  // The cursor is on the blank at column 6, which the underscore replaces. Were insert mode still
  // on, the reply would be "hello_ world".
  program.Type("_");
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  EXPECT_EQ(program.StandardError(), "reply hello_world\n");
}

TEST(LineInputE2E, A255ByteReplyBeepsAtOneMoreCharacter) {
  PtyProgram program(DriverOptions({"clear", "text"}));
  ASSERT_TRUE(WaitForCursor(program, {1, 1})) << program.Describe();
  const std::string full(255, 'z');
  program.Type(full);
  // 255 characters are three full rows of 80 and 15 more, so the cursor stands at column 16 of row
  // 4.
  ASSERT_TRUE(WaitForCursor(program, {4, 16})) << program.Describe();
  // No beep so far: the 255th character was still accepted.
  EXPECT_EQ(program.Screen().BellCount(), 0);
  program.Type("y");
  ASSERT_TRUE(program.WaitFor([&] { return program.Screen().BellCount() == 1; }))
      << program.Describe();
  EXPECT_EQ(Row(program, 4), std::string(15, 'z'));
  // Removing one character makes room for exactly one: 254 times "z" and the "y" are 255 again.
  program.Type(keys::kBackspace);
  program.Type("y");
  ASSERT_TRUE(WaitForRow(program, 4, std::string(14, 'z') + "y")) << program.Describe();
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  EXPECT_EQ(program.StandardError(), "reply " + std::string(254, 'z') + "y\n");
}

TEST(LineInputE2E, CtrlTShowsTheKeyNumbersOnTheLastRow) {
  PtyProgram program(DriverOptions({"clear", "text"}));
  ASSERT_TRUE(WaitForCursor(program, {1, 1})) << program.Describe();
  program.Type("a");
  program.Type(keys::Ctrl('t'));
  // The numbers stand eight columns apart, from column 1 to column 73 for the 10.
  ASSERT_TRUE(WaitForRow(
      program, 25, "1       2       3       4       5       6       7       8       9       10"))
      << program.Describe();
  // Drawing the last row must bring the cursor back to the reply, here behind the "a".
  ASSERT_TRUE(WaitForCursor(program, {1, 2})) << program.Describe();
  program.Type(keys::Ctrl('t'));
  ASSERT_TRUE(program.WaitFor([&] { return Row(program, 25).empty(); })) << program.Describe();
  program.Type("b");
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  // Neither Ctrl-T became part of the reply, and the "a" typed before them was kept.
  EXPECT_EQ(program.StandardError(), "reply ab\n");
}

TEST(LineInputE2E, CtrlCAfterAbcBreaksOffRightAfterTheReply) {
  PtyProgram program(DriverOptions({"clear", "print > ", "text", "print never"}));
  ASSERT_TRUE(WaitForCursor(program, {1, 3})) << program.Describe();
  program.Type("abc");
  // With the cursor back at the start of the reply, *Break* would overwrite "abc" if it were
  // written at the cursor; it has to go behind the reply's end.
  program.Type(keys::kHome);
  program.Type(keys::Ctrl('c'));
  ASSERT_TRUE(WaitForRow(program, 1, "> abc*Break*")) << program.Describe();
  ASSERT_TRUE(WaitForRow(program, 2, "Hit any key to return to system")) << program.Describe();
  const auto status = HitKeysUntilExit(program);
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  // The reply was broken off before Enter, so the driver reported none.
  EXPECT_EQ(program.StandardError(), "");
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

TEST(LineInputE2E, SigintFromOutsideIsTheBreakKey) {
  PtyProgram program(DriverOptions({"clear", "print > ", "text"}));
  ASSERT_TRUE(WaitForCursor(program, {1, 3})) << program.Describe();
  program.Type("ab");
  // A signal is not queued behind the typed bytes as a key would be. Both characters must be on
  // the screen before it is sent, or *Break* could come before the "b".
  ASSERT_TRUE(WaitForCursor(program, {1, 5})) << program.Describe();
  program.Signal(SIGINT);
  ASSERT_TRUE(WaitForRow(program, 1, "> ab*Break*")) << program.Describe();
  const auto status = HitKeysUntilExit(program);
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
}

TEST(LineInputE2E, RedoFromStartAndNumberMessagesOnTheScreen) {
  PtyProgram program(DriverOptions({"clear", "number"}));
  ASSERT_TRUE(WaitForCursor(program, {1, 1})) << program.Describe();
  program.Type("12abc");
  program.Type(keys::kEnter);
  // Enter leaves row 1, row 2 stays blank and the message is on row 3, so the number is asked for
  // again on row 4.
  ASSERT_TRUE(WaitForRow(program, 3, "Redo from start")) << program.Describe();
  ASSERT_TRUE(WaitForCursor(program, {4, 1})) << program.Describe();
  // 1e39 is beyond the largest 32-bit float, about 3.4e38. It is typed on row 4, and the two
  // messages follow on rows 6 and 7, again after a blank row.
  program.Type("1e39");
  program.Type(keys::kEnter);
  ASSERT_TRUE(WaitForRow(program, 6, "Overflow")) << program.Describe();
  ASSERT_TRUE(WaitForRow(program, 7, "Redo from start")) << program.Describe();
  program.Type(" 12.7 ");
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  // The blanks around the number are not part of the reply.
  EXPECT_EQ(program.StandardError(), "reply 12.7\n");
  EXPECT_EQ(Row(program, 5), "");
}

TEST(LineInputE2E, TypedUtf8CharactersArriveAsTheirCodePage437Bytes) {
  PtyProgram program(DriverOptions({"clear", "text"}));
  ASSERT_TRUE(WaitForCursor(program, {1, 1})) << program.Describe();
  // é, a box corner, an arrow glyph (byte 27, not Esc) and the euro sign,
  // which code page 437 lacks: a beep.
  program.Type("\xc3\xa9\xe2\x95\x94\xe2\x86\x90\xe2\x82\xac");
  ASSERT_TRUE(program.WaitFor([&] { return program.Screen().BellCount() == 1; }))
      << program.Describe();
  // Three characters for four typed: the euro sign took no cell.
  ASSERT_TRUE(WaitForRow(program, 1, "\xc3\xa9\xe2\x95\x94\xe2\x86\x90")) << program.Describe();
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  // The driver writes these bytes as backslash escapes: 0x82 for the é, 0xC9 for the corner and
  // 0x1B for the arrow.
  EXPECT_EQ(program.StandardError(), "reply \\x82\\xC9\\x1B\n");
}

TEST(LineInputE2E, RedirectedInputAndOutputGiveExactBytes) {
  PtyOptions options = DriverOptions({"text > ", "number # ", "text"});
  options.standardInput = StandardInput::kBytes;
  // "b," is refused for its comma and "12abc" as no number, so "q" and "7" answer the repeated
  // questions. The last reply is Esc, "ab", a backspace and "c", which gives "ac". The literal is
  // split because a hex escape takes every hex digit after it: "\x1b" directly before "ab" would
  // be read as one number.
  options.standardInputBytes =
      "b,\rq\r12abc\r\n7\r\x1b"
      "ab\x08"
      "c\r";
  options.captureStandardOutput = true;
  PtyProgram program(options);
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  // Each reply is written in its final form, with no trace of the Esc, the "b" or the backspace.
  // The line feed after "12abc" adds neither a line nor a character to the next reply.
  EXPECT_EQ(program.StandardOutput(),
            "> b,\r\n\r\nRedo from start\r\n> q\r\n"
            "# 12abc\r\n\r\nRedo from start\r\n# 7\r\n"
            "ac\r\n");
  // Refused replies are not reported: the driver sees just the one that was accepted for each
  // operation.
  EXPECT_EQ(program.StandardError(), "reply q\nreply 7\nreply ac\n");
}

TEST(LineInputE2E, RedirectedInputEndingBeforeEnterIsError62) {
  PtyOptions options = DriverOptions({"text > "});
  options.standardInput = StandardInput::kBytes;
  // There is no Enter before the end of the input, so "abc" is never a reply and does not appear
  // in the output either.
  options.standardInputBytes = "abc";
  options.captureStandardOutput = true;
  PtyProgram program(options);
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  // The exit status is the number of the error.
  EXPECT_EQ(*status, ExitStatus::Code(62));
  EXPECT_EQ(program.StandardOutput(),
            "> \r\nInput past end of file in module KELVANE  at address 0000:0000\r\n");
}

TEST(LineInputE2E, RedirectedInputIsEchoedOnTheTerminal) {
  PtyOptions options = DriverOptions({"clear", "print > ", "text"});
  options.standardInput = StandardInput::kBytes;
  // The backspace removes the "d" and the "D" replaces it. The literal is split here too, as "D"
  // is a hex digit.
  options.standardInputBytes =
      "typed\x08"
      "D\r";
  PtyProgram program(options);
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  EXPECT_EQ(program.StandardError(), "reply typeD\n");
  EXPECT_EQ(Row(program, 1), "> typeD");
}

TEST(LineInputE2E, RedirectedOutputGetsTheReplyOnceAndTheScreenItsEcho) {
  PtyOptions options = DriverOptions({"clear", "text > ", "text"});
  options.captureStandardOutput = true;
  PtyProgram program(options);
  // The prompt "> " goes to the redirected output and not to the screen, so the echo starts at
  // column 1.
  ASSERT_TRUE(WaitForCursor(program, {1, 1})) << program.Describe();
  program.Type("abx");
  program.Type(keys::kBackspace);
  program.Type("c");
  ASSERT_TRUE(WaitForRow(program, 1, "abc")) << program.Describe();
  program.Type(keys::kEnter);
  // The screen's own line ending: the next reply is echoed on the next row.
  ASSERT_TRUE(WaitForCursor(program, {2, 1})) << program.Describe();
  program.Type("d");
  program.Type(keys::kEnter);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  // The redirected output has the prompt and the finished reply, without the "x" that was typed
  // and removed.
  EXPECT_EQ(program.StandardOutput(), "> abc\r\nd\r\n");
  EXPECT_EQ(Row(program, 2), "d");
}

}  // namespace
}  // namespace kelvane::testing
