#pragma once

#include "console/process/ConsoleServices.h"
#include "control/PromptCommands.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// The control program from its start-up sequence to its end. Returns the exit
// status of a normal end: 0 after "Q", 1 when the first settings line is
// neither YES nor NO. Every other end leaves it as an exception.
int RunControlProgram(ConsoleServices& console, FileChannels& files);

// The steps of an entry point: a prompt command's own from its row, every
// other's from the run's table; none for the ends.
EntryFunction StepsOf(EntryPoint entry);

}  // namespace kelvane
