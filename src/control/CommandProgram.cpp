/*
 * Picks the first blank-delimited word of a command line and returns it only if it can be looked
 * up as it stands.
 */
#include "control/CommandProgram.h"

#include <algorithm>
#include <iterator>

namespace kelvane {
namespace {

// Names that the interpreter takes itself, without looking at PATH.
constexpr std::string_view kShellWords[] = {
    ".",        ":",        "alias",  "bg",    "break", "case",   "cd",     "command",
    "continue", "echo",     "eval",   "exec",  "exit",  "export", "false",  "fg",
    "for",      "getopts",  "hash",   "if",    "jobs",  "kill",   "printf", "pwd",
    "read",     "readonly", "return", "set",   "shift", "source", "test",   "times",
    "trap",     "true",     "type",   "umask", "unset", "wait"};

}  // namespace

std::optional<std::string> ProgramOf(std::string_view command) {
  const std::size_t begin = command.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return std::nullopt;
  const std::size_t end = command.find_first_of(" \t", begin);
  // Without a blank after the word, end is npos and substr cuts the oversized length to the rest
  // of the line.
  const std::string_view word = command.substr(begin, end - begin);
  // One such character anywhere rejects the word: "A=1 prog" gives nullopt, not "prog".
  if (word.find_first_of("\"'`$\\=(){}<>|;&*?[!~#") != std::string_view::npos) return std::nullopt;
  if (std::find(std::begin(kShellWords), std::end(kShellWords), word) != std::end(kShellWords)) {
    return std::nullopt;
  }
  return std::string(word);
}

}  // namespace kelvane
