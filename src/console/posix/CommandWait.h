#pragma once

#include <sys/types.h>

namespace kelvane {

// Waits for a command the program started to end, and reaps it, without
// polling. A hang-up (SIGHUP) that arrives meanwhile is passed on to the
// command once, as a login shell passes it on to its jobs: the command ends,
// or handles it, and the program then ends through the close-down. When the
// program leads its session (a console started by a service manager or a
// terminal emulator) no shell above it would pass the hang-up on, so it goes
// to the program's whole process group, in which the command and its own
// children run. Any other signal goes on waiting. Returns the wait status.
int WaitForCommand(pid_t command);

}  // namespace kelvane
