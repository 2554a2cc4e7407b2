#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/process/Interpreter.h"

namespace kelvane {

// Where programs are looked for when the environment has no PATH: by the
// program's own starts and by its check alike.
inline constexpr const char* kDefaultSearchPath = "/usr/bin:/bin";

// The program a command interpreter would start by this name: with a slash
// in it, the file it names; else the first file of that name in the
// directories of path (a PATH value: colon-separated, an empty entry being the
// current directory). Either way a regular file that may be executed; nullopt
// when there is none.
std::optional<std::string> FindProgram(std::string_view program, std::string_view path);

// FindProgram on the PATH of an environment, the one a run and its commands
// have (without a PATH entry, on kDefaultSearchPath).
ProgramLookup ProgramLookupOf(const std::vector<std::string>& environment);

}  // namespace kelvane
