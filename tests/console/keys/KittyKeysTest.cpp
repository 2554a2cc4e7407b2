/*
 * Checks how key reports ending in `u` are turned into PC-style keys: a byte, a named key, or
 * nothing at all. Each test hands a table of reports to one shared checker, which sends every
 * report through the general key decoder rather than calling the `u` parser directly. Recognition
 * of the sequence, its length and the resulting key are therefore tested together. The tests share
 * only constants, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/KeyDecoder.h"
#include "console/keys/KittyKeys.h"
#include "support/KeyText.h"

namespace kelvane {
namespace {

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrlAlt{.ctrl = true, .alt = true};
// Designated initializers must follow the order in which the members are declared, so shift is
// written before ctrl.
constexpr Modifiers kCtrlShift{.shift = true, .ctrl = true};

// The whole report as the terminal sends it, through the key decoder.
DecodedInput Decode(std::string_view bytes) {
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  return DecodeKey(data, false,
                   {.eraseCharacter = 0x7F, .sequences = SequenceDialect::kKeyProtocol});
}

// The view is not a copy; the tables use string literals, which outlive each test.
struct ReportCase {
  std::string_view report;
  std::optional<Key> key;  // nullopt: the report is dropped
};

// Returns void because ASSERT_EQ leaves the function with a plain return.
void ExpectReports(const std::vector<ReportCase>& cases) {
  for (const ReportCase& c : cases) {
    // PrintToString escapes the ESC byte, so a failure names its row readably.
    SCOPED_TRACE(::testing::PrintToString(std::string(c.report)));
    const DecodedInput decoded = Decode(c.report);
    // Checked for dropped reports too: bytes left unconsumed could be read as typed keys.
    EXPECT_EQ(decoded.length, c.report.size());
    if (c.key) {
      // A wrong kind ends the whole table here, so later rows go unchecked, whereas the EXPECT
      // checks let the loop go on.
      ASSERT_EQ(decoded.kind, DecodedInput::Kind::kKey);
      EXPECT_EQ(decoded.key, *c.key);
    } else {
      EXPECT_EQ(decoded.kind, DecodedInput::Kind::kIgnored);
    }
  }
}

// The second parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so 6 is Ctrl+Shift. Shift vanishes on
// Esc, Enter and Backspace but turns Tab into kShiftTab, which carries no shift modifier of its
// own.
TEST(DecodeKittyKey, EscEnterTabAndBackspaceWithTheirModifiers) {
  ExpectReports({
      {"\x1b[27u", ByteKey(27)},
      {"\x1b[27;2u", ByteKey(27)},
      {"\x1b[27;5u", ByteKey(27)},
      {"\x1b[27;3u", ByteKey(27, kAlt)},
      {"\x1b[13u", ByteKey(13)},
      {"\x1b[13;2u", ByteKey(13)},
      {"\x1b[13;5u", ByteKey(10)},
      {"\x1b[13;3u", ByteKey(13, kAlt)},
      {"\x1b[9u", ByteKey(9)},
      {"\x1b[9;2u", NamedKey(KeyName::kShiftTab)},
      {"\x1b[9;6u", NamedKey(KeyName::kShiftTab, kCtrl)},
      {"\x1b[9;5u", std::nullopt},
      {"\x1b[9;3u", std::nullopt},
      {"\x1b[127u", ByteKey(8)},
      {"\x1b[127;2u", ByteKey(8)},
      {"\x1b[127;5u", ByteKey(127)},
      {"\x1b[127;3u", ByteKey(8, kAlt)},
  });
}

// For letters the byte is the code's low five bits: 122 & 31 is 26. Shift changes nothing here,
// while Alt survives as a modifier: 7 is 1 + 2 + 4.
TEST(DecodeKittyKey, CtrlLettersAndThePcsOtherCtrlKeys) {
  ExpectReports({
      {"\x1b[97;5u", ByteKey(1)},
      {"\x1b[99;5u", ByteKey(3)},
      {"\x1b[122;5u", ByteKey(26)},
      {"\x1b[99;6u", ByteKey(3)},
      {"\x1b[99;7u", ByteKey(3, kAlt)},
      {"\x1b[50;5u", NamedKey(KeyName::kCtrl2)},
      {"\x1b[54;5u", ByteKey(30)},
      {"\x1b[45;5u", ByteKey(31)},
      {"\x1b[91;5u", ByteKey(27)},
      {"\x1b[92;5u", ByteKey(28)},
      {"\x1b[93;5u", ByteKey(29)},
      {"\x1b[32;5u", ByteKey(' ')},
      // Ctrl with a digit or sign that gives no byte on the PC
      {"\x1b[49;5u", std::nullopt},
      {"\x1b[46;5u", std::nullopt},
  });
}

// Shift capitalizes a letter by itself, but '1' becomes '!' only when the report supplies 33 after
// the colon. The up arrow needs kGlyph because byte 0x18 is already Ctrl+X.
TEST(DecodeKittyKey, AltKeysAndTypedCharacters) {
  ExpectReports({
      {"\x1b[97;3u", ByteKey('a', kAlt)},
      {"\x1b[97;4u", ByteKey('A', kAlt)},
      {"\x1b[49;4u", ByteKey('1', kAlt)},
      {"\x1b[61;3u", ByteKey('=', kAlt)},
      // Meta counts as Alt; Super, Hyper and the lock states do not count
      {"\x1b[97;33u", ByteKey('a', kAlt)},
      {"\x1b[97;9u", ByteKey('a')},
      {"\x1b[97;65u", ByteKey('a')},
      // what a terminal reporting every key sends for plain and shifted keys
      {"\x1b[97u", ByteKey('a')},
      {"\x1b[97;2u", ByteKey('A')},
      {"\x1b[49:33;2u", ByteKey('!')},
      {"\x1b[233u", ByteKey(0x82)},                       // e with acute
      {"\x1b[8593u", Key{KeyName::kGlyph, 0x18, 0, {}}},  // the up arrow glyph
      {"\x1b[20013u", NamedKey(KeyName::kNoGlyph)},
      {"\x1b[233;3u", ByteKey(0x82, kAlt)},
      {"\x1b[233;5u", std::nullopt},
  });
}

// Digits run in order from 57399, so 57408 is '9'. They follow the main keys' Ctrl rules: Enter
// gives 10, and '1' gives nothing.
TEST(DecodeKittyKey, KeypadKeys) {
  ExpectReports({
      {"\x1b[57399u", ByteKey('0')},
      {"\x1b[57408u", ByteKey('9')},
      {"\x1b[57409u", ByteKey('.')},
      {"\x1b[57410u", ByteKey('/')},
      {"\x1b[57411u", ByteKey('*')},
      {"\x1b[57412u", ByteKey('-')},
      {"\x1b[57413u", ByteKey('+')},
      {"\x1b[57414u", ByteKey(13)},
      {"\x1b[57414;5u", ByteKey(10)},
      {"\x1b[57415u", ByteKey('=')},
      {"\x1b[57416u", ByteKey(',')},
      {"\x1b[57400;5u", std::nullopt},
      {"\x1b[57417u", NamedKey(KeyName::kLeft)},
      {"\x1b[57418;5u", NamedKey(KeyName::kRight, kCtrl)},
      {"\x1b[57419u", NamedKey(KeyName::kUp)},
      {"\x1b[57420u", NamedKey(KeyName::kDown)},
      {"\x1b[57421u", NamedKey(KeyName::kPageUp)},
      {"\x1b[57422u", NamedKey(KeyName::kPageDown)},
      {"\x1b[57423u", NamedKey(KeyName::kHome)},
      {"\x1b[57424;5u", NamedKey(KeyName::kEnd, kCtrl)},
      {"\x1b[57425u", NamedKey(KeyName::kInsert)},
      {"\x1b[57426u", NamedKey(KeyName::kDelete)},
      {"\x1b[57427u", std::nullopt},  // keypad 5 without Num Lock
  });
}

// Ctrl turns both Pause and Scroll Lock into kBreak, keeping the full modifier set; Shift alone
// does not. In 133, 1 + 4 + 128, the 128 is discarded.
TEST(DecodeKittyKey, LockPrintScreenPauseAndTheBreakKey) {
  ExpectReports({
      {"\x1b[57358u", NamedKey(KeyName::kCapsLock)},
      {"\x1b[57359u", NamedKey(KeyName::kScrollLock)},
      {"\x1b[57360u", NamedKey(KeyName::kNumLock)},
      {"\x1b[57360;5u", NamedKey(KeyName::kNumLock, kCtrl)},
      {"\x1b[57360;7u", NamedKey(KeyName::kNumLock, kCtrlAlt)},
      {"\x1b[57360;133u", NamedKey(KeyName::kNumLock, kCtrl)},  // Num Lock's own state bit
      {"\x1b[57361;5u", NamedKey(KeyName::kPrintScreen, kCtrl)},
      {"\x1b[57361u", NamedKey(KeyName::kPrintScreen)},
      {"\x1b[57362u", NamedKey(KeyName::kPause)},
      {"\x1b[57362;2u", NamedKey(KeyName::kPause, kShift)},
      {"\x1b[57362;5u", NamedKey(KeyName::kBreak, kCtrl)},
      {"\x1b[57359;5u", NamedKey(KeyName::kBreak, kCtrl)},
      {"\x1b[57359;7u", NamedKey(KeyName::kBreak, kCtrlAlt)},
      {"\x1b[57362;6u", NamedKey(KeyName::kBreak, kCtrlShift)},
  });
}

// The number after the colon is the event: 1 press, 2 repeat, 3 release. An empty, zero or
// beyond-Unicode code is dropped yet still consumed whole.
TEST(DecodeKittyKey, DropsReleasesModifierKeysAndKeysThePcLacks) {
  ExpectReports({
      {"\x1b[97;1:3u", std::nullopt},     // release
      {"\x1b[57361;5:3u", std::nullopt},  // release
      {"\x1b[97;1:2u", ByteKey('a')},     // repeat
      {"\x1b[57361;5:1u", NamedKey(KeyName::kPrintScreen, kCtrl)},
      {"\x1b[57441;2u", std::nullopt},  // left Shift
      {"\x1b[57442;5u", std::nullopt},  // left Ctrl
      {"\x1b[57443;3u", std::nullopt},  // left Alt
      {"\x1b[57376u", std::nullopt},    // F13
      {"\x1b[57428u", std::nullopt},    // a media key
      {"\x1b[57363u", std::nullopt},    // Menu
      {"\x1b[u", std::nullopt},
      {"\x1b[;5u", std::nullopt},
      {"\x1b[0u", std::nullopt},
      {"\x1b[99999999u", std::nullopt},
      // the terminal's answer to the protocol query is no key either
      {"\x1b[?1u", std::nullopt},
  });
}

// The key comes from the first two fields alone: in the last row 99 with 5 gives Ctrl+C, and the
// surplus 9 and empty fields are passed over.
TEST(DecodeKittyKey, TheTextFieldAndExtraSubfieldsAreNoObstacle) {
  ExpectReports({
      {"\x1b[97;;97u", ByteKey('a')},
      {"\x1b[97:65:97;2;65u", ByteKey('A')},
      {"\x1b[99;5:1:9;;u", ByteKey(3)},
  });
}

}  // namespace
}  // namespace kelvane
