#pragma once

#include <string>

#include "control/check/BoardCheckHost.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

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
