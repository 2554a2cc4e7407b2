#pragma once

#include "console/Clock.h"
#include "console/CommandRunner.h"
#include "console/LineInput.h"
#include "console/TextScreen.h"

namespace kelvane {

// What the control program uses of the console subsystem.
struct ConsoleServices {
  TextScreen& screen;
  LineInput& lineInput;
  CommandRunner& commands;
  Clock& clock;
};

}  // namespace kelvane
