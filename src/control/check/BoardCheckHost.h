#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/process/Interpreter.h"

namespace kelvane {

// What the check needs from the host it runs on.
struct BoardCheckHost {
  // Bytes of a board file as the screen shows them (its code page 437 glyphs
  // in the terminal's character set).
  std::function<std::string(std::string_view bytes)> shown;
  // The program a command interpreter would start by a name (the first word
  // of a command line, or the interpreter's own): an executable file on the
  // run's PATH, or at that path when the name has a slash; nullopt for none.
  ProgramLookup findProgram;
  // For a device: whether a read of it ends at once, with no byte, as one of
  // /dev/null does; a run reads such a device as an empty file. Never waits.
  std::function<bool(const std::string& path)> deviceEndsAtOnce;
  // The environment a run would hand its commands, which names the
  // interpreter that runs them.
  std::vector<std::string> environment;
  // The report's terminal takes UTF-8: text from outside the board (the
  // interpreter that the environment names) is shown in a form that cannot act
  // on it (QuotedForTerminal), with its printable characters past ASCII.
  bool utf8 = false;
  // The check runs as root, as a run here would: it refuses a board that
  // others may have written the commands of (datafiles/BoardFileTrust.h).
  bool root = false;
};

}  // namespace kelvane
