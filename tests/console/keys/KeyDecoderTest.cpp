#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/keys/KeyDecoder.h"
#include "support/KeyText.h"

namespace kelvane {
namespace {

using Kind = DecodedInput::Kind;

constexpr std::uint8_t kDelErase = 0x7F;

DecodedInput Decode(std::string_view bytes, bool timedOut = false, std::uint8_t erase = kDelErase) {
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  return DecodeKey(data, timedOut, erase);
}

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrlShift{.shift = true, .ctrl = true};

struct KeyCase {
  std::string_view bytes;
  Key key;
};

void ExpectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    const DecodedInput decoded = Decode(c.bytes);
    EXPECT_EQ(decoded.kind, Kind::kKey);
    EXPECT_EQ(decoded.key, c.key);
    EXPECT_EQ(decoded.length, c.bytes.size());
  }
}

TEST(DecodeKey, CursorAndEditingKeysOfEveryTerminalFamily) {
  ExpectKeys({
      // xterm, normal and application cursor mode
      {"\x1b[A", NamedKey(KeyName::kUp)},
      {"\x1b[B", NamedKey(KeyName::kDown)},
      {"\x1b[C", NamedKey(KeyName::kRight)},
      {"\x1b[D", NamedKey(KeyName::kLeft)},
      {"\x1b[H", NamedKey(KeyName::kHome)},
      {"\x1b[F", NamedKey(KeyName::kEnd)},
      {"\x1bOA", NamedKey(KeyName::kUp)},
      {"\x1bOD", NamedKey(KeyName::kLeft)},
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

TEST(DecodeKey, ModifierFormsOfXtermAndRxvt) {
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
      // rxvt's Alt with a cursor key: Esc before the key's own sequence
      {"\x1b\x1b[A", NamedKey(KeyName::kUp, kAlt)},
      {"\x1b\x1bOD", NamedKey(KeyName::kLeft, kAlt)},
  });
}

TEST(DecodeKey, FunctionKeysOfEveryTerminalFamily) {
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

TEST(DecodeKey, PlainBytesAndControlKeys) {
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

TEST(DecodeKey, EraseCharacterOfTheTerminalIsBackspace) {
  // With ^H as the erase character, 0x7F is Ctrl-Backspace: the byte 127.
  EXPECT_EQ(Decode("\x08", false, 8).key, ByteKey(8));
  EXPECT_EQ(Decode("\x7f", false, 8).key, ByteKey(127));
  // An erase character that is no control byte is not taken from the settings.
  EXPECT_EQ(Decode("x", false, 'x').key, ByteKey('x'));
  // A disabled erase character (0) leaves NUL as Ctrl-2.
  EXPECT_EQ(Decode(std::string_view("\0", 1), false, 0).key, NamedKey(KeyName::kCtrl2));
}

TEST(DecodeKey, AltAsAnEscPrefix) {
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

TEST(DecodeKey, LoneEscWaitsAndIsEscOnceTheWaitIsOver) {
  EXPECT_EQ(Decode("\x1b").kind, Kind::kIncomplete);
  DecodedInput decoded = Decode("\x1b", true);
  EXPECT_EQ(decoded.kind, Kind::kKey);
  EXPECT_EQ(decoded.key, ByteKey(27));
  EXPECT_EQ(decoded.length, 1u);
  // Two Esc presses are two Esc keys, not Alt-Esc.
  EXPECT_EQ(Decode("\x1b\x1b").kind, Kind::kIncomplete);
  decoded = Decode("\x1b\x1b", true);
  EXPECT_EQ(decoded.key, ByteKey(27));
  EXPECT_EQ(decoded.length, 1u);
  decoded = Decode("\x1b\x1bx", true);
  EXPECT_EQ(decoded.key, ByteKey(27));
  EXPECT_EQ(decoded.length, 1u);
  // Alt-[ and Alt-O are what the introducers alone mean after the wait.
  EXPECT_EQ(Decode("\x1b[").kind, Kind::kIncomplete);
  EXPECT_EQ(Decode("\x1b[", true).key, ByteKey('[', kAlt));
  EXPECT_EQ(Decode("\x1bO", true).key, ByteKey('O', kAlt));
}

TEST(DecodeKey, UnfinishedSequencesWaitThenAreDropped) {
  for (std::string_view bytes :
       {"\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1b[[", "\x1bO5", "\xc3", "\xe2\x86", "\xf0\x9f\x98"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    EXPECT_EQ(Decode(bytes).kind, Kind::kIncomplete);
    const DecodedInput decoded = Decode(bytes, true);
    EXPECT_EQ(decoded.kind, Kind::kIgnored);
    EXPECT_EQ(decoded.length, bytes.size());
  }
}

TEST(DecodeKey, TerminalAnswersAndMarksAreNoKeys) {
  for (std::string_view bytes : {
           "\x1b[24;80R",      // cursor position report
           "\x1b[1;5R",        // ... which xterm also sends for Ctrl-F3
           "\x1b[?62;22c",     // device attributes
           "\x1b[?1;2c",       //
           "\x1b[>41;351;0c",  // secondary device attributes
           "\x1b[200~",        // bracketed paste marks
           "\x1b[201~",        //
           "\x1b[I",           // focus marks
           "\x1b[O",           //
           "\x1b[<0;10;5M",    // a mouse report
           "\x1b[E",           // keypad 5
           "\x1b[99~",         // unknown code
           "\x1b[1;5X",        // unknown final
           "\x1b[1 q",         // intermediate byte
           "\x1b[[Z",          // unknown Linux console code
       }) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    const DecodedInput decoded = Decode(bytes);
    EXPECT_EQ(decoded.kind, Kind::kIgnored);
    EXPECT_EQ(decoded.length, bytes.size());
  }
}

TEST(DecodeKey, ABrokenSequenceIsDroppedUpToTheByteThatBrokeIt) {
  // Ctrl-C inside a sequence still arrives as Ctrl-C.
  DecodedInput decoded = Decode("\x1b[1\x03");
  EXPECT_EQ(decoded.kind, Kind::kIgnored);
  EXPECT_EQ(decoded.length, 3u);
  decoded = Decode("\x1b[\x03");
  EXPECT_EQ(decoded.key, ByteKey('[', kAlt));
  EXPECT_EQ(decoded.length, 2u);
  // Only the key's own bytes are taken; what follows is the next key.
  decoded = Decode("\x1b[Aabc");
  EXPECT_EQ(decoded.key, NamedKey(KeyName::kUp));
  EXPECT_EQ(decoded.length, 3u);
  // Endless parameters are given up.
  const std::string endless = "\x1b[" + std::string(100, '1');
  decoded = Decode(endless);
  EXPECT_EQ(decoded.kind, Kind::kIgnored);
  EXPECT_GT(decoded.length, 2u);
  EXPECT_LT(decoded.length, endless.size());
}

TEST(DecodeKey, Utf8CharactersBecomeCodePage437Bytes) {
  ExpectKeys({
      {"\xc3\xa9", ByteKey(0x82)},      // é
      {"\xc3\x84", ByteKey(0x8E)},      // Ä
      {"\xe2\x96\x88", ByteKey(0xDB)},  // █
      {"\xe2\x95\x94", ByteKey(0xC9)},  // ╔
      {"\xc2\xa0", ByteKey(0xFF)},      // no-break space
      {"\xe2\x8c\x82", ByteKey(0x7F)},  // ⌂
  });
}

TEST(DecodeKey, GlyphsOfControlBytesAreTypedNotObeyed) {
  // ← is byte 27 and ♪ byte 13: typed, they must not erase or end a reply.
  ExpectKeys({
      {"\xe2\x86\x90", Key{KeyName::kGlyph, 27, 0, {}}},
      {"\xe2\x99\xaa", Key{KeyName::kGlyph, 13, 0, {}}},
      {"\xe2\x98\xba", Key{KeyName::kGlyph, 1, 0, {}}},
  });
}

TEST(DecodeKey, CharactersWithoutACodePage437ByteAskForABeep) {
  ExpectKeys({
      {"\xe2\x82\xac", NamedKey(KeyName::kNoGlyph)},      // €
      {"\xf0\x9f\x98\x80", NamedKey(KeyName::kNoGlyph)},  // an emoji
  });
}

TEST(DecodeKey, MalformedUtf8IsDropped) {
  struct Case {
    std::string_view bytes;
    std::size_t dropped;
  };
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
    EXPECT_EQ(decoded.length, c.dropped);
  }
}

}  // namespace
}  // namespace kelvane
