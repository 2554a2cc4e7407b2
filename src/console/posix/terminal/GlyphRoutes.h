#pragma once

#include <array>
#include <cstdint>

#include "console/posix/terminal/ConsoleFont.h"
#include "console/text/Cp437.h"

namespace kelvane {

// How the glyph of one code page 437 byte goes to the terminal.
enum class GlyphRoute : std::uint8_t {
  // As the glyph set says (AppendGlyph).
  kAsGlyphSet = 0,
  // Its Unicode character in a moment of UTF-8 (ESC % G ... ESC % @), for the
  // Linux console in eight-bit mode: a byte it would act on, or one its font
  // draws at another position, is drawn by the glyph that the font maps the
  // character to.
  kUnicodeMoment,
  // Its ASCII stand-in (Cp437ToAscii): the terminal's font has no glyph for it.
  kStandIn,
};

using GlyphRoutes = std::array<GlyphRoute, 256>;

// The route of every byte. Without a font map (any terminal but the Linux
// console) every glyph goes as the glyph set says, except that with kCp437 on
// a terminal that runs the byte 0x9B as CSI (`runsCsiByte`: TERM says linux)
// the cent sign goes in a moment of UTF-8. With the console's font map, no
// glyph is left to the font's replacement glyph:
//   kUtf8: a character the font has goes as itself, any other as its stand-in;
//   kCp437: a byte goes as it is where the font's glyph at that position is
//     the byte's own and the console does not act on it (0x00-0x1F, 0x7F,
//     0x9B); else its character in a moment of UTF-8 where the font has it
//     elsewhere; else its stand-in;
//   kAscii: stand-ins throughout, as without a map.
GlyphRoutes RouteGlyphs(GlyphSet glyphs, const ConsoleFontMap* font, bool runsCsiByte);

}  // namespace kelvane
