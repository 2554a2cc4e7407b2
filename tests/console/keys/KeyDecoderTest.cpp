/*
 * DecodeKey is fed the bytes that terminals send for keys, and the tests check which key comes
 * out, how many bytes it takes and whether the input is a key, is dropped or has to wait for more.
 * Most tests go through Decode, which sets the erase character and leaves the rest of the dialect
 * at its default, and tables of complete keys go through ExpectKeys. The large table of recorded
 * terminals calls DecodeKey itself, since its rows need different sequence dialects. A sequence
 * that is given up midway is followed by calls that are told they start inside it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/KeyDecoder.h"
#include "support/KeyText.h"

namespace kelvane {
namespace {

using namespace std::literals;
using Kind = DecodedInput::Kind;

// The erase character that Decode assumes unless a test passes another, and the one used for the
// recorded terminals. The Backspace rows depend on it: byte 0x7F becomes ByteKey(8) because it is
// the erase character, and would be ByteKey(127) with 8 in its place.
constexpr std::uint8_t kDelErase = 0x7F;

// One call on a fresh buffer, as if the bytes had just been read. The copy in data is gone when
// this returns, so a field of the result that pointed into the input would dangle; the tests read
// the kind, the key, the length and sequenceGoesOn. With timedOut false an unfinished sequence
// comes back as kIncomplete, with true it has to be settled one way or another.
DecodedInput Decode(std::string_view bytes, bool timedOut = false, std::uint8_t erase = kDelErase) {
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  // Only the erase character is named, so the dialect's sequences member keeps its default. A test
  // that needs another sequence dialect, or a start inside a sequence, has to call DecodeKey
  // directly.
  return DecodeKey(data, timedOut, {.eraseCharacter = erase});
}

// Designated initializers must follow the order in which Modifiers declares its members, here
// shift, then ctrl, then alt; members left out keep their defaults. Reordering the struct would
// stop the combined forms in this file from compiling.
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};
// xterm sends this pair as parameter 6: the parameter is 1 plus a sum of 1 for Shift, 2 for Alt, 4
// for Ctrl and 8 for Meta, so 6 is 1 + 1 + 4.
constexpr Modifiers kCtrlShift{.shift = true, .ctrl = true};

// A row for input that is exactly one complete key. There is no length field because ExpectKeys
// takes the size of bytes as the expected length, so a row with a trailing extra byte would fail.
struct KeyCase {
  // A plain literal is measured up to its first NUL, so a row that contains byte 0 has to give the
  // length itself, as std::string_view("\0", 1) does.
  std::string_view bytes;
  Key key;
};

// Decodes with the wait still running, so a row here must be recognised without the help of a
// timeout; a lone Esc would come back as kIncomplete and cannot be listed. EXPECT rather than
// ASSERT lets the loop go on after a mismatch, so one run reports the failing rows together.
void ExpectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    // Names the row in a failure message. PrintToString writes control bytes as escapes, so a
    // sequence that starts with Esc does not act on the terminal the test runs in. The trace ends
    // with the loop iteration.
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    const DecodedInput decoded = Decode(c.bytes);
    EXPECT_EQ(decoded.kind, Kind::kKey);
    EXPECT_EQ(decoded.key, c.key);
    // The length tells the caller how much to remove from its buffer. Were it short for Esc [ A,
    // say 2 in place of 3, the key would still be right but an A would be typed after it.
    EXPECT_EQ(decoded.length, c.bytes.size());
  }
}

// The same key may arrive in several encodings, and they must end in equal Key values so that
// later code needs no knowledge of the terminal. Home, for instance, is accepted as Esc [ H, Esc O
// H, Esc [ 1 ~ and Esc [ 7 ~. The one place where the form matters is the arrows: Esc [ A is Up,
// while Esc O A is Up with Ctrl.
TEST(DecodeKey, CursorAndEditingKeysOfEveryTerminalFamily) {
  // In the forms that end in ~ the number picks the key, and in the letter forms the final byte
  // does. Shift-Tab is a name of its own, kShiftTab, and not a Tab with the Shift modifier, so a
  // comparison with ByteKey(9, kShift) would not match it.
  ExpectKeys({
      // xterm in normal cursor-key mode, the mode the program keeps
      {"\x1b[A", NamedKey(KeyName::kUp)},
      {"\x1b[B", NamedKey(KeyName::kDown)},
      {"\x1b[C", NamedKey(KeyName::kRight)},
      {"\x1b[D", NamedKey(KeyName::kLeft)},
      {"\x1b[H", NamedKey(KeyName::kHome)},
      {"\x1b[F", NamedKey(KeyName::kEnd)},
      // SS3 arrows in that mode are PuTTY's Ctrl arrows; Home and End in SS3
      // form (xterm's application mode) have no other reading
      {"\x1bOA", NamedKey(KeyName::kUp, kCtrl)},
      {"\x1bOD", NamedKey(KeyName::kLeft, kCtrl)},
      {"\x1bOH", NamedKey(KeyName::kHome)},
      {"\x1bOF", NamedKey(KeyName::kEnd)},
      // VT220 editing keypad
      {"\x1b[1~", NamedKey(KeyName::kHome)},
      {"\x1b[2~", NamedKey(KeyName::kInsert)},
      {"\x1b[3~", NamedKey(KeyName::kDelete)},
      {"\x1b[4~", NamedKey(KeyName::kEnd)},
      {"\x1b[5~", NamedKey(KeyName::kPageUp)},
      {"\x1b[6~", NamedKey(KeyName::kPageDown)},
      // rxvt Home and End
      {"\x1b[7~", NamedKey(KeyName::kHome)},
      {"\x1b[8~", NamedKey(KeyName::kEnd)},
      {"\x1b[Z", NamedKey(KeyName::kShiftTab)},
  });
}

// Two ways of marking modifiers meet here. xterm adds a parameter: Esc [ 1 ; 5 C has 5, which is 1
// + 4, hence Right with Ctrl. rxvt changes the ending instead: ^ means Ctrl, $ means Shift and @
// both, so Esc [ 6 @ is PageDown with Ctrl and Shift. Both styles have to give the same modifiers
// for the same key.
TEST(DecodeKey, ModifierFormsOfXtermAndRxvt) {
  // What a number means depends on its place and on the final byte. In Esc [ 5 ; 5 ~ the first 5
  // is the key, PageUp, and the second is Ctrl. In the short form Esc [ 5 D the letter already
  // names the key, so the lone 5 is the modifier. In the last row two sources add up: the extra
  // Esc gives Alt and the SS3 arrow gives Ctrl, so the result carries both.
  ExpectKeys({
      {"\x1b[1;5C", NamedKey(KeyName::kRight, kCtrl)},
      {"\x1b[1;5D", NamedKey(KeyName::kLeft, kCtrl)},
      {"\x1b[1;2A", NamedKey(KeyName::kUp, kShift)},
      {"\x1b[1;3B", NamedKey(KeyName::kDown, kAlt)},
      {"\x1b[1;9B", NamedKey(KeyName::kDown, kAlt)},  // Meta counts as Alt
      {"\x1b[1;6D", NamedKey(KeyName::kLeft, kCtrlShift)},
      {"\x1b[1;5H", NamedKey(KeyName::kHome, kCtrl)},
      {"\x1b[1;5F", NamedKey(KeyName::kEnd, kCtrl)},
      {"\x1b[5D", NamedKey(KeyName::kLeft, kCtrl)},  // the short form
      {"\x1b[3;5~", NamedKey(KeyName::kDelete, kCtrl)},
      {"\x1b[5;5~", NamedKey(KeyName::kPageUp, kCtrl)},
      {"\x1bO5C", NamedKey(KeyName::kRight, kCtrl)},
      // rxvt: lower-case arrows, $ ^ @ endings
      {"\x1b[a", NamedKey(KeyName::kUp, kShift)},
      {"\x1b[d", NamedKey(KeyName::kLeft, kShift)},
      {"\x1bOc", NamedKey(KeyName::kRight, kCtrl)},
      {"\x1bOd", NamedKey(KeyName::kLeft, kCtrl)},
      {"\x1b[2^", NamedKey(KeyName::kInsert, kCtrl)},
      {"\x1b[2$", NamedKey(KeyName::kInsert, kShift)},
      {"\x1b[8^", NamedKey(KeyName::kEnd, kCtrl)},
      {"\x1b[7^", NamedKey(KeyName::kHome, kCtrl)},
      {"\x1b[6@", NamedKey(KeyName::kPageDown, kCtrlShift)},
      // rxvt's and PuTTY's Alt with a cursor key: Esc before the key's own sequence
      {"\x1b\x1b[A", NamedKey(KeyName::kUp, kAlt)},
      {"\x1b\x1bOD", NamedKey(KeyName::kLeft, {.ctrl = true, .alt = true})},
  });
}

// Function keys come as SS3 letters, as numbers before ~ and as the Linux console's double
// bracket, and FunctionKey(n) is the common result. The numbers are not consecutive: 15 is F5 but
// 17 is F6, and 21 is F10 but 23 is F11, so the key cannot be had by subtracting one constant from
// the code.
TEST(DecodeKey, FunctionKeysOfEveryTerminalFamily) {
  // The codes from 25 up belong to F13 and beyond and are folded back by ten with Shift added: 25
  // is F13, so Shift-F3; 29 is F16, so Shift-F6; 34 is F20, so Shift-F10. Here too there are gaps
  // in the numbering, which is why 29 is not four keys after 25 but three.
  ExpectKeys({
      {"\x1bOP", FunctionKey(1)},
      {"\x1bOQ", FunctionKey(2)},
      {"\x1bOR", FunctionKey(3)},
      {"\x1bOS", FunctionKey(4)},
      {"\x1b[11~", FunctionKey(1)},
      {"\x1b[14~", FunctionKey(4)},
      {"\x1b[15~", FunctionKey(5)},
      {"\x1b[17~", FunctionKey(6)},
      {"\x1b[21~", FunctionKey(10)},
      {"\x1b[23~", FunctionKey(11)},
      {"\x1b[24~", FunctionKey(12)},
      // Linux console F1 to F5
      {"\x1b[[A", FunctionKey(1)},
      {"\x1b[[E", FunctionKey(5)},
      // modifiers: xterm parameter, rxvt endings, F13 to F20 as Shift-F3 to Shift-F10
      {"\x1b[1;2P", FunctionKey(1, kShift)},
      {"\x1b[1;5S", FunctionKey(4, kCtrl)},
      {"\x1bO2Q", FunctionKey(2, kShift)},
      {"\x1bO5R", FunctionKey(3, kCtrl)},
      {"\x1b[15;5~", FunctionKey(5, kCtrl)},
      {"\x1b[24;3~", FunctionKey(12, kAlt)},
      {"\x1b[11^", FunctionKey(1, kCtrl)},
      {"\x1b[24$", FunctionKey(12, kShift)},
      {"\x1b[25~", FunctionKey(3, kShift)},
      {"\x1b[29~", FunctionKey(6, kShift)},
      {"\x1b[34~", FunctionKey(10, kShift)},
  });
}

// Every key of the line input's table as each terminal sends it, recorded here
// from the terminals themselves (typed with xdotool under Xvfb, the bytes read
// by a raw-mode reader running in the terminal), in the modes the program
// keeps them in: normal cursor keys, either keypad mode. A key that a terminal
// keeps for itself (a shortcut of its own) sent nothing and has no row; where
// a terminal sends for one key what it sends for another, the row says what
// arrives. The Linux console's rows come from its terminfo entry and the
// kernel's default keymap.
TEST(DecodeKey, KeysAsEachTerminalSendsThem) {
  // A row of the table below. Two terminals may list the same bytes with different results, so the
  // terminal's name is more than a label: its ending also selects the dialect in the loop. Adding
  // a terminal with a special dialect therefore means giving it one of the endings tested there,
  // or extending those tests.
  struct Recorded {
    std::string_view terminal;
    // What was pressed, used only in failure messages. It may differ from the decoded key where
    // the terminal sends the same bytes for both, as with Shift+F1 in rxvt-unicode, which arrives
    // as F11.
    std::string_view key;
    // Written with the sv suffix so that the length comes from the literal: "\x00"sv has one byte,
    // while a view made from the bare literal would be empty. Alt+A is split into two literals
    // because a hex escape takes in all hex digits that follow, and the letter a would become part
    // of the number.
    std::string_view bytes;
    // nullopt: no key (the bytes are dropped).
    std::optional<Key> decoded;
  };
  // Equal bytes are listed again for each terminal on purpose, so that a change that suits one of
  // them shows what it does to the others. A few rows are derived: Alt+A in xterm is a, 0x61, with
  // the top bit set, 0xE1, sent as the UTF-8 bytes C3 A1 and turned into 0xA0 in code page 437. In
  // the keyboard protocol the number before u is a code point, so 50;5 is the digit 2 with Ctrl,
  // and 97;3 is a with Alt.
  const Recorded rows[] = {
      {"xterm, normal keypad", "Enter", "\r"sv, ByteKey(13)},
      {"xterm, normal keypad", "Backspace", "\x7f"sv, ByteKey(8)},
      {"xterm, normal keypad", "Ctrl+Backspace", "\x08"sv, ByteKey(8)},  // Ctrl-H, as Backspace
      {"xterm, normal keypad", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"xterm, normal keypad", "Esc", "\x1b"sv, ByteKey(27)},
      {"xterm, normal keypad", "Ctrl+End", "\x1b[1;5F"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"xterm, normal keypad", "Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},
      {"xterm, normal keypad", "Ctrl+Home", "\x1b[1;5H"sv, NamedKey(KeyName::kHome, kCtrl)},
      {"xterm, normal keypad", "End", "\x1b[F"sv, NamedKey(KeyName::kEnd)},
      {"xterm, normal keypad", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"xterm, normal keypad", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"xterm, normal keypad", "Ctrl+Left", "\x1b[1;5D"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"xterm, normal keypad", "Ctrl+Right", "\x1b[1;5C"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"xterm, normal keypad", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"xterm, normal keypad", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"xterm, normal keypad", "Tab", "\t"sv, ByteKey(9)},
      {"xterm, normal keypad", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"xterm, normal keypad", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"xterm, normal keypad", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"xterm, normal keypad", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"xterm, normal keypad", "Ctrl+PgUp", "\x1b[5;5~"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"xterm, normal keypad", "Ctrl+PgDn", "\x1b[6;5~"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"xterm, normal keypad", "F1", "\x1bOP"sv, FunctionKey(1)},
      {"xterm, normal keypad", "F2", "\x1bOQ"sv, FunctionKey(2)},
      {"xterm, normal keypad", "F3", "\x1bOR"sv, FunctionKey(3)},
      {"xterm, normal keypad", "F4", "\x1bOS"sv, FunctionKey(4)},
      {"xterm, normal keypad", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"xterm, normal keypad", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"xterm, normal keypad", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"xterm, normal keypad", "F11", "\x1b[23~"sv, FunctionKey(11)},
      {"xterm, normal keypad", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"xterm, normal keypad", "Shift+F1", "\x1b[1;2P"sv, FunctionKey(1, kShift)},
      {"xterm, normal keypad", "Ctrl+F3", "\x1b[1;5R"sv,
       std::nullopt},  // a cursor position report to the letter
      {"xterm, normal keypad", "Alt+F1", "\x1b[1;3P"sv, FunctionKey(1, kAlt)},
      {"xterm, normal keypad", "Alt+A", "\xc3\xa1"sv, ByteKey(0xA0)},  // eight-bit input: á
      {"xterm, normal keypad", "Ctrl+2", "\x00"sv, NamedKey(KeyName::kCtrl2)},
      {"xterm, normal keypad", "Shift+Home", "\x1b[1;2H"sv, NamedKey(KeyName::kHome, kShift)},
      {"xterm, normal keypad", "Shift+End", "\x1b[1;2F"sv, NamedKey(KeyName::kEnd, kShift)},
      {"xterm, normal keypad", "Shift+Delete", "\x1b[3;2~"sv, NamedKey(KeyName::kDelete, kShift)},
      {"xterm, normal keypad", "Ctrl+Delete", "\x1b[3;5~"sv, NamedKey(KeyName::kDelete, kCtrl)},
      {"xterm, normal keypad", "Ctrl+Insert", "\x1b[2;5~"sv, NamedKey(KeyName::kInsert, kCtrl)},
      {"xterm, normal keypad", "Shift+Left", "\x1b[1;2D"sv, NamedKey(KeyName::kLeft, kShift)},
      {"xterm, normal keypad", "Ctrl+Up", "\x1b[1;5A"sv, NamedKey(KeyName::kUp, kCtrl)},
      {"xterm, application keypad", "keypad Enter", "\x1bOM"sv, ByteKey(13)},
      {"rxvt-unicode", "Enter", "\r"sv, ByteKey(13)},
      {"rxvt-unicode", "Backspace", "\x7f"sv, ByteKey(8)},
      {"rxvt-unicode", "Ctrl+Backspace", "\x08"sv, ByteKey(8)},  // Ctrl-H, as Backspace
      {"rxvt-unicode", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"rxvt-unicode", "Esc", "\x1b"sv, ByteKey(27)},
      {"rxvt-unicode", "Ctrl+End", "\x1b[8^"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"rxvt-unicode", "Home", "\x1b[7~"sv, NamedKey(KeyName::kHome)},
      {"rxvt-unicode", "Ctrl+Home", "\x1b[7^"sv, NamedKey(KeyName::kHome, kCtrl)},
      {"rxvt-unicode", "End", "\x1b[8~"sv, NamedKey(KeyName::kEnd)},
      {"rxvt-unicode", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"rxvt-unicode", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"rxvt-unicode", "Ctrl+Left", "\x1bOd"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"rxvt-unicode", "Ctrl+Right", "\x1bOc"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"rxvt-unicode", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"rxvt-unicode", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"rxvt-unicode", "Tab", "\t"sv, ByteKey(9)},
      {"rxvt-unicode", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"rxvt-unicode", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"rxvt-unicode", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"rxvt-unicode", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"rxvt-unicode", "Ctrl+PgUp", "\x1b[5^"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"rxvt-unicode", "Ctrl+PgDn", "\x1b[6^"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"rxvt-unicode", "F1", "\x1b[11~"sv, FunctionKey(1)},
      {"rxvt-unicode", "F2", "\x1b[12~"sv, FunctionKey(2)},
      {"rxvt-unicode", "F3", "\x1b[13~"sv, FunctionKey(3)},
      {"rxvt-unicode", "F4", "\x1b[14~"sv, FunctionKey(4)},
      {"rxvt-unicode", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"rxvt-unicode", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"rxvt-unicode", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"rxvt-unicode", "F11", "\x1b[23~"sv, FunctionKey(11)},
      {"rxvt-unicode", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"rxvt-unicode", "Shift+F1", "\x1b[23~"sv, FunctionKey(11)},  // as F11
      {"rxvt-unicode", "Ctrl+F3", "\x1b[13^"sv, FunctionKey(3, kCtrl)},
      {"rxvt-unicode", "Alt+F1", "\x1b\x1b[11~"sv, FunctionKey(1, kAlt)},
      {"rxvt-unicode", "Alt+A",
       "\x1b"
       "a"sv,
       ByteKey('a', kAlt)},
      {"rxvt-unicode", "Ctrl+2", "\x00"sv, NamedKey(KeyName::kCtrl2)},
      {"rxvt-unicode", "Shift+Home", "\x1b[7$"sv, NamedKey(KeyName::kHome, kShift)},
      {"rxvt-unicode", "Shift+End", "\x1b[8$"sv, NamedKey(KeyName::kEnd, kShift)},
      {"rxvt-unicode", "Shift+Delete", "\x1b[3$"sv, NamedKey(KeyName::kDelete, kShift)},
      {"rxvt-unicode", "Ctrl+Delete", "\x1b[3^"sv, NamedKey(KeyName::kDelete, kCtrl)},
      {"rxvt-unicode", "Ctrl+Insert", "\x1b[2^"sv, NamedKey(KeyName::kInsert, kCtrl)},
      {"rxvt-unicode", "Shift+Left", "\x1b[d"sv, NamedKey(KeyName::kLeft, kShift)},
      {"rxvt-unicode", "Ctrl+Up", "\x1bOa"sv, NamedKey(KeyName::kUp, kCtrl)},
      {"st, normal keypad", "Enter", "\r"sv, ByteKey(13)},
      {"st, normal keypad", "Backspace", "\x7f"sv, ByteKey(8)},
      {"st, normal keypad", "Ctrl+Backspace", "\x08"sv, ByteKey(8)},  // Ctrl-H, as Backspace
      {"st, normal keypad", "Delete", "\x1b[P"sv, NamedKey(KeyName::kDelete)},
      {"st, normal keypad", "Esc", "\x1b"sv, ByteKey(27)},
      {"st, normal keypad", "Ctrl+End", "\x1b[J"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"st, normal keypad", "Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},
      {"st, normal keypad", "Ctrl+Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},  // as Home
      {"st, normal keypad", "End", "\x1b[4~"sv, NamedKey(KeyName::kEnd)},
      {"st, normal keypad", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"st, normal keypad", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"st, normal keypad", "Ctrl+Left", "\x1b[1;5D"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"st, normal keypad", "Ctrl+Right", "\x1b[1;5C"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"st, normal keypad", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"st, normal keypad", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"st, normal keypad", "Tab", "\t"sv, ByteKey(9)},
      {"st, normal keypad", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"st, normal keypad", "Insert", "\x1b[4h"sv, NamedKey(KeyName::kInsert)},
      {"st, normal keypad", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"st, normal keypad", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"st, normal keypad", "Ctrl+PgUp", "\x1b[5;5~"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"st, normal keypad", "Ctrl+PgDn", "\x1b[6;5~"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"st, normal keypad", "F1", "\x1bOP"sv, FunctionKey(1)},
      {"st, normal keypad", "F2", "\x1bOQ"sv, FunctionKey(2)},
      {"st, normal keypad", "F3", "\x1bOR"sv, FunctionKey(3)},
      {"st, normal keypad", "F4", "\x1bOS"sv, FunctionKey(4)},
      {"st, normal keypad", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"st, normal keypad", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"st, normal keypad", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"st, normal keypad", "F11", "\x1b[23~"sv, FunctionKey(11)},
      {"st, normal keypad", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"st, normal keypad", "Shift+F1", "\x1b[1;2P"sv, FunctionKey(1, kShift)},
      {"st, normal keypad", "Ctrl+F3", "\x1b[1;5R"sv,
       std::nullopt},  // a cursor position report to the letter
      {"st, normal keypad", "Alt+F1", "\x1b[1;3P"sv, FunctionKey(1, kAlt)},
      {"st, normal keypad", "Alt+A",
       "\x1b"
       "a"sv,
       ByteKey('a', kAlt)},
      {"st, normal keypad", "Ctrl+2", "\x00"sv, NamedKey(KeyName::kCtrl2)},
      {"st, normal keypad", "Shift+Home", "\x1b[2J"sv, NamedKey(KeyName::kHome, kShift)},
      {"st, normal keypad", "Shift+End", "\x1b[K"sv, NamedKey(KeyName::kEnd, kShift)},
      {"st, normal keypad", "Shift+Delete", "\x1b[2K"sv, NamedKey(KeyName::kDelete, kShift)},
      {"st, normal keypad", "Ctrl+Delete", "\x1b[M"sv,
       std::nullopt},  // does nothing in a reply either
      {"st, normal keypad", "Ctrl+Insert", "\x1b[L"sv,
       std::nullopt},  // does nothing in a reply either
      {"st, normal keypad", "Shift+Left", "\x1b[1;2D"sv, NamedKey(KeyName::kLeft, kShift)},
      {"st, normal keypad", "Ctrl+Up", "\x1b[1;5A"sv, NamedKey(KeyName::kUp, kCtrl)},
      {"st, application keypad", "Enter", "\r"sv, ByteKey(13)},
      {"st, application keypad", "Backspace", "\x7f"sv, ByteKey(8)},
      {"st, application keypad", "Ctrl+Backspace", "\x08"sv, ByteKey(8)},  // Ctrl-H, as Backspace
      {"st, application keypad", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"st, application keypad", "Esc", "\x1b"sv, ByteKey(27)},
      {"st, application keypad", "Ctrl+End", "\x1b[1;5F"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"st, application keypad", "Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},
      {"st, application keypad", "Ctrl+Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},  // as Home
      {"st, application keypad", "End", "\x1b[4~"sv, NamedKey(KeyName::kEnd)},
      {"st, application keypad", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"st, application keypad", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"st, application keypad", "Ctrl+Left", "\x1b[1;5D"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"st, application keypad", "Ctrl+Right", "\x1b[1;5C"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"st, application keypad", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"st, application keypad", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"st, application keypad", "Tab", "\t"sv, ByteKey(9)},
      {"st, application keypad", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"st, application keypad", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"st, application keypad", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"st, application keypad", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"st, application keypad", "Ctrl+PgUp", "\x1b[5;5~"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"st, application keypad", "Ctrl+PgDn", "\x1b[6;5~"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"st, application keypad", "F1", "\x1bOP"sv, FunctionKey(1)},
      {"st, application keypad", "F2", "\x1bOQ"sv, FunctionKey(2)},
      {"st, application keypad", "F3", "\x1bOR"sv, FunctionKey(3)},
      {"st, application keypad", "F4", "\x1bOS"sv, FunctionKey(4)},
      {"st, application keypad", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"st, application keypad", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"st, application keypad", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"st, application keypad", "F11", "\x1b[23~"sv, FunctionKey(11)},
      {"st, application keypad", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"st, application keypad", "Shift+F1", "\x1b[1;2P"sv, FunctionKey(1, kShift)},
      {"st, application keypad", "Ctrl+F3", "\x1b[1;5R"sv,
       std::nullopt},  // a cursor position report to the letter
      {"st, application keypad", "Alt+F1", "\x1b[1;3P"sv, FunctionKey(1, kAlt)},
      {"st, application keypad", "Alt+A",
       "\x1b"
       "a"sv,
       ByteKey('a', kAlt)},
      {"st, application keypad", "Ctrl+2", "\x00"sv, NamedKey(KeyName::kCtrl2)},
      {"st, application keypad", "Shift+Home", "\x1b[2J"sv, NamedKey(KeyName::kHome, kShift)},
      {"st, application keypad", "Shift+End", "\x1b[1;2F"sv, NamedKey(KeyName::kEnd, kShift)},
      {"st, application keypad", "Shift+Delete", "\x1b[3;2~"sv, NamedKey(KeyName::kDelete, kShift)},
      {"st, application keypad", "Ctrl+Delete", "\x1b[3;5~"sv, NamedKey(KeyName::kDelete, kCtrl)},
      {"st, application keypad", "Ctrl+Insert", "\x1b[2;5~"sv, NamedKey(KeyName::kInsert, kCtrl)},
      {"st, application keypad", "Shift+Left", "\x1b[1;2D"sv, NamedKey(KeyName::kLeft, kShift)},
      {"st, application keypad", "Ctrl+Up", "\x1b[1;5A"sv, NamedKey(KeyName::kUp, kCtrl)},
      {"Konsole", "Enter", "\r"sv, ByteKey(13)},
      {"Konsole", "Backspace", "\x7f"sv, ByteKey(8)},
      {"Konsole", "Ctrl+Backspace", "\x08"sv, ByteKey(8)},  // Ctrl-H, as Backspace
      {"Konsole", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"Konsole", "Esc", "\x1b"sv, ByteKey(27)},
      {"Konsole", "Ctrl+End", "\x1b[1;5F"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"Konsole", "Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},
      {"Konsole", "Ctrl+Home", "\x1b[1;5H"sv, NamedKey(KeyName::kHome, kCtrl)},
      {"Konsole", "End", "\x1b[F"sv, NamedKey(KeyName::kEnd)},
      {"Konsole", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"Konsole", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"Konsole", "Ctrl+Left", "\x1b[1;5D"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"Konsole", "Ctrl+Right", "\x1b[1;5C"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"Konsole", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"Konsole", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"Konsole", "Tab", "\t"sv, ByteKey(9)},
      {"Konsole", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"Konsole", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"Konsole", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"Konsole", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"Konsole", "Ctrl+PgUp", "\x1b[5;5~"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"Konsole", "Ctrl+PgDn", "\x1b[6;5~"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"Konsole", "F1", "\x1bOP"sv, FunctionKey(1)},
      {"Konsole", "F2", "\x1bOQ"sv, FunctionKey(2)},
      {"Konsole", "F3", "\x1bOR"sv, FunctionKey(3)},
      {"Konsole", "F4", "\x1bOS"sv, FunctionKey(4)},
      {"Konsole", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"Konsole", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"Konsole", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"Konsole", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"Konsole", "Ctrl+F3", "\x1bO5R"sv, FunctionKey(3, kCtrl)},
      {"Konsole", "Alt+F1", "\x1bO3P"sv, FunctionKey(1, kAlt)},
      {"Konsole", "Alt+A",
       "\x1b"
       "a"sv,
       ByteKey('a', kAlt)},
      {"Konsole", "Ctrl+2", "\x00"sv, NamedKey(KeyName::kCtrl2)},
      {"Konsole", "Shift+Delete", "\x1b[3;2~"sv, NamedKey(KeyName::kDelete, kShift)},
      {"Konsole", "Ctrl+Delete", "\x1b[3;5~"sv, NamedKey(KeyName::kDelete, kCtrl)},
      {"Konsole", "Ctrl+Insert", "\x1b[2;5~"sv, NamedKey(KeyName::kInsert, kCtrl)},
      {"Konsole", "Ctrl+Up", "\x1b[1;5A"sv, NamedKey(KeyName::kUp, kCtrl)},
      {"VTE (xfce4-terminal)", "Enter", "\r"sv, ByteKey(13)},
      {"VTE (xfce4-terminal)", "Backspace", "\x7f"sv, ByteKey(8)},
      {"VTE (xfce4-terminal)", "Ctrl+Backspace", "\x08"sv, ByteKey(8)},  // Ctrl-H, as Backspace
      {"VTE (xfce4-terminal)", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"VTE (xfce4-terminal)", "Esc", "\x1b"sv, ByteKey(27)},
      {"VTE (xfce4-terminal)", "Ctrl+End", "\x1b[1;5F"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"VTE (xfce4-terminal)", "Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},
      {"VTE (xfce4-terminal)", "Ctrl+Home", "\x1b[1;5H"sv, NamedKey(KeyName::kHome, kCtrl)},
      {"VTE (xfce4-terminal)", "End", "\x1b[F"sv, NamedKey(KeyName::kEnd)},
      {"VTE (xfce4-terminal)", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"VTE (xfce4-terminal)", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"VTE (xfce4-terminal)", "Ctrl+Left", "\x1b[1;5D"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"VTE (xfce4-terminal)", "Ctrl+Right", "\x1b[1;5C"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"VTE (xfce4-terminal)", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"VTE (xfce4-terminal)", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"VTE (xfce4-terminal)", "Tab", "\t"sv, ByteKey(9)},
      {"VTE (xfce4-terminal)", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"VTE (xfce4-terminal)", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"VTE (xfce4-terminal)", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"VTE (xfce4-terminal)", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"VTE (xfce4-terminal)", "Ctrl+PgUp", "\x1b[5;5~"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"VTE (xfce4-terminal)", "Ctrl+PgDn", "\x1b[6;5~"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"VTE (xfce4-terminal)", "F2", "\x1bOQ"sv, FunctionKey(2)},
      {"VTE (xfce4-terminal)", "F3", "\x1bOR"sv, FunctionKey(3)},
      {"VTE (xfce4-terminal)", "F4", "\x1bOS"sv, FunctionKey(4)},
      {"VTE (xfce4-terminal)", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"VTE (xfce4-terminal)", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"VTE (xfce4-terminal)", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"VTE (xfce4-terminal)", "Ctrl+F3", "\x1b[1;5R"sv,
       std::nullopt},  // a cursor position report to the letter
      {"VTE (xfce4-terminal)", "Alt+F1", "\x1b[1;3P"sv, FunctionKey(1, kAlt)},
      {"Alacritty", "Enter", "\r"sv, ByteKey(13)},
      {"Alacritty", "Backspace", "\x7f"sv, ByteKey(8)},
      {"Alacritty", "Ctrl+Backspace", "\x08"sv, ByteKey(8)},  // Ctrl-H, as Backspace
      {"Alacritty", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"Alacritty", "Esc", "\x1b"sv, ByteKey(27)},
      {"Alacritty", "Ctrl+End", "\x1b[1;5F"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"Alacritty", "Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},
      {"Alacritty", "Ctrl+Home", "\x1b[1;5H"sv, NamedKey(KeyName::kHome, kCtrl)},
      {"Alacritty", "End", "\x1b[F"sv, NamedKey(KeyName::kEnd)},
      {"Alacritty", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"Alacritty", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"Alacritty", "Ctrl+Left", "\x1b[1;5D"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"Alacritty", "Ctrl+Right", "\x1b[1;5C"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"Alacritty", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"Alacritty", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"Alacritty", "Tab", "\t"sv, ByteKey(9)},
      {"Alacritty", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"Alacritty", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"Alacritty", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"Alacritty", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"Alacritty", "Ctrl+PgUp", "\x1b[5;5~"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"Alacritty", "Ctrl+PgDn", "\x1b[6;5~"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"Alacritty", "F1", "\x1bOP"sv, FunctionKey(1)},
      {"Alacritty", "F2", "\x1bOQ"sv, FunctionKey(2)},
      {"Alacritty", "F3", "\x1bOR"sv, FunctionKey(3)},
      {"Alacritty", "F4", "\x1bOS"sv, FunctionKey(4)},
      {"Alacritty", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"Alacritty", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"Alacritty", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"Alacritty", "F11", "\x1b[23~"sv, FunctionKey(11)},
      {"Alacritty", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"Alacritty", "Shift+F1", "\x1b[1;2P"sv, FunctionKey(1, kShift)},
      {"Alacritty", "Ctrl+F3", "\x1b[1;5R"sv,
       std::nullopt},  // a cursor position report to the letter
      {"Alacritty", "Alt+F1", "\x1b[1;3P"sv, FunctionKey(1, kAlt)},
      {"Alacritty", "Alt+A",
       "\x1b"
       "a"sv,
       ByteKey('a', kAlt)},
      {"Alacritty", "Ctrl+2", "\x00"sv, NamedKey(KeyName::kCtrl2)},
      {"Alacritty", "Shift+Delete", "\x1b[3;2~"sv, NamedKey(KeyName::kDelete, kShift)},
      {"Alacritty", "Ctrl+Delete", "\x1b[3;5~"sv, NamedKey(KeyName::kDelete, kCtrl)},
      {"Alacritty", "Ctrl+Insert", "\x1b[2;5~"sv, NamedKey(KeyName::kInsert, kCtrl)},
      {"Alacritty", "Shift+Left", "\x1b[1;2D"sv, NamedKey(KeyName::kLeft, kShift)},
      {"Alacritty", "Ctrl+Up", "\x1b[1;5A"sv, NamedKey(KeyName::kUp, kCtrl)},
      {"kitty", "Enter", "\r"sv, ByteKey(13)},
      {"kitty", "Backspace", "\x7f"sv, ByteKey(8)},
      {"kitty", "Ctrl+Backspace", "\x08"sv, ByteKey(8)},  // Ctrl-H, as Backspace
      {"kitty", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"kitty", "Esc", "\x1b"sv, ByteKey(27)},
      {"kitty", "Ctrl+End", "\x1b[1;5F"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"kitty", "Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},
      {"kitty", "Ctrl+Home", "\x1b[1;5H"sv, NamedKey(KeyName::kHome, kCtrl)},
      {"kitty", "End", "\x1b[F"sv, NamedKey(KeyName::kEnd)},
      {"kitty", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"kitty", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"kitty", "Ctrl+Left", "\x1b[1;5D"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"kitty", "Ctrl+Right", "\x1b[1;5C"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"kitty", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"kitty", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"kitty", "Tab", "\t"sv, ByteKey(9)},
      {"kitty", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"kitty", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"kitty", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"kitty", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"kitty", "Ctrl+PgUp", "\x1b[5;5~"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"kitty", "Ctrl+PgDn", "\x1b[6;5~"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"kitty", "F1", "\x1bOP"sv, FunctionKey(1)},
      {"kitty", "F2", "\x1bOQ"sv, FunctionKey(2)},
      {"kitty", "F3", "\x1bOR"sv, FunctionKey(3)},
      {"kitty", "F4", "\x1bOS"sv, FunctionKey(4)},
      {"kitty", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"kitty", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"kitty", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"kitty", "F11", "\x1b[23~"sv, FunctionKey(11)},
      {"kitty", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"kitty", "Shift+F1", "\x1b[1;2P"sv, FunctionKey(1, kShift)},
      {"kitty", "Ctrl+F3", "\x1b[1;5R"sv, std::nullopt},  // a cursor position report to the letter
      {"kitty", "Alt+F1", "\x1b[1;3P"sv, FunctionKey(1, kAlt)},
      {"kitty", "Alt+A",
       "\x1b"
       "a"sv,
       ByteKey('a', kAlt)},
      {"kitty", "Ctrl+2", "\x00"sv, NamedKey(KeyName::kCtrl2)},
      {"kitty", "Shift+Home", "\x1b[1;2H"sv, NamedKey(KeyName::kHome, kShift)},
      {"kitty", "Shift+End", "\x1b[1;2F"sv, NamedKey(KeyName::kEnd, kShift)},
      {"kitty", "Shift+Delete", "\x1b[3;2~"sv, NamedKey(KeyName::kDelete, kShift)},
      {"kitty", "Ctrl+Delete", "\x1b[3;5~"sv, NamedKey(KeyName::kDelete, kCtrl)},
      {"kitty", "Ctrl+Insert", "\x1b[2;5~"sv, NamedKey(KeyName::kInsert, kCtrl)},
      {"kitty", "Shift+Left", "\x1b[1;2D"sv, NamedKey(KeyName::kLeft, kShift)},
      {"kitty", "Ctrl+Up", "\x1b[1;5A"sv, NamedKey(KeyName::kUp, kCtrl)},
      {"kitty, keyboard protocol", "Enter", "\r"sv, ByteKey(13)},
      {"kitty, keyboard protocol", "Backspace", "\x7f"sv, ByteKey(8)},
      {"kitty, keyboard protocol", "Ctrl+Backspace", "\x1b[127;5u"sv, ByteKey(127)},
      {"kitty, keyboard protocol", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"kitty, keyboard protocol", "Esc", "\x1b[27u"sv, ByteKey(27)},
      {"kitty, keyboard protocol", "Ctrl+End", "\x1b[1;5F"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"kitty, keyboard protocol", "Home", "\x1b[H"sv, NamedKey(KeyName::kHome)},
      {"kitty, keyboard protocol", "Ctrl+Home", "\x1b[1;5H"sv, NamedKey(KeyName::kHome, kCtrl)},
      {"kitty, keyboard protocol", "End", "\x1b[F"sv, NamedKey(KeyName::kEnd)},
      {"kitty, keyboard protocol", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"kitty, keyboard protocol", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"kitty, keyboard protocol", "Ctrl+Left", "\x1b[1;5D"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"kitty, keyboard protocol", "Ctrl+Right", "\x1b[1;5C"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"kitty, keyboard protocol", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"kitty, keyboard protocol", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"kitty, keyboard protocol", "Tab", "\t"sv, ByteKey(9)},
      {"kitty, keyboard protocol", "Shift+Tab", "\x1b[9;2u"sv, NamedKey(KeyName::kShiftTab)},
      {"kitty, keyboard protocol", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"kitty, keyboard protocol", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"kitty, keyboard protocol", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"kitty, keyboard protocol", "Ctrl+PgUp", "\x1b[5;5~"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"kitty, keyboard protocol", "Ctrl+PgDn", "\x1b[6;5~"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"kitty, keyboard protocol", "F1", "\x1b[P"sv, FunctionKey(1)},
      {"kitty, keyboard protocol", "F2", "\x1b[Q"sv, FunctionKey(2)},
      {"kitty, keyboard protocol", "F3", "\x1b[R"sv,
       std::nullopt},  // a cursor position report to the letter
      {"kitty, keyboard protocol", "F4", "\x1b[S"sv, FunctionKey(4)},
      {"kitty, keyboard protocol", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"kitty, keyboard protocol", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"kitty, keyboard protocol", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"kitty, keyboard protocol", "F11", "\x1b[23~"sv, FunctionKey(11)},
      {"kitty, keyboard protocol", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"kitty, keyboard protocol", "Shift+F1", "\x1b[1;2P"sv, FunctionKey(1, kShift)},
      {"kitty, keyboard protocol", "Ctrl+F3", "\x1b[1;5R"sv,
       std::nullopt},  // a cursor position report to the letter
      {"kitty, keyboard protocol", "Alt+F1", "\x1b[1;3P"sv, FunctionKey(1, kAlt)},
      {"kitty, keyboard protocol", "Alt+A", "\x1b[97;3u"sv, ByteKey('a', kAlt)},
      {"kitty, keyboard protocol", "Ctrl+2", "\x1b[50;5u"sv, NamedKey(KeyName::kCtrl2)},
      {"kitty, keyboard protocol", "Shift+Home", "\x1b[1;2H"sv, NamedKey(KeyName::kHome, kShift)},
      {"kitty, keyboard protocol", "Shift+End", "\x1b[1;2F"sv, NamedKey(KeyName::kEnd, kShift)},
      {"kitty, keyboard protocol", "Shift+Delete", "\x1b[3;2~"sv,
       NamedKey(KeyName::kDelete, kShift)},
      {"kitty, keyboard protocol", "Ctrl+Delete", "\x1b[3;5~"sv, NamedKey(KeyName::kDelete, kCtrl)},
      {"kitty, keyboard protocol", "Ctrl+Insert", "\x1b[2;5~"sv, NamedKey(KeyName::kInsert, kCtrl)},
      {"kitty, keyboard protocol", "Shift+Left", "\x1b[1;2D"sv, NamedKey(KeyName::kLeft, kShift)},
      {"kitty, keyboard protocol", "Ctrl+Up", "\x1b[1;5A"sv, NamedKey(KeyName::kUp, kCtrl)},
      {"GNU screen in xterm", "Enter", "\r"sv, ByteKey(13)},
      {"GNU screen in xterm", "Backspace", "\x7f"sv, ByteKey(8)},
      {"GNU screen in xterm", "Ctrl+Backspace", "\x08"sv, ByteKey(8)},  // Ctrl-H, as Backspace
      {"GNU screen in xterm", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"GNU screen in xterm", "Esc", "\x1b"sv, ByteKey(27)},
      {"GNU screen in xterm", "Ctrl+End", "\x1b[1;5F"sv, NamedKey(KeyName::kEnd, kCtrl)},
      {"GNU screen in xterm", "Home", "\x1b[1~"sv, NamedKey(KeyName::kHome)},
      {"GNU screen in xterm", "Ctrl+Home", "\x1b[1;5H"sv, NamedKey(KeyName::kHome, kCtrl)},
      {"GNU screen in xterm", "End", "\x1b[4~"sv, NamedKey(KeyName::kEnd)},
      {"GNU screen in xterm", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"GNU screen in xterm", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"GNU screen in xterm", "Ctrl+Left", "\x1b[1;5D"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"GNU screen in xterm", "Ctrl+Right", "\x1b[1;5C"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"GNU screen in xterm", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"GNU screen in xterm", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"GNU screen in xterm", "Tab", "\t"sv, ByteKey(9)},
      {"GNU screen in xterm", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"GNU screen in xterm", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"GNU screen in xterm", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"GNU screen in xterm", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"GNU screen in xterm", "Ctrl+PgUp", "\x1b[5;5~"sv, NamedKey(KeyName::kPageUp, kCtrl)},
      {"GNU screen in xterm", "Ctrl+PgDn", "\x1b[6;5~"sv, NamedKey(KeyName::kPageDown, kCtrl)},
      {"GNU screen in xterm", "F1", "\x1bOP"sv, FunctionKey(1)},
      {"GNU screen in xterm", "F2", "\x1bOQ"sv, FunctionKey(2)},
      {"GNU screen in xterm", "F3", "\x1bOR"sv, FunctionKey(3)},
      {"GNU screen in xterm", "F4", "\x1bOS"sv, FunctionKey(4)},
      {"GNU screen in xterm", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"GNU screen in xterm", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"GNU screen in xterm", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"GNU screen in xterm", "F11", "\x1b[23~"sv, FunctionKey(11)},
      {"GNU screen in xterm", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"GNU screen in xterm", "Shift+F1", "\x1b[1;2P"sv, FunctionKey(1, kShift)},
      {"GNU screen in xterm", "Ctrl+F3", "\x1b[1;5R"sv,
       std::nullopt},  // a cursor position report to the letter
      {"GNU screen in xterm", "Alt+F1", "\x1b[1;3P"sv, FunctionKey(1, kAlt)},
      {"GNU screen in xterm", "Alt+A", "\xc3\xa1"sv, ByteKey(0xA0)},  // eight-bit input: á
      {"GNU screen in xterm", "Ctrl+2", "\x00"sv, NamedKey(KeyName::kCtrl2)},
      {"GNU screen in xterm", "Shift+Home", "\x1b[1;2H"sv, NamedKey(KeyName::kHome, kShift)},
      {"GNU screen in xterm", "Shift+End", "\x1b[1;2F"sv, NamedKey(KeyName::kEnd, kShift)},
      {"GNU screen in xterm", "Shift+Delete", "\x1b[3;2~"sv, NamedKey(KeyName::kDelete, kShift)},
      {"GNU screen in xterm", "Ctrl+Delete", "\x1b[3;5~"sv, NamedKey(KeyName::kDelete, kCtrl)},
      {"GNU screen in xterm", "Ctrl+Insert", "\x1b[2;5~"sv, NamedKey(KeyName::kInsert, kCtrl)},
      {"GNU screen in xterm", "Shift+Left", "\x1b[1;2D"sv, NamedKey(KeyName::kLeft, kShift)},
      {"GNU screen in xterm", "Ctrl+Up", "\x1b[1;5A"sv, NamedKey(KeyName::kUp, kCtrl)},
      {"PuTTY, default settings", "Enter", "\r"sv, ByteKey(13)},
      {"PuTTY, default settings", "Backspace", "\x7f"sv, ByteKey(8)},
      {"PuTTY, default settings", "Ctrl+Backspace", "\x7f"sv, ByteKey(8)},  // as Backspace
      {"PuTTY, default settings", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"PuTTY, default settings", "Esc", "\x1b"sv, ByteKey(27)},
      {"PuTTY, default settings", "Home", "\x1b[1~"sv, NamedKey(KeyName::kHome)},
      {"PuTTY, default settings", "End", "\x1b[4~"sv, NamedKey(KeyName::kEnd)},
      {"PuTTY, default settings", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"PuTTY, default settings", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"PuTTY, default settings", "Ctrl+Left", "\x1bOD"sv, NamedKey(KeyName::kLeft, kCtrl)},
      {"PuTTY, default settings", "Ctrl+Right", "\x1bOC"sv, NamedKey(KeyName::kRight, kCtrl)},
      {"PuTTY, default settings", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"PuTTY, default settings", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"PuTTY, default settings", "Tab", "\t"sv, ByteKey(9)},
      {"PuTTY, default settings", "Shift+Tab", "\x1b[Z"sv, NamedKey(KeyName::kShiftTab)},
      {"PuTTY, default settings", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"PuTTY, default settings", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"PuTTY, default settings", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"PuTTY, default settings", "F1", "\x1b[11~"sv, FunctionKey(1)},
      {"PuTTY, default settings", "F2", "\x1b[12~"sv, FunctionKey(2)},
      {"PuTTY, default settings", "F3", "\x1b[13~"sv, FunctionKey(3)},
      {"PuTTY, default settings", "F4", "\x1b[14~"sv, FunctionKey(4)},
      {"PuTTY, default settings", "F5", "\x1b[15~"sv, FunctionKey(5)},
      {"PuTTY, default settings", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"PuTTY, default settings", "F10", "\x1b[21~"sv, FunctionKey(10)},
      {"PuTTY, default settings", "F11", "\x1b[23~"sv, FunctionKey(11)},
      {"PuTTY, default settings", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"PuTTY, default settings", "Shift+F1", "\x1b[23~"sv, FunctionKey(11)},  // as F11
      {"PuTTY, default settings", "Ctrl+F3", "\x1b[13~"sv, FunctionKey(3)},    // as F3
      {"PuTTY, default settings", "Alt+F1", "\x1b\x1b[11~"sv, FunctionKey(1, kAlt)},
      {"PuTTY, default settings", "Alt+A",
       "\x1b"
       "a"sv,
       ByteKey('a', kAlt)},
      {"PuTTY, default settings", "Ctrl+2", "\x00"sv, NamedKey(KeyName::kCtrl2)},
      {"PuTTY, default settings", "Shift+Home", "\x1b[1~"sv,
       NamedKey(KeyName::kHome)},  // without Shift
      {"PuTTY, default settings", "Shift+End", "\x1b[4~"sv,
       NamedKey(KeyName::kEnd)},  // without Shift
      {"PuTTY, default settings", "Shift+Delete", "\x1b[3~"sv,
       NamedKey(KeyName::kDelete)},                                      // without Shift
      {"PuTTY, default settings", "Ctrl+Delete", "\x7f"sv, ByteKey(8)},  // as Backspace
      {"PuTTY, default settings", "Shift+Left", "\x1b[D"sv,
       NamedKey(KeyName::kLeft)},  // without Shift
      {"PuTTY, default settings", "Ctrl+Up", "\x1bOA"sv, NamedKey(KeyName::kUp, kCtrl)},
      // Emacs 28's ansi-term in xterm (its own keys, Insert, Ctrl+End, Ctrl+Home,
      // Shift+Tab and the function keys, send nothing; Esc waits for the next key).
      {"Emacs 28 ansi-term (eterm-color)", "Enter", "\r"sv, ByteKey(13)},
      {"Emacs 28 ansi-term (eterm-color)", "Backspace", "\x7f"sv, ByteKey(8)},
      {"Emacs 28 ansi-term (eterm-color)", "Tab", "\t"sv, ByteKey(9)},
      {"Emacs 28 ansi-term (eterm-color)", "Left", "\x1bOD"sv, NamedKey(KeyName::kLeft)},
      {"Emacs 28 ansi-term (eterm-color)", "Right", "\x1bOC"sv, NamedKey(KeyName::kRight)},
      {"Emacs 28 ansi-term (eterm-color)", "Up", "\x1bOA"sv, NamedKey(KeyName::kUp)},
      {"Emacs 28 ansi-term (eterm-color)", "Down", "\x1bOB"sv, NamedKey(KeyName::kDown)},
      {"Emacs 28 ansi-term (eterm-color)", "Home", "\x1b[1~"sv, NamedKey(KeyName::kHome)},
      {"Emacs 28 ansi-term (eterm-color)", "End", "\x1b[4~"sv, NamedKey(KeyName::kEnd)},
      {"Emacs 28 ansi-term (eterm-color)", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"Emacs 28 ansi-term (eterm-color)", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"Emacs 28 ansi-term (eterm-color)", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"Emacs 28 ansi-term (eterm-color)", "Ctrl+Left", "\x1b[1;5D"sv,
       NamedKey(KeyName::kLeft, kCtrl)},
      {"Emacs 28 ansi-term (eterm-color)", "Ctrl+Right", "\x1b[1;5C"sv,
       NamedKey(KeyName::kRight, kCtrl)},
      {"Emacs 28 ansi-term (eterm-color)", "Alt+Enter", "\x1b\r"sv, ByteKey(13, kAlt)},
      // The Linux console: its terminfo entry (linux) and the kernel's default keymap.
      {"Linux console", "Backspace", "\x7f"sv, ByteKey(8)},
      {"Linux console", "Home", "\x1b[1~"sv, NamedKey(KeyName::kHome)},
      {"Linux console", "End", "\x1b[4~"sv, NamedKey(KeyName::kEnd)},
      {"Linux console", "Insert", "\x1b[2~"sv, NamedKey(KeyName::kInsert)},
      {"Linux console", "Delete", "\x1b[3~"sv, NamedKey(KeyName::kDelete)},
      {"Linux console", "PgUp", "\x1b[5~"sv, NamedKey(KeyName::kPageUp)},
      {"Linux console", "PgDn", "\x1b[6~"sv, NamedKey(KeyName::kPageDown)},
      {"Linux console", "Left", "\x1b[D"sv, NamedKey(KeyName::kLeft)},
      {"Linux console", "Right", "\x1b[C"sv, NamedKey(KeyName::kRight)},
      {"Linux console", "Up", "\x1b[A"sv, NamedKey(KeyName::kUp)},
      {"Linux console", "Down", "\x1b[B"sv, NamedKey(KeyName::kDown)},
      {"Linux console", "Shift+Tab", "\x1b\t"sv, NamedKey(KeyName::kShiftTab)},
      {"Linux console", "F1", "\x1b[[A"sv, FunctionKey(1)},
      {"Linux console", "F3", "\x1b[[C"sv, FunctionKey(3)},
      {"Linux console", "F5", "\x1b[[E"sv, FunctionKey(5)},
      {"Linux console", "F6", "\x1b[17~"sv, FunctionKey(6)},
      {"Linux console", "F12", "\x1b[24~"sv, FunctionKey(12)},
      {"Linux console", "Shift+F3", "\x1b[25~"sv, FunctionKey(3, kShift)},
      {"Linux console", "Shift+F10", "\x1b[34~"sv, FunctionKey(10, kShift)},
  };
  // A buffer per row and no state carried between rows, so their order does not matter and a
  // failing row does not disturb the next one.
  for (const Recorded& row : rows) {
    // The bytes alone would not identify a row, since many terminals share them, so the trace
    // gives the terminal and the key as well.
    SCOPED_TRACE(std::string(row.terminal) + ", " + std::string(row.key) + ": " +
                 ::testing::PrintToString(std::string(row.bytes)));
    const std::vector<std::uint8_t> data(row.bytes.begin(), row.bytes.end());
    // Most terminals are read with the common dialect. It already has to cover forms that disagree
    // with the usual meaning of a sequence, such as st's Esc [ 4 h for Insert and Esc [ 2 J for
    // Shift+Home in its normal keypad mode.
    SequenceDialect sequences = SequenceDialect::kCommon;
    // This dialect is needed because the same bytes mean different keys: Esc [ P is Delete from st
    // in normal keypad mode, but F1 from kitty with the keyboard protocol on. No decoder could
    // satisfy both rows without being told which terminal it listens to. The match is on the end
    // of the name, so the plain "kitty" rows stay with the common dialect.
    if (row.terminal.ends_with("keyboard protocol")) sequences = SequenceDialect::kKeyProtocol;
    // Here the arrows are in conflict: Esc O D is Ctrl+Left from PuTTY and plain Left from
    // ansi-term. The Ctrl form of ansi-term comes as Esc [ 1 ; 5 D, which reads the same way in
    // both dialects.
    if (row.terminal.ends_with("(eterm-color)")) sequences = SequenceDialect::kEmacsTerm;
    // The erase character is the same for all rows, which fits terminals that send 0x7F for
    // Backspace. Byte 8 also gives ByteKey(8), so the Ctrl+Backspace rows that send it end as
    // Backspace too.
    const KeyDialect dialect{.eraseCharacter = kDelErase, .sequences = sequences};
    // The first call leaves the wait open, as a reader would on fresh input. Only a result of
    // kIncomplete is asked for again with the timeout, so a sequence that is already complete is
    // judged by this call alone.
    DecodedInput decoded = DecodeKey(data, false, dialect);
    // A lone Esc is the Esc key once the short wait is over.
    if (decoded.kind == Kind::kIncomplete) decoded = DecodeKey(data, true, dialect);
    // Checked before the two cases part, because dropped sequences must be taken whole as well. If
    // Esc [ 1 ; 5 R were ignored with a length below its 6 bytes, the remainder would be read as
    // typed characters.
    EXPECT_EQ(decoded.length, row.bytes.size());
    // A row without a key still states a requirement: the bytes have to be recognised and thrown
    // away. The key field is not looked at in that case, as it has no meaning for ignored input.
    if (row.decoded) {
      EXPECT_EQ(decoded.kind, Kind::kKey);
      EXPECT_EQ(decoded.key, *row.decoded);
    } else {
      // Neither kIncomplete nor a key will do here. Incomplete input would stay in the buffer and
      // hold up what follows, and a guessed key would, for Esc [ 1 ; 5 R, turn a cursor position
      // report into Ctrl-F3.
      EXPECT_EQ(decoded.kind, Kind::kIgnored);
    }
  }
}

// Control bytes pass through with their own number, so Ctrl-C is ByteKey(3) and Enter is
// ByteKey(13), and it is left to the user of the key to act on them. Two bytes are exceptions: NUL
// gets the name kCtrl2 and the erase character turns into byte 8. Since 0x7F and 8 both give
// ByteKey(8), Backspace and Ctrl-H cannot be told apart afterwards.
TEST(DecodeKey, PlainBytesAndControlKeys) {
  // The keypad rows follow a pattern: the byte is the SS3 final minus 0x40. M is 0x4D and gives
  // 0x0D, Enter; k is 0x6B and gives 0x2B, the plus sign; p and y are 0x70 and 0x79 and give 0x30
  // and 0x39, the digits 0 and 9. A keypad key is then equal to the same key on the main keyboard.
  ExpectKeys({
      {"a", ByteKey('a')},
      {"~", ByteKey('~')},
      {"\r", ByteKey(13)},
      {"\t", ByteKey(9)},
      {"\x03", ByteKey(3)},
      {"\x14", ByteKey(20)},
      {"\x1c", ByteKey(28)},
      {"\x1d", ByteKey(29)},
      {std::string_view("\0", 1), NamedKey(KeyName::kCtrl2)},
      // the erase character 0x7F is Backspace; byte 8 stays Ctrl-H
      {"\x7f", ByteKey(8)},
      {"\x08", ByteKey(8)},
      // the keypad in application mode
      {"\x1bOM", ByteKey(13)},
      {"\x1bOk", ByteKey('+')},
      {"\x1bOp", ByteKey('0')},
      {"\x1bOy", ByteKey('9')},
  });
}

// The erase character is a setting of the terminal and not a constant, so the decoder takes it
// from the dialect. Whichever control byte is named there has to come out as ByteKey(8), and code
// that handles Backspace then needs to test for one value only.
TEST(DecodeKey, EraseCharacterOfTheTerminalIsBackspace) {
  // With ^H as the erase character, 0x7F is Ctrl-Backspace: the byte 127.
  EXPECT_EQ(Decode("\x08", false, 8).key, ByteKey(8));
  // The two roles swap: with 8 as the erase character 0x7F is no longer Backspace, so it keeps its
  // own number. The keyboard protocol reaches the same value by another way, with Esc [ 127 ; 5 u
  // for Ctrl+Backspace.
  EXPECT_EQ(Decode("\x7f", false, 8).key, ByteKey(127));
  // An erase character that is no control byte is not taken from the settings.
  EXPECT_EQ(Decode("x", false, 'x').key, ByteKey('x'));
  // A disabled erase character (0) leaves NUL as Ctrl-2.
  EXPECT_EQ(Decode(std::string_view("\0", 1), false, 0).key, NamedKey(KeyName::kCtrl2));
}

// For Esc x the tokenizer returns the Esc by itself with length 1, so joining it with what follows
// is the work of DecodeKey. The length then covers both parts, 2 bytes for Esc x and 3 for Esc é.
// If only the Esc were taken, the user would get an Esc key and after it a typed x.
TEST(DecodeKey, AltAsAnEscPrefix) {
  // The part after the Esc is decoded as usual first and then gets Alt: 0x7F still becomes
  // Backspace, byte 8, and the two UTF-8 bytes of é still become 0x82. Esc with a Tab is not in
  // this list, because the Linux console sends that for Shift-Tab and it is decoded as such.
  ExpectKeys({
      {"\x1bx", ByteKey('x', kAlt)},
      {"\x1b"
       "5",
       ByteKey('5', kAlt)},
      {"\x1b-", ByteKey('-', kAlt)},
      {"\x1b\x7f", ByteKey(8, kAlt)},
      {"\x1b\r", ByteKey(13, kAlt)},
      {"\x1b\xc3\xa9", ByteKey(0x82, kAlt)},
  });
}

// Esc is both a key and the first byte of the longer sequences, and only time can separate the
// two. The decoder keeps no clock: it answers kIncomplete, and its caller waits and then asks
// again with timedOut set. An early answer would split an arrow key whose bytes come in two reads
// into Esc, [ and A.
TEST(DecodeKey, LoneEscWaitsAndIsEscOnceTheWaitIsOver) {
  EXPECT_EQ(Decode("\x1b").kind, Kind::kIncomplete);
  DecodedInput decoded = Decode("\x1b", true);
  EXPECT_EQ(decoded.kind, Kind::kKey);
  EXPECT_EQ(decoded.key, ByteKey(27));
  // Length 1 means that the Esc is used up. If it stayed in the buffer, the next call would report
  // the same key press again.
  EXPECT_EQ(decoded.length, 1u);
  // Two Esc presses are two Esc keys, not Alt-Esc.
  EXPECT_EQ(Decode("\x1b\x1b").kind, Kind::kIncomplete);
  // The pair has to wait because Esc Esc [ A, which is Alt with Up, begins the same way. Once no
  // more bytes have come, the first Esc is returned with length 1 and the second stays in the
  // buffer, where it goes through the same wait on the next call.
  decoded = Decode("\x1b\x1b", true);
  EXPECT_EQ(decoded.key, ByteKey(27));
  EXPECT_EQ(decoded.length, 1u);
  // No cursor key sequence follows the first Esc here, so it stands for itself and takes 1 byte.
  // What is left, Esc x, is the form that decodes as Alt-x. The x must not be joined with both Esc
  // bytes, and the second Esc must not be lost.
  decoded = Decode("\x1b\x1bx", true);
  EXPECT_EQ(decoded.key, ByteKey(27));
  EXPECT_EQ(decoded.length, 1u);
  // Alt-[ and Alt-O are what the introducers alone mean after the wait.
  EXPECT_EQ(Decode("\x1b[").kind, Kind::kIncomplete);
  // The same two bytes start a CSI sequence, so the answer again depends on the wait. Nothing
  // after the bracket has arrived, which makes a key typed with Alt the remaining reading; with
  // even one parameter, as in Esc [ 1, the input is dropped instead.
  EXPECT_EQ(Decode("\x1b[", true).key, ByteKey('[', kAlt));
  EXPECT_EQ(Decode("\x1bO", true).key, ByteKey('O', kAlt));
}

// A sequence that has gone beyond its introducer cannot be something the user typed as one key, so
// after the wait it is discarded and not taken apart. The test covers both sides: before the
// timeout the start must be kept, since the rest may come in the next read, and after it the start
// must go, or it would block the buffer for good.
TEST(DecodeKey, UnfinishedSequencesWaitThenAreDropped) {
  // The last three rows are cut-off characters: C3 is the lead byte of a two-byte character, E2 86
  // are the first two bytes of ←, and F0 9F 98 are the first three of a four-byte emoji. The list
  // is one of plain C strings, measured up to the first NUL, so a row with byte 0 in it would be
  // cut short.
  for (std::string_view bytes :
       {"\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1b[[", "\x1bO5", "\xc3", "\xe2\x86", "\xf0\x9f\x98"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    // A lead byte alone has to wait as well, or a character split between two reads would be lost.
    EXPECT_EQ(Decode(bytes).kind, Kind::kIncomplete);
    const DecodedInput decoded = Decode(bytes, true);
    EXPECT_EQ(decoded.kind, Kind::kIgnored);
    // The whole start is dropped in one go. For Esc [ 1 ; 5 that is 5 bytes; were the length 1,
    // the characters [1;5 would turn up in the user's reply.
    EXPECT_EQ(decoded.length, bytes.size());
  }
}

// Terminals write their answers into the same stream as the keys, at times long after the
// question, so they can appear between two key presses. They must vanish without a trace: complete
// at the first call, with no timeout, and with a length that covers them to the last byte.
// Sequences with an unknown code or final get the same treatment, so a key that is not supported
// does nothing.
TEST(DecodeKey, TerminalAnswersAndMarksAreNoKeys) {
  // Some rows resemble real keys. Esc [ 5 70H ends in H like Home, but parameters after an
  // intermediate byte make it malformed. Esc [ O is a focus mark, while Esc O starts an SS3 key.
  // Esc [ 200 ~ has the form of an editing key with a number that belongs to none. For the paste
  // marks it is only the 6 bytes of the mark that are dropped; the text between two marks is not
  // part of the sequence.
  for (std::string_view bytes : {
           "\x1b[24;80R",            // cursor position report
           "\x1b[1;5R",              // ... which xterm also sends for Ctrl-F3
           "\x1b[?62;22c",           // device attributes
           "\x1b[?1;2c",             //
           "\x1b[>41;351;0c",        // secondary device attributes
           "\x1b[200~",              // bracketed paste marks
           "\x1b[201~",              //
           "\x1b[I",                 // focus marks
           "\x1b[O",                 //
           "\x1b[<0;10;5M",          // a mouse report
           "\x1b[E",                 // keypad 5
           "\x1b[99~",               // unknown code
           "\x1b[1;5X",              // unknown final
           "\x1b[1 q",               // intermediate byte
           "\x1b[[Z",                // unknown Linux console code
           "\x1b[-1;-1R",            // a malformed report: parameters after an intermediate
           "\x1b[5 70H",             //
           "\x1bP1$r0m\x1b\\",       // a status string that came late
           "\x1b]11;rgb:0/0/0\x07",  // an OSC answer
           "\x1b_Gi=1;OK\x1b\\",     // an APC answer (kitty graphics)
       }) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    const DecodedInput decoded = Decode(bytes);
    EXPECT_EQ(decoded.kind, Kind::kIgnored);
    // For a string such as the late status answer this includes the two-byte terminator, Esc and
    // backslash. Left behind, those two bytes would be read as Alt with a backslash.
    EXPECT_EQ(decoded.length, bytes.size());
  }
}

// Two limits are set for dropping input. It must stop before a byte that cannot belong to the
// sequence, so that a key pressed during a garbled sequence is not swallowed, and it must not wait
// for ever for a final byte that never comes.
TEST(DecodeKey, ABrokenSequenceIsDroppedUpToTheByteThatBrokeIt) {
  // Ctrl-C inside a sequence still arrives as Ctrl-C.
  DecodedInput decoded = Decode("\x1b[1\x03");
  EXPECT_EQ(decoded.kind, Kind::kIgnored);
  // Esc, [ and 1 are gone, and byte 3 is the first one the next call sees.
  EXPECT_EQ(decoded.length, 3u);
  decoded = Decode("\x1b[\x03");
  // Without a parameter before the break, the introducer itself is still a possible key press, so
  // it is read as Alt-[ and not dropped. No timeout is needed for that: byte 3 already shows that
  // no sequence will follow. Length 2 again leaves the Ctrl-C in place.
  EXPECT_EQ(decoded.key, ByteKey('[', kAlt));
  EXPECT_EQ(decoded.length, 2u);
  // Only the key's own bytes are taken; what follows is the next key.
  decoded = Decode("\x1b[Aabc");
  // A buffer may hold several keys, for example after fast typing. The decoder returns the first
  // one, and the caller removes its 3 bytes before it asks for the next.
  EXPECT_EQ(decoded.key, NamedKey(KeyName::kUp));
  EXPECT_EQ(decoded.length, 3u);
  // Endless parameters are given up.
  const std::string endless = "\x1b[" + std::string(100, '1');
  decoded = Decode(endless);
  EXPECT_EQ(decoded.kind, Kind::kIgnored);
  // The exact limit is left open, so it can be changed without touching this test; it has to lie
  // above the 2 bytes of the introducer and below the 102 bytes given. A changed limit of 102 or
  // more would need a longer string here.
  EXPECT_GT(decoded.length, 2u);
  EXPECT_LT(decoded.length, endless.size());
  // ... and the rest of them is dropped up to the sequence's final byte, in
  // pieces as they come; what follows is the next key.
  EXPECT_TRUE(decoded.sequenceGoesOn);
  // Stands for the next read after the one that was given up. There is no Esc in it, so nothing in
  // the bytes themselves shows that they belong to a sequence.
  const std::vector<std::uint8_t> rest = {'1', '1', ';', '1'};
  // The last argument carries sequenceGoesOn from the previous result into this call, as the
  // decoder does not remember it. Without it, 11;1 would be taken for four typed characters.
  decoded = DecodeKey(rest, false, {}, true);
  EXPECT_EQ(decoded.kind, Kind::kIgnored);
  EXPECT_EQ(decoded.length, rest.size());
  // None of the four bytes can end the sequence, so the flag has to stay set and the caller must
  // hand it on once more.
  EXPECT_TRUE(decoded.sequenceGoesOn);
  const std::vector<std::uint8_t> last = {'1', 'R', 'x'};
  // R is the final byte, so the dropping ends there with 2 bytes taken, and x is left over as the
  // next key. Ending one byte later would lose a key press, ending one earlier would type an R.
  decoded = DecodeKey(last, false, {}, true);
  EXPECT_EQ(decoded.kind, Kind::kIgnored);
  EXPECT_EQ(decoded.length, 2u);
  // With the flag cleared the next call is made in the normal way. If it stayed set, the x would
  // be taken for the end of the sequence and dropped.
  EXPECT_FALSE(decoded.sequenceGoesOn);
}

// The key carries a code page 437 byte, not a code point, so two steps lie between input and
// result. For é the bytes C3 A9 give 3 times 64 plus 0x29, which is 0xE9, and that character has
// the number 0x82 in the code page. The length counts the UTF-8 bytes, 2 for é and 3 for █,
// although the key is a single byte.
TEST(DecodeKey, Utf8CharactersBecomeCodePage437Bytes) {
  // The rows pick letters, a block, a line-drawing character and the two ends that are easily
  // missed: the no-break space at 0xFF and ⌂ at 0x7F. The latter must not be mistaken for the
  // erase character, although the number is the same, because it arrived as a character and not as
  // that byte.
  ExpectKeys({
      {"\xc3\xa9", ByteKey(0x82)},      // é
      {"\xc3\x84", ByteKey(0x8E)},      // Ä
      {"\xe2\x96\x88", ByteKey(0xDB)},  // █
      {"\xe2\x95\x94", ByteKey(0xC9)},  // ╔
      {"\xc2\xa0", ByteKey(0xFF)},      // no-break space
      {"\xe2\x8c\x82", ByteKey(0x7F)},  // ⌂
  });
}

// Code page 437 also has pictures for the numbers below 32, which as plain bytes are control keys.
// ByteKey(27) would be Esc and ByteKey(13) Enter, so these characters come as kGlyph with the
// number in the second field. Code that compares a key with ByteKey(13) then does not react to a
// typed ♪.
TEST(DecodeKey, GlyphsOfControlBytesAreTypedNotObeyed) {
  // ← is byte 27 and ♪ byte 13: typed, they must not erase or end a reply.
  ExpectKeys({
      {"\xe2\x86\x90", Key{KeyName::kGlyph, 27, 0, {}}},
      {"\xe2\x99\xaa", Key{KeyName::kGlyph, 13, 0, {}}},
      {"\xe2\x98\xba", Key{KeyName::kGlyph, 1, 0, {}}},
  });
}

// These characters are valid, so they are reported as a key and not as ignored input: the user
// pressed something and should get an answer. kNoGlyph is the same for both and does not say which
// character it was. All bytes are taken, 3 for € and 4 for the emoji, so no part of them is read
// as a broken character afterwards.
TEST(DecodeKey, CharactersWithoutACodePage437ByteAskForABeep) {
  ExpectKeys({
      {"\xe2\x82\xac", NamedKey(KeyName::kNoGlyph)},      // €
      {"\xf0\x9f\x98\x80", NamedKey(KeyName::kNoGlyph)},  // an emoji
  });
}

// Broken input has to be dropped in the smallest sensible piece, so that one damaged byte does not
// take good ones with it. Unlike a valid character without a code page 437 byte, it is kIgnored
// and gives no key at all. No timeout is used: the bytes present already prove the error, so
// waiting for more would not help.
TEST(DecodeKey, MalformedUtf8IsDropped) {
  struct Case {
    std::string_view bytes;
    // Differs from the size of bytes in several rows, which is why these cases do not use the
    // tables and helpers above. What is not dropped stays for the next call.
    std::size_t dropped;
  };
  // In the rows marked overlong, surrogate and past U+10FFFF the second byte is already impossible
  // after the first: E0 needs at least A0, ED at most 9F and F4 at most 8F, while C0 cannot start
  // a character at all. So just the first byte goes, and the others are met later as lone
  // continuation bytes. E2 86 is a valid start, therefore both bytes go when an a follows.
  for (const Case& c : std::vector<Case>{
           {"\x80", 1},              // a lone continuation byte
           {"\xff", 1},              // never in UTF-8
           {"\xc0\xaf", 1},          // overlong
           {"\xe0\x80\xaf", 1},      // overlong
           {"\xed\xa0\x80", 1},      // a surrogate
           {"\xf4\x90\x80\x80", 1},  // past U+10FFFF
           {"\xc3"
            "a",
            1},  // cut off by an ASCII byte, which stays
           {"\xe2\x86"
            "a",
            2},
       }) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    const DecodedInput decoded = Decode(c.bytes);
    EXPECT_EQ(decoded.kind, Kind::kIgnored);
    // In the rows that end in a this also protects the letter: with a length one too large, a
    // normally typed a would disappear together with the fragment before it.
    EXPECT_EQ(decoded.length, c.dropped);
  }
}

}  // namespace
}  // namespace kelvane
