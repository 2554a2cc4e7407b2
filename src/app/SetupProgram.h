#pragma once

#include <string>

#include "app/ProgramRunner.h"

namespace kelvane {

// Whether the configuration program's screen can be driven here: standard
// input and standard output are both a terminal.
bool SetupScreenCanRun();

// The configuration program's screen (RunSetupScreen) for the board in the
// current directory, on the terminal as the console takes it and gives it
// back, through the same process around it (RunKelvane): raw mode, the
// signals, the crash handler and every end. boardName: the directory as the
// sysop named it. Returns the exit status.
int RunSetupProgram(const std::string& boardName, const HostSettings& hostSettings);

}  // namespace kelvane
