#pragma once

#include <string_view>

namespace kelvane {

// The program's version, as the build defines it once for the program, its
// banner and its package: "1.00".
std::string_view ProgramVersion();

}  // namespace kelvane
