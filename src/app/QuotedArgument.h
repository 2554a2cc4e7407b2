#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Bytes from the command line or the environment as a message on standard
// error quotes them: in single quotes, in a form that cannot act on the
// terminal, with printable characters past ASCII where the locale takes UTF-8
// (QuotedForTerminal).
std::string QuotedArgument(std::string_view bytes);

}  // namespace kelvane
