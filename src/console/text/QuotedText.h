#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Bytes that come from outside the board (the environment, the command line,
// a path) as a message shows them, in a form that cannot act on a terminal, as
// GNU tools quote file names: in single quotes, a control byte as its C escape
// (\a \b \t \n \v \f \r) or in octal (\033), the backslash and the quote
// escaped with a backslash too. A byte past ASCII stays only as part of a printable UTF-8 character
// and only where the terminal takes UTF-8 (utf8); the C1 controls U+0080 to
// U+009F, which a terminal may run, and every other byte past ASCII are
// written in octal.
std::string QuotedForTerminal(std::string_view bytes, bool utf8);

// Whether every byte stands for itself in a message: printable ASCII other
// than the quote and the backslash, so that the text needs no escape.
bool StandsForItself(std::string_view bytes);

}  // namespace kelvane
