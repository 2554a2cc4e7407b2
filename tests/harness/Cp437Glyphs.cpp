/*
 * Builds the byte-to-character table once, from the system's converter, then lays the display's
 * own glyphs over the control codes. A system without that converter makes the lookup throw.
 */
#include "harness/Cp437Glyphs.h"

#include <iconv.h>

#include <array>
#include <stdexcept>

namespace kelvane::testing {

namespace {

// Indexed by the byte itself: entry 1 is U+263A.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

std::array<char32_t, 256> ConvertedTable() {
  std::array<char32_t, 256> table{};
  // The byte order is named because plain UTF-32 may put a byte order mark first, which would fill
  // the 4-byte buffer.
  iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("the system has no IBM437 converter");
  }
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) ==
        static_cast<std::size_t>(-1)) {
      // The handle has no destructor, so it is closed before the throw.
      iconv_close(converter);
      throw std::runtime_error("the IBM437 converter refused a byte");
    }
    // Lowest byte first: 0x80 converts to C7 00 00 00, giving U+00C7.
    table[static_cast<std::size_t>(byte)] =
        static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
  }
  iconv_close(converter);
  // Must follow the conversion, which has filled these entries too.
  for (std::size_t byte = 0; byte < kControlGlyphs.size(); ++byte)
    table[byte] = kControlGlyphs[byte];
  table[0x7F] = U'\u2302';
  return table;
}

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) {
  static const std::array<char32_t, 256> table = ConvertedTable();
  return table[byte];
}

}  // namespace kelvane::testing
