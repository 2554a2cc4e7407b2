/*
 * Checks which route RouteGlyphs gives each code page 437 byte, depending on the glyph set, the
 * console font's map and whether the byte 0x9B acts as CSI. Two made-up fonts supply the maps: one
 * with each glyph at its byte's position, one with glyphs moved or absent. Without a font, only
 * the CSI byte can leave the glyph set's own way; with one, the font's gaps and positions decide
 * too.
 */
#include "console/posix/terminal/GlyphRoutes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/text/Utf8.h"

namespace kelvane {
namespace {

// Goes through UTF-8 and back to get a byte's Unicode character: 0xCD gives U+2550, the double
// line across.
char32_t CharacterOf(int byte) {
  return DecodeUtf8(Cp437ToUtf8(static_cast<std::uint8_t>(byte))).codePoint;
}

// A font in code page 437's own order, every glyph where its byte is: the
// kernel's built-in font and console-data's default8x16.
ConsoleFontMap CodePage437Font() {
  // Each entry pairs a character with its glyph's position in the font.
  ConsoleFontMap font;
  for (int byte = 0; byte < 256; ++byte) {
    font.entries.emplace_back(CharacterOf(byte), static_cast<std::uint16_t>(byte));
  }
  return font;
}

// A font in an order of its own that lacks some glyphs, as console-setup's
// Uni2-Fixed16: the ASCII range in place, the double line across (0xCD) at
// another position, no dark shade (0xB2), no peseta sign (0x9E), no heart (0x03).
ConsoleFontMap FontOfItsOwnOrder() {
  ConsoleFontMap font;
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    font.entries.emplace_back(static_cast<char32_t>(byte), static_cast<std::uint16_t>(byte));
  }
  // Both positions lie above 0xFF, so no single byte can select these glyphs; they are reached
  // only by character.
  font.entries.emplace_back(CharacterOf(0xCD), 0x101);
  font.entries.emplace_back(CharacterOf(0x01), 0x102);
  return font;
}

TEST(RouteGlyphs, LeavesEveryGlyphToTheGlyphSetWithoutAFont) {
  struct Case {
    const char* name;
    GlyphSet glyphs;
    bool runsCsiByte;
    // The bytes expected to take kUnicodeMoment; the other bytes must stay kAsGlyphSet.
    std::vector<int> inAMoment;
  };
  const Case cases[] = {
      {"UTF-8", GlyphSet::kUtf8, true, {}},
      {"ASCII", GlyphSet::kAscii, true, {}},
      {"eight bits", GlyphSet::kCp437, false, {}},
      {"eight bits where 0x9B is CSI", GlyphSet::kCp437, true, {0x9B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GlyphRoutes routes = RouteGlyphs(c.glyphs, nullptr, c.runsCsiByte);
    for (int byte = 0; byte < 256; ++byte) {
      SCOPED_TRACE(byte);
      const bool inAMoment = std::find(c.inAMoment.begin(), c.inAMoment.end(), byte) != c.inAMoment.end();
      EXPECT_EQ(routes[byte], inAMoment ? GlyphRoute::kUnicodeMoment : GlyphRoute::kAsGlyphSet);
    }
  }
}

TEST(RouteGlyphs, SendsNoGlyphThatTheConsolesFontWouldDrawAsItsReplacement) {
  const ConsoleFontMap pc = CodePage437Font();
  const ConsoleFontMap own = FontOfItsOwnOrder();
  struct Case {
    const char* name;
    GlyphSet glyphs;
    const ConsoleFontMap* font;
    int byte;
    GlyphRoute route;
  };
  const Case cases[] = {
      {"UTF-8, a glyph the font has", GlyphSet::kUtf8, &pc, 0xB2, GlyphRoute::kAsGlyphSet},
      {"UTF-8, a control byte's picture", GlyphSet::kUtf8, &pc, 0x03, GlyphRoute::kAsGlyphSet},
      {"UTF-8, a glyph the font lacks", GlyphSet::kUtf8, &own, 0xB2, GlyphRoute::kStandIn},
      {"UTF-8, a glyph at another position", GlyphSet::kUtf8, &own, 0xCD, GlyphRoute::kAsGlyphSet},
      {"UTF-8, NUL's blank", GlyphSet::kUtf8, &own, 0x00, GlyphRoute::kStandIn},
      {"eight bits, a glyph where its byte is", GlyphSet::kCp437, &pc, 0x9E, GlyphRoute::kAsGlyphSet},
      {"eight bits, a byte the console acts on", GlyphSet::kCp437, &pc, 0x03,
       GlyphRoute::kUnicodeMoment},
      {"eight bits, the CSI byte", GlyphSet::kCp437, &pc, 0x9B, GlyphRoute::kUnicodeMoment},
      {"eight bits, DEL's house", GlyphSet::kCp437, &pc, 0x7F, GlyphRoute::kUnicodeMoment},
      {"eight bits, a glyph at another position", GlyphSet::kCp437, &own, 0xCD,
       GlyphRoute::kUnicodeMoment},
      {"eight bits, a picture at another position", GlyphSet::kCp437, &own, 0x01,
       GlyphRoute::kUnicodeMoment},
      {"eight bits, a glyph the font lacks", GlyphSet::kCp437, &own, 0x9E, GlyphRoute::kStandIn},
      {"eight bits, a picture the font lacks", GlyphSet::kCp437, &own, 0x03, GlyphRoute::kStandIn},
      {"eight bits, ASCII", GlyphSet::kCp437, &own, 'A', GlyphRoute::kAsGlyphSet},
      {"ASCII, whatever the font", GlyphSet::kAscii, &own, 0xB2, GlyphRoute::kAsGlyphSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 0x9B counts as CSI throughout, which is why it takes kUnicodeMoment even in the font that
    // has its glyph in place.
    EXPECT_EQ(RouteGlyphs(c.glyphs, c.font, true)[static_cast<std::size_t>(c.byte)], c.route);
  }
}

}  // namespace
}  // namespace kelvane
