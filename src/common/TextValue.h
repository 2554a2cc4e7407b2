#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelvane {

// A text value is a byte string in code page 437 of at most 32,767 bytes.
constexpr std::size_t kMaxTextLength = 32767;

// Appends a piece to a text value; a result longer than kMaxTextLength is
// error 5 and leaves the target unchanged.
void AppendText(std::string& target, std::string_view piece);
// Puts the pieces, in their order, before a text value, in its own string; a
// result longer than kMaxTextLength is error 5 and leaves the target unchanged.
void PrependText(std::string& target, std::initializer_list<std::string_view> pieces);

}  // namespace kelvane
