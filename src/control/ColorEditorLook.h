#pragma once

#include <array>
#include <string_view>

namespace kelvane {

// How the colour editor draws, for every screen drawn in its style.
inline constexpr int kLabelColor = 15;
inline constexpr int kKeyLetterColor = 4;
// Eight full blocks of code page 437.
inline constexpr std::string_view kSwatch = "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";
// The label before each colour's swatch, in the colour file's order
// (kColorFields).
inline constexpr std::array<std::string_view, 5> kSwatchLabels{
    "Prompt Color:", "Input Color:", "Text Color:", "Border Color:", "Back Ground Color:"};

}  // namespace kelvane
