#pragma once

#include <cstdint>
#include <ostream>

namespace kelvane::testing {

// A colour as a person sees it on the emulated screen.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// Printed as #RRGGBB so failed comparisons read well.
std::ostream& operator<<(std::ostream& out, Rgb colour);

// The exact RGB of the 16 PC colour numbers (0 black, 1 blue, ..., 6 brown,
// 14 yellow, 15 bright white). pcColour must be 0 to 15.
Rgb PcColorRgb(int pcColour);

// How a cell with a PC attribute byte must look: bits 3-0 the foreground,
// bits 6-4 the background, bit 7 blink.
struct AttributeLook {
  Rgb foreground;
  Rgb background;
  bool blink = false;
  bool operator==(const AttributeLook&) const = default;
};
AttributeLook LookOfAttribute(std::uint8_t attribute);

}  // namespace kelvane::testing
