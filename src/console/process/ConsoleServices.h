#pragma once

#include "console/hotkeys/StepPoll.h"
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
  // Runs before every step and records where the program is.
  StepPoll& stepPoll;
};

}  // namespace kelvane
