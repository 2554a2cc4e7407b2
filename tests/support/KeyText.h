#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/Key.h"

namespace kelvane {

namespace testing {

// A key as text, one name per key in the manner of editors' key maps: a
// printable byte is itself ("a", " "), the bytes with keys of their own are
// named ("<ret>", "<esc>", "<tab>", "<backspace>"), other control bytes are
// their Ctrl letter ("<c-a>"), bytes from 128 up and glyphs their number
// ("<0xDB>", "<glyph 0x18>"), the extended keys their name with the
// modifiers before it ("<up>", "<backtab>", "<c-a-numlock>", "<f12>").
std::string KeyText(const Key& key);

// The keys of a text of such names, one after the other: "bb<c-c>" is b, b and
// Ctrl-C. A '<' that opens no name is itself. Throws std::invalid_argument on a
// name it does not know.
std::vector<Key> ParseKeys(std::string_view text);

}  // namespace testing

// Keys in test failures, as KeyText writes them.
void PrintTo(const Key& key, std::ostream* out);

}  // namespace kelvane
