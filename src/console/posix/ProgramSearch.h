#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Whether a command interpreter would find a program by this name: with a
// slash in it, the file it names; else a file of that name in one of the
// directories of path (a PATH value: colon-separated, an empty entry being the
// current directory). Either way a regular file that may be executed.
bool ProgramFound(std::string_view program, std::string_view path);

}  // namespace kelvane
