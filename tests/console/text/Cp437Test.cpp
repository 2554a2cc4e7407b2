/*
 * Checks the conversions between code page 437 bytes, Unicode and plain ASCII over the full byte
 * range. OnlyCharacter decodes the UTF-8 that Cp437ToUtf8 returns, so it can be compared with the
 * harness's glyph table and fed back into UnicodeToCp437. AppendGlyph is then held against the two
 * byte conversions.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/text/Cp437.h"
#include "harness/Cp437Glyphs.h"

namespace kelvane {
namespace {

// The code point of a UTF-8 text that holds exactly one character; U+FFFD
// when it holds anything else.
char32_t OnlyCharacter(std::string_view text) {
  if (text.empty()) return U'\uFFFD';
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte tells the length; the text has to be exactly that long.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (text.size() != length) return U'\uFFFD';
  // The shift leaves the payload bits of the lead byte: for three bytes the mask is 0x0F. E2 98 BA
  // gives 2, then 0x98, then 0x263A.
  char32_t character = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    character = (character << 6) | (next & 0x3F);
  }
  return character;
}

TEST(Cp437ToUtf8, GivesEveryByteTheGlyphOfThePcDisplay) {
  // Counted in an int, since a std::uint8_t could never reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const auto glyph = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(OnlyCharacter(Cp437ToUtf8(glyph)), testing::Cp437Glyph(glyph));
  }
  // A few literal values keep the check from resting on the harness table alone.
  EXPECT_EQ(Cp437ToUtf8(0x00), " ");
  EXPECT_EQ(Cp437ToUtf8(0x01), "\u263A");
  EXPECT_EQ(Cp437ToUtf8(0x7F), "\u2302");
  EXPECT_EQ(Cp437ToUtf8(0xDB), "\u2588");
  EXPECT_EQ(Cp437ToUtf8(0xFF), "\u00A0");
}

TEST(UnicodeToCp437, MapsEveryGlyphBackToItsByte) {
  // Byte 0 is left out because it shows as a blank, and a blank maps back to 0x20.
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(UnicodeToCp437(OnlyCharacter(Cp437ToUtf8(static_cast<std::uint8_t>(byte)))), byte);
  }
  // The blank of byte 0 is an ordinary blank when typed.
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
}

TEST(UnicodeToCp437, TakesLookAlikesAndRefusesWhatTheCodePageLacks) {
  struct Case {
    char32_t character;
    std::optional<std::uint8_t> byte;
  };
  // Look-alikes share a byte: the Greek beta goes to 0xE1, the place of the sharp s. An accented
  // capital that the page lacks is refused, not stripped of its accent.
  const Case cases[] = {
      {U'\x1b', 0x1B},           {U'\u03B2', 0xE1},         {U'\u2126', 0xEA},
      {U'\u2211', 0xE4},         {U'\u2208', 0xEE},         {U'\u20AC', std::nullopt},
      {U'\u00C0', std::nullopt}, {U'\u4E00', std::nullopt}, {U'\U0001F600', std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned long>(c.character));
    EXPECT_EQ(UnicodeToCp437(c.character), c.byte);
  }
}

TEST(Cp437ToAscii, GivesAPrintableStandInForEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char standIn = Cp437ToAscii(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(standIn >= ' ' && standIn <= '~');
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(standIn, static_cast<char>(byte));
    }
  }
  struct Case {
    std::uint8_t byte;
    char standIn;
  };
  const Case cases[] = {
      {0x00, ' '}, {0xFF, ' '}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '-'},
      {0xDA, '+'}, {0xCE, '+'}, {0xB9, '+'}, {0xB0, '#'}, {0xDB, '#'}, {0xDF, '#'},
      {0xFE, '#'}, {0x80, 'C'}, {0x82, 'e'}, {0x8E, 'A'}, {0xA4, 'n'}, {0x10, '>'},
      {0x1B, '<'}, {0x18, '^'}, {0x01, '?'}, {0x7F, '?'}, {0xEC, '?'}, {0xF8, 'o'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.byte});
    EXPECT_EQ(Cp437ToAscii(c.byte), c.standIn);
  }
}

// The code page 437 set sends every byte as it is except the control bytes,
// which such a terminal would act on.
TEST(AppendGlyph, SendsEachByteInTheChosenSet) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const auto glyph = static_cast<std::uint8_t>(byte);
    std::string utf8;
    std::string ascii;
    std::string cp437;
    AppendGlyph(utf8, glyph, GlyphSet::kUtf8);
    AppendGlyph(ascii, glyph, GlyphSet::kAscii);
    AppendGlyph(cp437, glyph, GlyphSet::kCp437);
    EXPECT_EQ(utf8, Cp437ToUtf8(glyph));
    EXPECT_EQ(ascii, std::string(1, Cp437ToAscii(glyph)));
    const bool control = byte < 0x20 || byte == 0x7F;
    EXPECT_EQ(cp437, control ? ascii : std::string(1, static_cast<char>(byte)));
  }
}

}  // namespace
}  // namespace kelvane
