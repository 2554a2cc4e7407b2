#pragma once

#include <cstdint>

namespace kelvane {

// The colour numbers that SetColors takes, defined once for the screen and for
// the colour save's check of a set before it reaches the file.
struct ColorRange {
  std::int16_t highest;
  constexpr bool Holds(std::int16_t colour) const { return colour >= 0 && colour <= highest; }
};

// 16 to 31 are 0 to 15 blinking.
inline constexpr ColorRange kForegroundColors{31};
// 8 to 15 show as 0 to 7.
inline constexpr ColorRange kBackgroundColors{15};
inline constexpr ColorRange kBorderColors{15};

}  // namespace kelvane
