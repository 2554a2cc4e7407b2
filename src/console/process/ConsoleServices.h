#pragma once

#include "console/process/Clock.h"
#include "console/process/CommandRunner.h"
#include "console/reply/LineInput.h"
#include "console/screen/TextScreen.h"

namespace kelvane {

// What the control program uses of the console subsystem.
struct ConsoleServices {
  TextScreen& screen;
  LineInput& lineInput;
  CommandRunner& commands;
  Clock& clock;
};

}  // namespace kelvane
