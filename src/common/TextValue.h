#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvane {

// A text value is a byte string in code page 437 of at most 32,767 bytes.
constexpr std::size_t kMaxTextLength = 32767;

// Appends a piece to a text value; a result longer than kMaxTextLength is
// error 5 and leaves the target unchanged.
void AppendText(std::string& target, std::string_view piece);

}  // namespace kelvane
