#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// The program a command line starts: its first word, when that is a plain
// name the command interpreter would look for on PATH; nullopt for an empty
// command, a word the interpreter takes itself (cd, exit, echo, ...), or one
// it would expand first (quotes, variables, redirections, wildcards).
std::optional<std::string> ProgramOf(std::string_view command);

}  // namespace kelvane
