#include "console/posix/terminal/GlyphRoutes.h"

#include "console/text/Utf8.h"

namespace kelvane {
namespace {

constexpr std::uint8_t kCsiByte = 0x9B;

// The bytes the Linux console acts on in eight-bit mode, whatever its font.
bool ConsoleActsOn(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F || byte == kCsiByte; }

GlyphRoute RouteOnConsole(std::uint8_t byte, GlyphSet glyphs, const ConsoleFontMap& font) {
  const char32_t character = DecodeUtf8(Cp437ToUtf8(byte)).codePoint;
  // The blank of 0x00 and the ASCII range need no glyph of their own.
  if (character < 0x80 && character != byte) return GlyphRoute::kStandIn;
  const bool has = font.Has(character);
  if (glyphs == GlyphSet::kUtf8) return has ? GlyphRoute::kAsGlyphSet : GlyphRoute::kStandIn;
  if (!ConsoleActsOn(byte) && font.DrawsAt(character, byte)) return GlyphRoute::kAsGlyphSet;
  return has ? GlyphRoute::kUnicodeMoment : GlyphRoute::kStandIn;
}

}  // namespace

GlyphRoutes RouteGlyphs(GlyphSet glyphs, const ConsoleFontMap* font, bool runsCsiByte) {
  GlyphRoutes routes;
  routes.fill(GlyphRoute::kAsGlyphSet);
  if (glyphs == GlyphSet::kAscii) return routes;
  if (font == nullptr) {
    if (glyphs == GlyphSet::kCp437 && runsCsiByte) routes[kCsiByte] = GlyphRoute::kUnicodeMoment;
    return routes;
  }
  for (std::size_t byte = 0; byte < routes.size(); ++byte) {
    routes[byte] = RouteOnConsole(static_cast<std::uint8_t>(byte), glyphs, *font);
  }
  return routes;
}

}  // namespace kelvane
