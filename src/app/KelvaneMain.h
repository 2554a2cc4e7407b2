#pragma once

#include <span>
#include <string_view>

namespace kelvane {

// The whole program from its command line (without the program's name) to
// its exit status. With no arguments it runs the board in the current
// directory exactly as it always has; the options are in UsageText.
int KelvaneMain(std::span<const std::string_view> arguments);

}  // namespace kelvane
