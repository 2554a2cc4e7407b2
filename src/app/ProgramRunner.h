#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/process/ConsoleServices.h"
#include "console/reply/LineInput.h"
#include "console/text/Cp437.h"

namespace kelvane {

class CommandLog;
class DescriptorReserve;

// How the command line has the program use its host.
struct HostSettings {
  // Where every command run is noted (--log), or nullptr.
  CommandLog* commandLog = nullptr;
  // The descriptor held for the board files since the start, released once
  // the program's own descriptors are taken; or nullptr.
  DescriptorReserve* boardFileReserve = nullptr;
  // In place of what the locale says (--charset).
  std::optional<GlyphSet> glyphs;
  // 24-bit colour or the 16 colours, in place of what the terminal is found
  // to take (--colors).
  std::optional<bool> trueColor;
};

// The program's environment, entry by entry: what every command gets.
std::vector<std::string> ProgramEnvironment();

// The process around the control program. Sets the process up on the real
// terminal (the signal and crash handlers, raw mode, the keyboard watcher),
// runs the control program, and owns every end:
//   the normal end       the status the control program returns (0, or 1 when
//                        the first settings line was refused)
//   an error stop        the error number, 1 to 255, and ErrorStopLine on
//                        standard error once the terminal is given back
//   the break stop       0
//   a low-level fault    255 (a fatal signal ends the process at once with it,
//                        the terminal given back first)
//   a termination        128 + the signal (SIGTERM, SIGHUP, any other signal
//                        whose default ends a process, the terminal gone)
// closeAllChannels closes every open file channel; the close-down calls it
// first on every end. An output channel still open then was broken off, and
// the file it would have replaced keeps its old contents. parseNumber is the number text reader
// that the line input uses. Returns the process exit status.
int RunKelvane(const std::function<int(ConsoleServices&)>& controlProgram,
               const std::function<void()>& closeAllChannels, NumberParser parseNumber,
               const HostSettings& hostSettings = {});

}  // namespace kelvane
