/*
 * Turns PC colour numbers and attribute bytes into the exact RGB values that screen comparisons
 * expect, through one table indexed by colour number.
 */
#include "harness/PcColors.h"

#include <array>
#include <cassert>
#include <cstdio>

namespace kelvane::testing {

namespace {

constexpr std::array<Rgb, 16> kPcColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

}  // namespace

std::ostream& operator<<(std::ostream& out, Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
  return out << text;
}

Rgb PcColorRgb(int pcColour) {
  assert(pcColour >= 0 && pcColour < 16);
  return kPcColours[static_cast<std::size_t>(pcColour)];
}

// Attribute 0x9E, for example, gives foreground 14 (#FFFF55), background 1 (#0000AA) and blink;
// the masks 0x0F and 0x07 keep both indexes inside the table.
AttributeLook LookOfAttribute(std::uint8_t attribute) {
  return {PcColorRgb(attribute & 0x0F), PcColorRgb((attribute >> 4) & 0x07),
          (attribute & 0x80) != 0};
}

}  // namespace kelvane::testing
