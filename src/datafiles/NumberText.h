#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/KelvaneError.h"

namespace kelvane {

struct ParsedNumber {
  float value = 0.0f;    // always finite; 0 after an overflow
  std::size_t end = 0;   // index after the last character taken, suffix included
  MessageKey error = 0;  // 0, 6 (Overflow) or 13 (Type mismatch)
};

// Number text to single precision, with the system's own rules: blanks inside
// numbers, 18 kept digits, rounding to double and then to single, &H and &O
// radix numbers and the type suffixes ! # % &. Never throws. Blanks after the
// number are not taken unless a suffix follows them; when nothing is taken,
// `end` is where the number would have begun (after leading blanks, tabs and
// line feeds). `start` must not lie beyond the text.
ParsedNumber ParseNumber(std::string_view text, std::size_t start = 0);

// A sign character (blank or minus) and at most 7 significant digits, fixed or
// exponent form, no zero before the point.
std::string FormatNumber(float value);

// To nearest, ties to even; error 6 outside -32768 to 32767.
std::int16_t RoundToInteger(float value);

}  // namespace kelvane
