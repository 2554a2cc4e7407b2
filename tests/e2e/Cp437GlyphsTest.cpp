#include <gtest/gtest.h>

#include <set>

#include "harness/Cp437Glyphs.h"

namespace kelvane::testing {
namespace {

TEST(Cp437Glyph, ShowsEveryByteAsTheDisplayDrewIt) {
  EXPECT_EQ(Cp437Glyph(0x00), U' ');
  EXPECT_EQ(Cp437Glyph(0x01), U'\u263A');
  EXPECT_EQ(Cp437Glyph(0x08), U'\u25D8');
  EXPECT_EQ(Cp437Glyph(0x1F), U'\u25BC');
  EXPECT_EQ(Cp437Glyph('A'), U'A');
  EXPECT_EQ(Cp437Glyph(0x7F), U'\u2302');
  EXPECT_EQ(Cp437Glyph(0x80), U'\u00C7');
  EXPECT_EQ(Cp437Glyph(0xB3), U'\u2502');
  EXPECT_EQ(Cp437Glyph(0xDB), U'\u2588');
  EXPECT_EQ(Cp437Glyph(0xE1), U'\u00DF');
  EXPECT_EQ(Cp437Glyph(0xFF), U'\u00A0');

  // No byte shows as a control character, and no two bytes but 0x00 and 0x20 look alike.
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(glyph >= 0x20 && (glyph < 0x7F || glyph >= 0xA0)) << byte;
    EXPECT_TRUE(seen.insert(glyph).second) << byte;
  }
}

}  // namespace
}  // namespace kelvane::testing
