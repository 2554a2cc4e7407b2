#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/FileChannels.h"

namespace kelvane {

// What the check needs from the host it runs on.
struct BoardCheckHost {
  // Bytes of a board file as the screen shows them (its code page 437 glyphs
  // in the terminal's character set).
  std::function<std::string(std::string_view bytes)> shown;
  // Whether a program name (the first word of a command line) names a program
  // the command interpreter would find: an executable file on PATH, or at that
  // path when the name has a slash.
  std::function<bool(const std::string& program)> foundOnPath;
  // The environment a run would hand its commands, which names the
  // interpreter that runs them.
  std::vector<std::string> environment;
};

struct BoardCheckReport {
  // Per file what a run does with it, then every problem as FILE:LINE: message,
  // then one line on how a run would go. Lines end with a new line.
  std::string text;
  // 0 when a run goes without a stop, 1 when it would stop: at its start, or
  // when it runs one of the board's commands.
  int exitStatus = 0;
};

// Reads the four files of the board in the current directory exactly as a run
// does, through the same readings on the same channels, and reports what it
// found. Runs nothing and draws nothing. files must have no channel open.
BoardCheckReport CheckBoard(FileChannels& files, const BoardCheckHost& host);

}  // namespace kelvane
