#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/text/Cp437.h"

namespace kelvane {

// What the command line asks for. With no arguments at all every field keeps
// its default and the program runs as it always has.
struct CommandLine {
  bool help = false;
  bool version = false;
  // --check: read the board's files and report, instead of running.
  bool check = false;
  // --setup [DIR]: the configuration program, on the board in DIR (made when
  // missing), instead of running.
  bool setup = false;
  // --set KEY=VALUE with --setup, each as given (split at the first '=' later).
  std::vector<std::string> sets;
  // --repair with --setup: make the sure repairs of the board.
  bool repair = false;
  // -d/--board DIR, or the DIR of --check or --setup: where the board is.
  std::optional<std::string> boardDirectory;
  // --charset: how glyphs reach the terminal, in place of what the locale says.
  std::optional<GlyphSet> glyphs;
  // --colors: 24-bit colour (true) or the 16 colours, in place of what the
  // terminal is found to take.
  std::optional<bool> trueColor;
  // --log FILE: where each command run is noted.
  std::optional<std::string> logFile;
  // --syslog: each command run is noted in the system's log too.
  bool systemLog = false;
};

// The command line parsed, or what is wrong with it (a sentence without the
// program's name in front), in `error`. The last of repeated options counts.
struct ParsedCommandLine {
  CommandLine options;
  std::string error;
};

// arguments: the command line without the program's name.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The text of --help, every line within 80 columns, ending with a new line and
// the bug-report line that the build names.
std::string UsageText();

// The text of --version as GNU programs print it: "kelvane" and the version,
// then the copyright and the licence.
std::string VersionText();

}  // namespace kelvane
