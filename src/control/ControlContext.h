#pragma once

#include "console/process/ConsoleServices.h"
#include "control/ProgramState.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// What every entry point of the control program works on: its state and the
// services it calls.
struct ControlContext {
  ProgramState& state;
  ConsoleServices& console;
  FileChannels& files;
};

}  // namespace kelvane
