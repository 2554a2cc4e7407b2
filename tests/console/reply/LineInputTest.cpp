/*
 * Plays scripted keys into a LineInput and compares the line it returns with what a recording
 * terminal and an output stream were left holding. A test queues its whole script first and then
 * calls EditReply or one of the Read calls. A hook on the keyboard's wait notes cursor, shape and
 * flush state in seen, so seen[0] is the view before the first burst and seen[n] the view after n
 * bursts. The EditReply tests cover editing keys, the 255-byte limit, wrapping, resizes and the
 * watch. The ReadReply tests cover prompts, asking again and redirection, where a second fixture
 * feeds bytes through a real pipe.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/KelvaneError.h"
#include "console/posix/terminal/RedirectedKeyboard.h"
#include "console/reply/LineInput.h"
#include "support/ErrorOf.h"
#include "support/RecordingTerminal.h"
#include "support/ReplyNumberParser.h"
#include "support/ScriptedKeyboard.h"
#include "support/StringOutputStream.h"

namespace kelvane {
namespace {

using testing::ParseReplyNumber;
using testing::RecordingTerminal;
using testing::ScriptedKeyboard;
using testing::StringOutputStream;
using CallKind = testing::TerminalCall::Kind;

const Key kEnter = ByteKey(13);
const Key kEsc = ByteKey(27);
const Key kBackspace = ByteKey(8);
const Key kTab = ByteKey(9);
const Key kHome = NamedKey(KeyName::kHome);
const Key kEnd = NamedKey(KeyName::kEnd);
const Key kLeft = NamedKey(KeyName::kLeft);
const Key kRight = NamedKey(KeyName::kRight);
const Key kInsert = NamedKey(KeyName::kInsert);
const Key kDelete = NamedKey(KeyName::kDelete);
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};

// Keeps the low five bits, as a terminal does for Ctrl with a letter: 'H' is 0x48 and gives 8, 'I'
// is 0x49 and gives 9. Ctrl('H') is therefore the same byte key as kBackspace, and Ctrl('I') the
// same as kTab.
Key Ctrl(char letter) { return ByteKey(static_cast<std::uint8_t>(letter & 0x1F)); }

// A piece of a key script: text typed as byte keys, or one key.
using Stroke = std::variant<std::string_view, Key>;

// What the operator saw at one wait for a key.
struct Seen {
  ScreenPosition cursor;
  CursorShape shape;
  // True when the last call the terminal had recorded at that wait was a flush. Hooks that do not
  // check this store true, so the field means something only with the hook the Console constructor
  // installs.
  bool flushed;
};

// The line input on a started 80 by 25 screen over a recording terminal.
struct Console {
  // The wait hook captures this, so a Console has to stay at the address where it was built. The
  // screen is started before a test can print or edit on it.
  explicit Console(bool inputIsConsole = true, bool outputIsConsole = true,
                   ScreenSize size = {80, 25})
      : terminal(size),
        screen(terminal, output, outputIsConsole),
        input(screen, keys, inputIsConsole, outputIsConsole, ParseReplyNumber) {
    screen.StartScreen();
    keys.OnWait([this] {
      // Looks only at the last recorded call: anything drawn after the final flush would leave
      // another kind of call at the back and turn this false.
      const bool flushed =
          !terminal.Calls().empty() && terminal.Calls().back().kind == CallKind::kFlush;
      seen.push_back({terminal.Cursor(), terminal.Shape(), flushed});
    });
  }
  // Strokes typed in one burst, then a pause.
  Console& Burst(std::initializer_list<Stroke> strokes) {
    // Only queues the keys; nothing is edited until the test calls into input. A text stroke goes
    // in as one run of byte keys, a Key as a single press.
    for (const Stroke& stroke : strokes) {
      if (const auto* text = std::get_if<std::string_view>(&stroke)) {
        keys.Type(*text);
      } else {
        keys.Press(std::get<Key>(stroke));
      }
    }
    // Ends the burst, so that the next one is met at a wait of its own. Indexes into seen count
    // these pauses, and so does the grouping of typed-ahead characters.
    keys.Pause();
    return *this;
  }
  // Each stroke in a burst of its own, as typed one at a time.
  Console& Strokes(const std::vector<Stroke>& strokes) {
    // A text of several characters is still one stroke and stays together: {"abc", kHome} makes
    // two bursts, not four.
    for (const Stroke& stroke : strokes) Burst({stroke});
    return *this;
  }
  // Runs the change (a resize, a continue) at the wait for a key with that
  // number, counted from 1, before what was seen there is noted.
  void AtWait(int wait, std::function<void()> change) {
    // The count lives in the closure and starts when the hook is installed, so call this before
    // the edit begins. The hook takes the place of the constructor's, which keeps seen at one
    // entry a wait. Because the change runs first, the entry for that wait shows the screen as the
    // change left it, before another key is taken.
    keys.OnWait([this, wait, change = std::move(change), waits = 0]() mutable {
      if (++waits == wait) change();
      seen.push_back({terminal.Cursor(), terminal.Shape(), true});
    });
  }
  // Flushes first, so that output the screen still holds reaches the terminal. The text ends at
  // the last character that is not a blank, so a test that cares about trailing blanks has to ask
  // the terminal itself.
  std::string Row(int row) {
    screen.Flush();
    return terminal.RowText(row);
  }

  // Members are built in this order: the screen is handed terminal and output, and the input is
  // handed screen and keys, so each of those has to stand above its user.
  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen;
  ScriptedKeyboard keys;
  LineInput input;
  std::vector<Seen> seen;
};

using testing::ErrorOf;

struct EditCase {
  const char* name;
  std::vector<Stroke> strokes;  // each stroke typed on its own, then Enter
  std::string line;
  // Columns count from 1 and the reply starts in column 1, so with the cursor after "abc" this is
  // 4.
  int cursorColumn;  // where the cursor showed at the wait before Enter
  CursorShape shape = CursorShape::kNormal;
  int beeps = 0;
};

// Each case types on an empty line in overwrite mode, the mode an edit starts in: Home then x
// turns "abc" into "xbc", and only after Insert into "xabc". Tab fills with blanks to the next
// multiple of eight: "ab" grows to 8 bytes with the cursor at 9, and 8 bytes grow to 16 with the
// cursor at 17. The long list of beeping keys holds 21 keys after the "a", one beep for each, and
// leaves line and cursor alone.
TEST(EditReply, KeyTable) {
  const std::vector<EditCase> cases = {
      {"typed characters", {"a", "b", "c"}, "abc", 4},
      {"Backspace", {"abc", kBackspace}, "ab", 3},
      {"Ctrl-H", {"abc", Ctrl('H')}, "ab", 3},
      {"Backspace at the start deletes under the cursor", {"abc", kHome, kBackspace}, "bc", 1},
      {"Backspace on an empty line", {kBackspace}, "", 1},
      {"Delete", {"abc", kLeft, kLeft, kDelete}, "ac", 2},
      {"Delete at the end", {"abc", kDelete}, "abc", 4},
      {"Esc", {"abc", kEsc}, "", 1},
      {"Ctrl-U", {"abc", Ctrl('U')}, "", 1},
      {"Ctrl-E", {"abcdef", kHome, kRight, kRight, Ctrl('E')}, "ab", 3},
      {"Ctrl-End", {"abcdef", kLeft, kLeft, NamedKey(KeyName::kEnd, kCtrl)}, "abcd", 5},
      {"Home overwrites from the start", {"abc", kHome, "x"}, "xbc", 2},
      {"Ctrl-K", {"abc", Ctrl('K')}, "abc", 1},
      {"End", {"abc", kHome, kEnd, "d"}, "abcd", 5},
      {"Ctrl-N", {"abc", kHome, Ctrl('N')}, "abc", 4},
      {"Left", {"abc", kLeft, "x"}, "abx", 4},
      {"Ctrl-]", {"abc", ByteKey(29), ByteKey(29)}, "abc", 2},
      {"Left at the start", {"ab", kHome, kLeft}, "ab", 1},
      {"Right", {"abc", kHome, kRight, "x"}, "axc", 3},
      {"Ctrl-\\", {"abc", kHome, ByteKey(28)}, "abc", 2},
      {"Right at the end types a blank", {"ab", kRight}, "ab ", 4},
      {"Shift-Right is Right", {"ab", NamedKey(KeyName::kRight, kShift)}, "ab ", 4},
      {"Ctrl-Left to the word before", {"one two", NamedKey(KeyName::kLeft, kCtrl)}, "one two", 5},
      {"Ctrl-B over separators", {"one, two  ", Ctrl('B'), Ctrl('B')}, "one, two  ", 1},
      {"Ctrl-B with no word before", {"  ", Ctrl('B')}, "  ", 1},
      {"Ctrl-Right to the next word",
       {"one two three", kHome, kRight, NamedKey(KeyName::kRight, kCtrl)},
       "one two three",
       5},
      {"Ctrl-F to the end", {"one two", kLeft, kLeft, Ctrl('F')}, "one two", 8},
      {"Tab", {"ab", kTab}, "ab      ", 9},
      {"Ctrl-I at a tab stop", {"abcdefgh", Ctrl('I')}, "abcdefgh        ", 17},
      {"Insert", {"abc", kHome, kInsert, "x"}, "xabc", 2, CursorShape::kInsert},
      {"Ctrl-R twice", {"abc", kHome, Ctrl('R'), Ctrl('R'), "x"}, "xbc", 2},
      {"Backspace keeps insert mode", {"abc", kInsert, kBackspace}, "ab", 3, CursorShape::kInsert},
      {"Left ends insert mode", {"abc", kInsert, kLeft, "x"}, "abx", 4},
      {"Ctrl-J does nothing and ends insert mode", {"ab", kInsert, Ctrl('J')}, "ab", 3},
      {"Ctrl-T lets the reply go on", {"ab", Ctrl('T'), "c", Ctrl('T')}, "abc", 4},
      {"Ctrl letters typed as characters",
       {Ctrl('A'), Ctrl('D'), Ctrl('O'), Ctrl('P'), Ctrl('Q'), Ctrl('S'), Ctrl('V'), Ctrl('W'),
        Ctrl('X'), Ctrl('Y'), Ctrl('Z'), ByteKey(127)},
       "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f",
       13},
      {"a glyph of a control byte is typed", {Key{KeyName::kGlyph, 27, 0, {}}}, "\x1b", 2},
      {"high bytes are typed", {ByteKey(0x82), ByteKey(0xDB), ByteKey(0xFF)}, "\x82\xdb\xff", 4},
      {"F1 to F12 do nothing", {"a", FunctionKey(1), FunctionKey(12)}, "a", 2},
      {"other Alt keys do nothing",
       {"a", ByteKey(',', kAlt), NamedKey(KeyName::kUp, kAlt)},
       "a",
       2},
      {"beeping keys",
       {"a",
        NamedKey(KeyName::kUp),
        NamedKey(KeyName::kDown),
        NamedKey(KeyName::kPageUp),
        NamedKey(KeyName::kPageDown),
        NamedKey(KeyName::kHome, kCtrl),
        NamedKey(KeyName::kPageUp, kCtrl),
        NamedKey(KeyName::kPageDown, kCtrl),
        NamedKey(KeyName::kShiftTab),
        Ctrl('G'),
        Ctrl('L'),
        ByteKey(30),
        ByteKey(31),
        NamedKey(KeyName::kCtrl2),
        ByteKey('x', kAlt),
        ByteKey('7', kAlt),
        ByteKey('-', kAlt),
        ByteKey('=', kAlt),
        FunctionKey(1, kShift),
        FunctionKey(5, kCtrl),
        FunctionKey(12, kAlt),
        NamedKey(KeyName::kNoGlyph)},
       "a",
       2,
       CursorShape::kNormal,
       21},
      {"beeping keys keep insert mode",
       {"a", kInsert, NamedKey(KeyName::kUp)},
       "a",
       2,
       CursorShape::kInsert,
       1},
  };
  // A new Console for each case keeps insert mode, beeps and cells from leaking into the next.
  // Enter has a burst of its own, so the last entry in seen shows the effect of the case's final
  // stroke. The expected row loses its trailing blanks to match Row; for a line of blanks only,
  // find_last_not_of gives npos, and adding 1 wraps to 0, an empty row.
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    console.Strokes(c.strokes).Burst({kEnter});
    EXPECT_EQ(console.input.EditReply(), c.line);
    // Stops the test here if no wait was noted, since back() on an empty vector is undefined.
    ASSERT_FALSE(console.seen.empty());
    const Seen& last = console.seen.back();
    EXPECT_EQ(last.cursor, (ScreenPosition{1, c.cursorColumn}));
    EXPECT_EQ(last.shape, c.shape);
    EXPECT_EQ(console.terminal.BellCount(), c.beeps);
    // What the screen shows is the reply, nothing more.
    EXPECT_EQ(console.Row(1), std::string(c.line.substr(0, c.line.find_last_not_of(' ') + 1)));
  }
}

// Four bursts give four waits, and each entry shows the state before its own burst is read. Insert
// is the second burst, so its shape first shows in seen[2], and Home's effect shows in seen[3].
TEST(EditReply, CursorShowsOnlyWhileAKeyIsAwaitedAndEveryWaitIsFlushed) {
  Console console;
  console.Strokes({"ab", kInsert, kHome}).Burst({kEnter});
  console.input.EditReply();
  ASSERT_EQ(console.seen.size(), 4u);
  EXPECT_EQ(console.seen[0].shape, CursorShape::kNormal);
  EXPECT_EQ(console.seen[1].shape, CursorShape::kNormal);
  EXPECT_EQ(console.seen[2].shape, CursorShape::kInsert);
  EXPECT_EQ(console.seen[3].shape, CursorShape::kNormal);  // Home ends insert mode
  for (const Seen& seen : console.seen) EXPECT_TRUE(seen.flushed);
  // Once Enter has ended the edit no key is awaited, and the cursor is hidden again.
  EXPECT_EQ(console.terminal.Shape(), CursorShape::kHidden);
}

TEST(EditReply, TypedAheadCharactersGoInAsOneGroup) {
  // 250 bytes typed; then a burst of 8 would make 258: the whole group is
  // dropped with one beep. Typed one by one, five of them fit.
  Console grouped;
  // The view points into a temporary string that lives until the end of this statement, so the
  // keyboard has to take the bytes during the call. The pause after the 250 bytes also matters: it
  // keeps the eight letters from joining the tail of this run in one group.
  grouped.Burst({std::string_view(std::string(250, 'a'))});
  grouped.Burst({"bcdefghi"}).Burst({kEnter});
  EXPECT_EQ(grouped.input.EditReply(), std::string(250, 'a'));
  EXPECT_EQ(grouped.terminal.BellCount(), 1);

  // With a pause after each letter the groups are one byte long: b to f bring the line from 250 to
  // 255, and g, h and i are refused with a beep each, which makes the three.
  Console single;
  single.Burst({std::string_view(std::string(250, 'a'))});
  single.Strokes({"b", "c", "d", "e", "f", "g", "h", "i"}).Burst({kEnter});
  EXPECT_EQ(single.input.EditReply(), std::string(250, 'a') + "bcdef");
  EXPECT_EQ(single.terminal.BellCount(), 3);
}

TEST(EditReply, TypeAheadHoldsSixteenCharactersAtATime) {
  // 240 bytes, then a burst of 20: its first 16 would make 256 and are
  // dropped; the 4 after them fit.
  const std::string base(240, 'a');
  // 240 is fifteen full groups of 16, so the first burst goes in whole and the second starts on a
  // fresh group. The line ends at 244 bytes.
  Console console;
  console.Burst({std::string_view(base)});
  console.Burst({"0123456789abcdefWXYZ"}).Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), base + "WXYZ");
  EXPECT_EQ(console.terminal.BellCount(), 1);
}

TEST(EditReply, AFullLineBeepsAtAFurtherCharacterAndStillTakesBackspace) {
  const std::string full(255, 'x');
  Console console;
  // At 255 bytes the letter, Right at the end and Tab would each lengthen the line, so each beeps.
  // Backspace then makes it 254, which leaves room for the z.
  console.Burst({std::string_view(full)}).Strokes({"y", kRight, kTab, kBackspace, "z"});
  console.Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), std::string(254, 'x') + "z");
  EXPECT_EQ(console.terminal.BellCount(), 3);
}

TEST(EditReply, WrapsAtTheRightEdgeAndMovesLeftToTheRowAbove) {
  Console console;
  // The reply starts in column 76, so "abcde" takes columns 76 to 80 and "fghij" the next row.
  console.screen.PrintText(std::string(75, 'p'));
  console.Burst({"abcdefghij"});
  for (int i = 0; i < 6; ++i) console.Burst({kLeft});
  console.Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), "abcdefghij");
  EXPECT_EQ(console.Row(1), std::string(75, 'p') + "abcde");
  EXPECT_EQ(console.Row(2), "fghij");
  // seen[1] follows the text, and seen[1 + n] follows n presses of Left. Five presses go from
  // column 6 to column 1 of row 2; the sixth crosses to column 80 of the row above.
  EXPECT_EQ(console.seen.at(1).cursor, (ScreenPosition{2, 6}));
  EXPECT_EQ(console.seen.at(6).cursor, (ScreenPosition{2, 1}));
  EXPECT_EQ(console.seen.at(7).cursor, (ScreenPosition{1, 80}));
}

TEST(EditReply, ReplyFillingTheLastColumnPutsTheCursorOnABlankAtTheNextRow) {
  Console console;
  // Puts text where the cursor will land, to show that its cell is blanked: "old" becomes " ld"
  // once the reply has filled columns 76 to 80.
  console.screen.SetPrintPosition({2, 1});
  console.screen.PrintText("old");
  console.screen.SetPrintPosition({1, 1});
  console.screen.PrintText(std::string(75, 'p'));
  console.Burst({"abcde"}).Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), "abcde");
  EXPECT_EQ(console.seen.back().cursor, (ScreenPosition{2, 1}));
  EXPECT_EQ(console.Row(2), " ld");
  // Enter leaves the print position there: a line ending leaves one empty row.
  EXPECT_EQ(console.screen.PrintPosition(), (ScreenPosition{2, 1}));
}

TEST(EditReply, PromptEndingInTheLastColumnStartsTheReplyOnTheNextRow) {
  Console console;
  console.screen.PrintText(std::string(80, 'p'));
  console.Burst({"a"}).Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), "a");
  // The first wait comes before any key is read, so the move to row 2 is made when the edit
  // starts, not when the first character arrives.
  EXPECT_EQ(console.seen.front().cursor, (ScreenPosition{2, 1}));
  EXPECT_EQ(console.Row(1), std::string(80, 'p'));
  EXPECT_EQ(console.Row(2), "a");
}

TEST(EditReply, WrappingOnTheWindowsLastRowScrollsTheWindow) {
  Console console;
  // Row 24 is the last row of the window, since row 25 is kept for the soft keys. From column 71
  // ten letters fit; the other ten need a new row, so the window scrolls by one and the reply then
  // begins on row 23. The cursor after twenty letters is at row 24, column 11.
  console.screen.SetPrintPosition({24, 1});
  console.screen.PrintText("row 24");
  console.screen.SetPrintPosition({24, 71});
  console.Burst({"abcdefghijklmnopqrst"}).Burst({kHome}).Burst({kEsc}).Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), "");
  EXPECT_EQ(console.seen.at(1).cursor, (ScreenPosition{24, 11}));
  EXPECT_EQ(console.seen.at(2).cursor, (ScreenPosition{23, 71}));
  // Esc erased the reply on both rows and left the cursor where it began.
  EXPECT_EQ(console.seen.at(3).cursor, (ScreenPosition{23, 71}));
  // The text that was printed on row 24 has moved up with the scroll and is not touched by Esc,
  // which blanks only the reply's own cells.
  EXPECT_EQ(console.Row(23), "row 24");
  EXPECT_EQ(console.Row(24), "");
}

TEST(EditReply, ReplyOnTheLastRowContinuesOnTheWindowsLastRow) {
  // After a command left the cursor on the soft-key row.
  Console console;
  // Row 25 lies outside the scrolling window, so the reply cannot go on below it. "abcde" fills
  // columns 76 to 80 there, and "fghij" is placed on row 24, above its own beginning.
  console.screen.SetPrintPosition({25, 76});
  console.Burst({"abcdefghij"}).Burst({kHome}).Burst({"X"}).Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), "Xbcdefghij");
  EXPECT_EQ(console.Row(25), std::string(75, ' ') + "Xbcde");
  EXPECT_EQ(console.Row(24), "fghij");
  EXPECT_EQ(console.seen.at(2).cursor, (ScreenPosition{25, 76}));
  EXPECT_EQ(console.seen.at(3).cursor, (ScreenPosition{25, 77}));
  // The one scroll makes room when the reply first wraps. Going Home and overwriting the first
  // letter lay out the same two rows and must not scroll again.
  EXPECT_EQ(console.terminal.CountOf(CallKind::kScrollUp), 1);
}

TEST(EditReply, ShorterLineIsBlankedOverItsOldRest) {
  Console console;
  console.Burst({"abcdefgh"}).Strokes({kHome, kRight, kRight, Ctrl('E')});
  console.Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), "ab");
  // Reads the terminal with blanks kept: Row would give "ab" and could not show that the six cells
  // after it were overwritten.
  EXPECT_EQ(console.terminal.RowText(1, true).substr(0, 8), "ab      ");
}

TEST(EditReply, InsertModeShiftsTheRestRight) {
  Console console;
  console.Strokes({"abc", kHome, kInsert, "xy"}).Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), "xyabc");
  EXPECT_EQ(console.Row(1), "xyabc");
  EXPECT_EQ(console.seen.back().shape, CursorShape::kInsert);
  // Both letters go in ahead of "abc", and the cursor stands on the a, in column 3.
  EXPECT_EQ(console.seen.back().cursor, (ScreenPosition{1, 3}));
}

TEST(EditReply, ControlBytesShowAsTheirGlyphsInTheReplysColours) {
  Console console;
  // Colour 14 on 1 is attribute 0x1E: the background in the high four bits, the foreground in the
  // low four.
  console.screen.SetColors(14, 1, std::nullopt);
  // The glyph key carries 13, the byte of Enter, yet it is typed as a character and does not end
  // the reply. Only the byte key kEnter does that.
  console.Burst({Ctrl('A'), Key{KeyName::kGlyph, 13, 0, {}}, ByteKey(0xDB)}).Burst({kEnter});
  console.input.EditReply();
  console.screen.Flush();
  EXPECT_EQ(console.terminal.CellAt({1, 1}), (Cell{0x01, 0x1E}));
  EXPECT_EQ(console.terminal.CellAt({1, 2}), (Cell{0x0D, 0x1E}));
  EXPECT_EQ(console.terminal.CellAt({1, 3}), (Cell{0xDB, 0x1E}));
}

TEST(EditReply, CtrlTShowsAndBlanksTheSoftKeyLine) {
  Console console;
  std::vector<std::string> lastRows;
  // Row 25 has to be read at each wait, during the edit: by the time EditReply returns, the second
  // Ctrl-T has blanked the line again. This hook takes the place of the constructor's, so it also
  // fills seen.
  console.keys.OnWait([&] {
    console.seen.push_back({console.terminal.Cursor(), console.terminal.Shape(), true});
    lastRows.push_back(console.terminal.RowText(25));
  });
  console.Strokes({"a", Ctrl('T'), Ctrl('T')}).Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(), "a");
  ASSERT_EQ(lastRows.size(), 4u);
  // Index 1 follows the "a", index 2 the first Ctrl-T and index 3 the second.
  EXPECT_EQ(lastRows[1], "");
  EXPECT_EQ(lastRows[2],
            "1       2       3       4       5       6       7       8       9       10");
  EXPECT_EQ(lastRows[3], "");
  // The reply went on where it stood.
  EXPECT_EQ(console.seen[2].cursor, (ScreenPosition{1, 2}));
  EXPECT_EQ(console.seen[3].cursor, (ScreenPosition{1, 2}));
}

TEST(EditReply, ResizeWhileAKeyIsAwaitedLaysTheReplyOutAgain) {
  Console console;
  // In column 31 of 80 the reply has 50 columns on its row; on 40 columns it has 10, so the first
  // twenty letters, already typed at the second wait, have to be laid out anew over two rows.
  console.screen.SetPrintPosition({3, 31});
  console.Burst({"abcdefghijklmnopqrst"}).Burst({"uvwxyz"}).Burst({kHome}).Burst({kEnter});
  // Narrower while the second burst is awaited, as the keyboard's wait hands a
  // resize to the screen.
  console.AtWait(2, [&] {
    console.terminal.QueueResize({40, 10});
    console.screen.ApplyResize();
  });
  EXPECT_EQ(console.input.EditReply(), "abcdefghijklmnopqrstuvwxyz");
  // From column 31 of row 3 on 40 columns: ten bytes there, the rest below.
  EXPECT_EQ(console.Row(3), std::string(30, ' ') + "abcdefghij");
  // The six letters typed after the resize follow the ten that were moved to this row, which shows
  // that typing goes on in the new layout.
  EXPECT_EQ(console.Row(4), "klmnopqrstuvwxyz");
  EXPECT_EQ(console.seen.at(3).cursor, (ScreenPosition{3, 31}));
}

// The colour editor's request at 80 by 25, shrunk to 40 by 10 while a key is
// awaited: the request and the reply are shown again at once where the
// terminal keeps the cursor (moved up off the new soft-key line), and the
// cursor is where the next key goes.
TEST(EditReply, AResizeShowsTheRequestAndTheReplyAgainAtOnce) {
  Console console;
  console.screen.ClearScreen();
  // Row 13 does not exist on 10 rows. Row 10 becomes the soft-key line, so the request ends up on
  // row 9.
  console.screen.SetPrintPosition({13, 1});
  console.screen.PrintText("Enter letter to change:");
  console.Burst({"p"}).Burst({"x"}).Burst({kEnter});
  console.AtWait(2, [&] {
    console.terminal.QueueResize({40, 10});
    console.screen.ApplyResize();
  });
  EXPECT_EQ(console.input.EditReply(), "px");
  // The request is 23 characters and the p makes 24, so the cursor stands in column 25. This entry
  // is noted right after the resize, before the x is read, which is what proves the redraw did not
  // wait for a key.
  EXPECT_EQ(console.seen.at(1).cursor, (ScreenPosition{9, 25}));
  EXPECT_EQ(console.seen.at(1).shape, CursorShape::kNormal);
  EXPECT_EQ(console.Row(9), "Enter letter to change:px");
}

// After a stop and the shell's fg, the request and the reply start again on
// the row where the shell left the cursor, below what it wrote.
TEST(EditReply, AContinueShowsTheRequestAndTheReplyBelowTheShellsLines) {
  Console console;
  console.screen.ClearScreen();
  console.screen.PrintText("Night Owl>");
  console.Burst({"ab"}).Burst({"c"}).Burst({kEnter});
  console.AtWait(2, [&] {
    // Stands in for what the shell wrote while the program was stopped. "$ fg" is four characters
    // long, so the cursor is handed back at row 3, column 5.
    console.terminal.DrawAsCommand({2, 1}, "[1]+ Stopped");
    console.terminal.DrawAsCommand({3, 1}, "$ fg");
    console.terminal.QueueContinue({3, 5});
    console.screen.ApplyResize();
  });
  EXPECT_EQ(console.input.EditReply(), "abc");
  // Row 4 is the one after the shell's last line. The prompt's ten characters and "ab" put the
  // cursor in column 13.
  EXPECT_EQ(console.seen.at(1).cursor, (ScreenPosition{4, 13}));
  // The request as it stood before the stop stays on its old row, without the c that was typed
  // afterwards.
  EXPECT_EQ(console.Row(1), "Night Owl>ab");
  EXPECT_EQ(console.Row(2), "[1]+ Stopped");
  EXPECT_EQ(console.Row(3), "$ fg");
  EXPECT_EQ(console.Row(4), "Night Owl>abc");
}

// A form's field: the line starts as the value being changed, and the watch
// is told of every change and may draw elsewhere, in its own colours, without
// moving the reply or changing its colours.
TEST(EditReply, WatchedLineStartsOnTheValueAndIsToldOfEveryChange) {
  Console console;
  console.screen.SetColors(14, 1, std::nullopt);
  std::vector<std::string> told;
  const ReplyWatch watch{"abc", [&](std::string_view line, int replyRow) {
                           EXPECT_EQ(replyRow, 1);
                           told.emplace_back(line);
                           // Leaves the colours and the print position changed on purpose. The
                           // checks below hold only if the editor puts both back after the call:
                           // the x typed later must still be 0x1E in row 1, while the note is 0x0C
                           // in row 10.
                           console.screen.SetColors(12, 0, std::nullopt);
                           console.screen.SetPrintPosition({10, 1});
                           console.screen.PrintText("note: " + std::string(line) + "  ");
                         }};
  console.Strokes({kBackspace, "x", kLeft, kHome}).Burst({kEnter});
  EXPECT_EQ(console.input.EditReply(watch), "abx");
  // Told at the start and at each change of the line; moving the cursor is none.
  EXPECT_EQ(told, (std::vector<std::string>{"abc", "ab", "abx"}));
  ASSERT_FALSE(console.seen.empty());
  // The edit opens with the cursor after the given value, so Backspace takes the c and x goes in
  // its place.
  EXPECT_EQ(console.seen.front().cursor, (ScreenPosition{1, 4}));
  EXPECT_EQ(console.seen.back().cursor, (ScreenPosition{1, 1}));
  EXPECT_EQ(console.Row(1), "abx");
  EXPECT_EQ(console.Row(10), "note: abx");
  EXPECT_EQ(console.terminal.CellAt({1, 3}), (Cell{'x', 0x1E}));
  EXPECT_EQ(console.terminal.CellAt({10, 1}), (Cell{'n', 0x0C}));
  EXPECT_EQ(console.screen.Attribute(), 0x1E);
  // Enter leaves the print position at the cursor, which Home had put in column 1, not at the end
  // of the reply.
  EXPECT_EQ(console.screen.PrintPosition(), (ScreenPosition{1, 1}));
}

// The reply's row as the watch is told it follows the reply: down the
// window as it scrolls, and to where a resize put it.
TEST(EditReply, WatchIsToldTheRowTheReplyBeginsOn) {
  Console console;
  console.screen.SetPrintPosition({24, 1});
  std::vector<std::pair<std::string, int>> told;
  // The 79 letters leave one free column on row 24. The b fills it and the c needs a second row,
  // which is what scrolls the window.
  const ReplyWatch watch{std::string(79, 'a'), [&](std::string_view line, int replyRow) {
                           told.emplace_back(line, replyRow);
                         }};
  console.Strokes({"bc", "d"}).Burst({kEnter});
  // The third wait is the one before Enter, with the line complete. The fourth call to the watch
  // thus comes from the resize alone, with the line unchanged.
  console.AtWait(3, [&] {
    console.terminal.QueueResize({80, 20});
    console.screen.ApplyResize();
  });
  EXPECT_EQ(console.input.EditReply(watch), std::string(79, 'a') + "bcd");
  using Told = std::pair<std::string, int>;
  const std::string start(79, 'a');
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0], (Told{start, 24}));
  // Wrapping onto a second row scrolled the window, the reply's first row up.
  EXPECT_EQ(told[1], (Told{start + "bc", 23}));
  EXPECT_EQ(told[2], (Told{start + "bcd", 23}));
  // Told again after the resize, on the 20 rows the terminal has now.
  EXPECT_EQ(told[3].first, start + "bcd");
  // The exact row is left open; it only has to lie in the window, which on 20 rows ends at row 19.
  EXPECT_LT(told[3].second, 20);
}

TEST(EditReply, WatchedLineLongerThanAReplyIsCut) {
  Console console;
  console.Burst({kEnter});
  // 300 bytes are cut to the first 255, the most a line can hold. The null function shows that a
  // starting value can be given with nobody to tell.
  EXPECT_EQ(console.input.EditReply({std::string(300, 'v'), nullptr}), std::string(255, 'v'));
}

TEST(EditReply, WatchIsNotToldWhenStandardOutputIsNotTheScreen) {
  Console console(true, false);
  int told = 0;
  console.Strokes({"a"}).Burst({kEnter});
  // The value still starts the line, so the a follows the z; only the calls to the watch are left
  // out.
  EXPECT_EQ(console.input.EditReply({"z", [&](std::string_view, int) { ++told; }}), "za");
  EXPECT_EQ(told, 0);
}

TEST(EditReply, BreakMovesTheCursorToTheEndAndStops) {
  // Either key has to end the edit in the same way. Home and Insert come first so that the cursor
  // is not already at the end of the line when the break arrives.
  for (const Key& breakKey : {Ctrl('C'), NamedKey(KeyName::kBreak)}) {
    SCOPED_TRACE(::testing::PrintToString(breakKey));
    Console console;
    console.screen.PrintText("> ");
    console.Strokes({"abc", kHome, kInsert, breakKey});
    // The edit ends by an error, not by a returned line. The prompt's two characters and "abc"
    // fill columns 1 to 5, which makes column 6 the place after the reply.
    EXPECT_EQ(ErrorOf([&] { console.input.EditReply(); }), messages::kBreak);
    console.screen.Flush();
    // The display's cursor, where "*Break*" is written, stands after abc.
    EXPECT_EQ(console.terminal.Cursor(), (ScreenPosition{1, 6}));
    console.screen.WriteDirect("*Break*");
    EXPECT_EQ(console.Row(1), "> abc*Break*");
  }
}

TEST(ReadReply, EnterAloneGivesTheEmptyValues) {
  Console console;
  // One Enter for each of the two calls. Each call's line ending moves down one row, from row 1 to
  // row 3.
  console.Burst({kEnter}).Burst({kEnter});
  EXPECT_EQ(console.input.ReadTextReply(""), "");
  EXPECT_EQ(console.input.ReadNumberReply(""), 0.0f);
  EXPECT_EQ(console.Row(1), "");
  EXPECT_EQ(console.screen.PrintPosition(), (ScreenPosition{3, 1}));
}

TEST(ReadReply, PromptQuestionMarkAndLineEnding) {
  Console console;
  console.Burst({"7", kEnter});
  // The two flags are false together here and true together below. False gives "? " after the
  // prompt and a line ending after the reply; with true neither appears, so "Stay" and x leave the
  // print position in column 6 of the same row.
  ReplyRequest request{"Colour", false, false, {ItemType::kNumberItem}};
  EXPECT_EQ(console.input.ReadReply(request), std::vector<ReplyValue>{7.0f});
  EXPECT_EQ(console.Row(1), "Colour? 7");
  EXPECT_EQ(console.screen.PrintPosition(), (ScreenPosition{2, 1}));

  console.Burst({"x", kEnter});
  request = {"Stay", true, true, {ItemType::kTextItem}};
  EXPECT_EQ(console.input.ReadReply(request), std::vector<ReplyValue>{"x"});
  EXPECT_EQ(console.screen.PrintPosition(), (ScreenPosition{2, 6}));
}

TEST(ReadReply, PromptWrapsWithoutMovingToANewRowFirst) {
  Console console;
  console.screen.PrintText(std::string(70, '-'));
  console.Burst({"q", kEnter});
  // Ten columns are left on row 1, so the prompt breaks inside a word after "Enter exte" and the
  // reply follows on row 2.
  EXPECT_EQ(console.input.ReadTextReply("Enter external utility : "), "q");
  EXPECT_EQ(console.Row(1), std::string(70, '-') + "Enter exte");
  EXPECT_EQ(console.Row(2), "rnal utility : q");
}

TEST(ReadReply, LineThatDoesNotFitIsAskedAgain) {
  Console console;
  // The bare comma splits the first line into two values where one is wanted, so it is refused.
  // Inside quotes the comma belongs to the text, and the quotes are dropped from the value.
  console.Burst({"b,", kEnter}).Burst({"\"a,b\"", kEnter});
  EXPECT_EQ(console.input.ReadTextReply("? "), "a,b");
  EXPECT_EQ(console.Row(1), "? b,");
  EXPECT_EQ(console.Row(2), "");
  EXPECT_EQ(console.Row(3), "Redo from start");
  EXPECT_EQ(console.Row(4), "? \"a,b\"");
  EXPECT_EQ(console.screen.PrintPosition(), (ScreenPosition{5, 1}));
}

TEST(ReadReply, NumberRepliesAreCheckedAsAWhole) {
  Console console;
  // A refused line takes three rows: the line, an empty row and the redo message. The second try
  // therefore starts on row 4 and the third on row 7. "12abc" is not taken as 12, while blanks
  // around a number do no harm.
  console.Burst({"abc", kEnter}).Burst({"12abc", kEnter}).Burst({" 12.7 ", kEnter});
  EXPECT_EQ(console.input.ReadNumberReply(""), 12.7f);
  EXPECT_EQ(console.Row(3), "Redo from start");
  EXPECT_EQ(console.Row(4), "12abc");
  EXPECT_EQ(console.Row(6), "Redo from start");
  EXPECT_EQ(console.Row(7), " 12.7");
}

TEST(ReadReply, NumberErrorShowsItsMessageThenRedo) {
  Console console;
  // 1e39 is beyond the largest float, about 3.4e38. The error's own message adds a row before the
  // redo message, so each failed try takes four rows and the good one lands on row 9.
  console.Burst({"1e39", kEnter}).Burst({"99999%", kEnter}).Burst({"3", kEnter});
  EXPECT_EQ(console.input.ReadNumberReply(""), 3.0f);
  const std::vector<std::string> rows = {"1e39",   "", "Overflow",      "Redo from start",
                                         "99999%", "", "Type mismatch", "Redo from start",
                                         "3"};
  for (std::size_t row = 0; row < rows.size(); ++row) {
    SCOPED_TRACE(row + 1);
    EXPECT_EQ(console.Row(static_cast<int>(row + 1)), rows[row]);
  }
}

// Standard input redirected: the bytes of a pipe, read by the real reader.
struct Piped {
  explicit Piped(std::string_view bytes) {
    EXPECT_EQ(pipe(fds), 0);
    // The bytes are written before anything reads, so they have to fit the pipe's buffer or this
    // call would block. The longest script here is 257 bytes.
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // With the write end closed the reader meets the end of input after the last byte. Left open,
    // a read past that byte would wait forever.
    close(fds[1]);
  }
  ~Piped() { close(fds[0]); }
  int fds[2] = {-1, -1};
};

struct RedirectedConsole {
  RedirectedConsole(std::string_view bytes, bool outputIsConsole)
      : piped(bytes),
        keyboard(piped.fds[0]),
        screen(terminal, output, outputIsConsole),
        input(screen, keyboard, false, outputIsConsole, ParseReplyNumber) {
    screen.StartScreen();
  }
  // Has to come first: the keyboard is given this pipe's read end when it is built, and since
  // members are destroyed in reverse order the descriptor is closed only after the keyboard is
  // gone.
  Piped piped;
  RedirectedKeyboard keyboard;
  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen;
  LineInput input;
};

TEST(ReadReply, RedirectedInputBytesAreKeys) {
  struct Case {
    std::string_view bytes;
    std::string reply;
  };
  // Some literals are split because a hex escape takes as many hex digits as follow: "\x08c" would
  // be one character, not a Backspace and a c. The text with a zero byte is given its length, 4,
  // since a plain literal would end at the zero; that byte comes back as 0xFE. The line feed is
  // dropped, and only the carriage return ends a reply.
  for (const Case& c : std::vector<Case>{
           {"abc\r", "abc"},
           {"ab\x08"
            "c\r",
            "ac"},
           {"a\nb\r", "ab"},
           {"abc\x1b"
            "d\r",
            "d"},
           {std::string_view("a\0b\r", 4),
            "a\xfe"
            "b"},
           {"\x01\x7f\r", "\x01\x7f"},
           {"\x82\r", "\x82"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    RedirectedConsole console(c.bytes, true);
    EXPECT_EQ(console.input.ReadTextReply(""), c.reply);
    console.screen.Flush();
    EXPECT_EQ(console.terminal.RowText(1), c.reply);
    // Standard output is the console here, so the echo goes to the terminal and the stream stays
    // empty.
    EXPECT_EQ(console.output.bytes, "");
  }
}

TEST(ReadReply, RedirectedInputTakesCharactersSixteenAtATime) {
  // 256 bytes arrive as sixteen groups of 16; the last one would make 256 and
  // is dropped whole.
  const std::string typed = std::string(256, 'x') + "\r";
  RedirectedConsole console(typed, true);
  // Fifteen groups give 240 bytes. The dropped group costs one beep, not sixteen, and the carriage
  // return still ends the reply.
  EXPECT_EQ(console.input.ReadTextReply(""), std::string(240, 'x'));
  EXPECT_EQ(console.terminal.BellCount(), 1);
}

TEST(ReadReply, RedirectedInputEndingBeforeEnterIsInputPastEnd) {
  RedirectedConsole console("abc", true);
  // The "abc" already read is not handed back as a reply; the end of input raises the error
  // instead.
  EXPECT_EQ(ErrorOf([&] { console.input.ReadTextReply(""); }), errors::kInputPastEndOfFile);
}

TEST(ReadReply, RedirectedCtrlCBreaksOff) {
  // The break takes effect at its byte, so "cd" and the carriage return after it do not make a
  // reply. The literal is split because c is a hex digit and would be read into the escape.
  RedirectedConsole console(
      "ab\x03"
      "cd\r",
      false);
  EXPECT_EQ(ErrorOf([&] { console.input.ReadTextReply(""); }), messages::kBreak);
}

TEST(ReadReply, BothRedirectedEchoNothingAndWriteTheFinishedReply) {
  RedirectedConsole console("b,\rq\r", false);
  // Forgets the calls made while the screen was started, so that the count at the end covers the
  // reply alone.
  console.terminal.ClearCalls();
  EXPECT_EQ(console.input.ReadTextReply("> "), "q");
  // The refused line, the empty line, the redo message and the second prompt go to the stream in
  // the same order as they would show on a screen.
  EXPECT_EQ(console.output.bytes, "> b,\r\n\r\nRedo from start\r\n> q\r\n");
  EXPECT_EQ(console.terminal.CountOf(CallKind::kWriteCells), 0);
}

TEST(ReadReply, OutputRedirectedEchoesOnTheScreenAndWritesTheReplyOnce) {
  Console console(true, false);
  console.Burst({"abc", kBackspace, "d", kEnter});
  EXPECT_EQ(console.input.ReadTextReply("> "), "abd");
  // The stream gets the prompt and the finished line only; the c that Backspace removed does not
  // appear. The screen's row holds the echo without the prompt.
  EXPECT_EQ(console.output.bytes, "> abd\r\n");
  EXPECT_EQ(console.Row(1), "abd");
  // The second line ending is the screen's own.
  EXPECT_EQ(console.screen.PrintPosition(), (ScreenPosition{2, 1}));
}

}  // namespace
}  // namespace kelvane
