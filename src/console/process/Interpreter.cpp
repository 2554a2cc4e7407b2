/*
 * Picks the program that runs a command line, from an environment given as NAME=value strings.
 * FindInterpreter yields the configured name, and ChooseInterpreter turns it into what is started,
 * consulting lookUp only for a non-empty name without a slash. Neither touches the file system
 * itself.
 */
#include "console/process/Interpreter.h"

#include <algorithm>

namespace kelvane {
namespace {

constexpr std::string_view kComspec = "COMSPEC=";
constexpr std::string_view kShell = "SHELL=";
constexpr std::string_view kDefaultInterpreter = "/bin/sh";

const std::string* FindEntry(const std::vector<std::string>& environment, std::string_view prefix) {
  const auto entry = std::find_if(environment.begin(), environment.end(),
                                  [prefix](const std::string& e) { return e.starts_with(prefix); });
  return entry == environment.end() ? nullptr : &*entry;
}

}  // namespace

std::string FindInterpreter(const std::vector<std::string>& environment) {
  for (std::string_view name : {kComspec, kShell}) {
    // The first match ends the search even when nothing follows the equals sign, so an empty
    // COMSPEC still hides SHELL.
    if (const std::string* entry = FindEntry(environment, name)) return entry->substr(name.size());
  }
  return std::string(kDefaultInterpreter);
}

Interpreter ChooseInterpreter(const std::vector<std::string>& environment,
                              const ProgramLookup& lookUp) {
  const std::string name = FindInterpreter(environment);
  if (name.find('/') != std::string::npos) return {name, name, Interpreter::Source::kAsNamed};
  if (!name.empty()) {
    if (std::optional<std::string> found = lookUp(name)) {
      return {std::move(*found), name, Interpreter::Source::kFoundOnPath};
    }
  }
  // COMSPEC is searched first, so if it has an entry, the name came from there.
  if (FindEntry(environment, kComspec) != nullptr) {
    return {name, name, Interpreter::Source::kComspecAsIs};
  }
  return {std::string(kDefaultInterpreter), name, Interpreter::Source::kShellFallback};
}

}  // namespace kelvane
