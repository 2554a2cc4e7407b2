#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// The glyphs of code page 437, the character set of the PC text display.

// The UTF-8 text of the glyph of a byte. Every byte has one: 0x01 to 0x1F and
// 0x7F are their pictures (smileys, card suits, arrows, the house), 0x00 is a
// blank and 0xFF the no-break space that code page 437 puts there, which any
// terminal shows as one blank cell.
std::string_view Cp437ToUtf8(std::uint8_t byte);

// A printable ASCII stand-in for terminals outside a UTF-8 locale:
//   0x20 to 0x7E stand for themselves, 0x00 and 0xFF are a blank;
//   box drawing: lines that only run up and down are |, lines that only run
//   across are -, corners, tees and crossings are +;
//   shades, blocks and the small square (0xB0-0xB2, 0xDB-0xDF, 0xFE) are #;
//   accented and ligature letters are their base letter (e with acute is e,
//   ae is a), and a few signs with an obvious look-alike take it (arrows and
//   triangles > < ^ v, the bullet and sun *, the circle and degree o, the
//   comparison signs > < =, division /, almost-equal ~, the dots ., the small
//   Greek letters that read as Latin ones a s p s u t d e, currency c L Y P f);
//   everything else (faces, suits, notes, capital Greek, most mathematics) is ?.
// Never a control byte.
char Cp437ToAscii(std::uint8_t byte);

// How glyphs reach a terminal.
enum class GlyphSet {
  kUtf8,   // their Unicode characters, in UTF-8
  kAscii,  // the ASCII stand-ins of Cp437ToAscii
  // The bytes as they are, for a terminal whose font is code page 437 itself;
  // the control bytes 0x00 to 0x1F and 0x7F, which such a terminal acts on,
  // as their ASCII stand-ins.
  kCp437,
};

// Appends the glyph of a byte in a glyph set.
void AppendGlyph(std::string& out, std::uint8_t byte, GlyphSet glyphs);

// The byte whose glyph is a typed character, for keys that arrive as UTF-8.
// ASCII (0x00 to 0x7F) maps to itself; other characters map to the byte with
// that glyph, including the common look-alikes that keyboards send for a few
// glyphs (Greek small beta for sharp s, the ohm sign for omega, ...); nullopt
// when code page 437 has no such glyph.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

}  // namespace kelvane
