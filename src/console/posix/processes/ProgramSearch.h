#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/process/Interpreter.h"

namespace kelvane {

// The program a command interpreter would start by this name: with a slash
// in it, the file it names; else the first file of that name in the
// directories of path (a PATH value: colon-separated, an empty entry being the
// current directory). Either way a regular file that may be executed; nullopt
// when there is none.
std::optional<std::string> FindProgram(std::string_view program, std::string_view path);

// FindProgram on the PATH of an environment, the one a run and its commands
// have (without a PATH entry, the search path an interpreter takes itself,
// /usr/bin:/bin).
ProgramLookup ProgramLookupOf(const std::vector<std::string>& environment);

}  // namespace kelvane
