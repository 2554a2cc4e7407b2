#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The command interpreter's name as the environment gives it: the value of
// the first entry that starts with exactly "COMSPEC=" (case counts), else of
// the first "SHELL=", else /bin/sh.
std::string FindInterpreter(const std::vector<std::string>& environment);

// Finds a program named without a slash on PATH: the file to start, or
// nullopt when no directory of PATH has it.
using ProgramLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The interpreter a command runs through, and how it was found.
struct Interpreter {
  enum class Source {
    kAsNamed,        // COMSPEC or SHELL with a slash, or the default: started as it is
    kFoundOnPath,    // a name without a slash, found on PATH
    kComspecAsIs,    // COMSPEC without a slash, not on PATH: started as it is, from
                     // the current directory, so a file that is not there is error 5
    kShellFallback,  // SHELL without a slash, not on PATH: /bin/sh in its place
  };
  std::string path;  // what is started
  std::string name;  // as the environment names it
  Source source = Source::kAsNamed;
};

// A name without a slash is looked up on PATH, as bash, make and vim do with
// SHELL (GNU screen's `shell bash` sets SHELL=bash). COMSPEC is this
// program's own setting and stays binding: one found nowhere is started as
// named, and fails where it is not. SHELL is the login's, which other
// programs set too: one found nowhere gives way to /bin/sh.
Interpreter ChooseInterpreter(const std::vector<std::string>& environment,
                              const ProgramLookup& lookUp);

}  // namespace kelvane
