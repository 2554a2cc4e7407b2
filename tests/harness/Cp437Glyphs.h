#pragma once

#include <cstdint>

namespace kelvane::testing {

// The Unicode character that shows a code page 437 byte as the PC display drew
// it: the system's IBM437 converter for the printable bytes, the display's
// glyphs for 0x01-0x1F and 0x7F (smileys, card suits, arrows, the house), a
// blank for 0x00. An oracle independent of the program's own table.
char32_t Cp437Glyph(std::uint8_t byte);

}  // namespace kelvane::testing
