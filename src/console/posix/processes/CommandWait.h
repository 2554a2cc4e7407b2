#pragma once

#include <sys/types.h>

namespace kelvane {

// Waits for a command the program started to end, and reaps it, without
// polling. When the program leads its session (a console started by a service
// manager or a terminal emulator), no shell above it passes a hang-up on to
// the command, so a SIGHUP that arrives meanwhile is passed on once, as a
// login shell does for its jobs: to the program's process group, in which the
// command and its children run, and to the command itself if it made a group
// of its own. The command ends, or handles it, and the program then ends
// through the close-down. Under a shell, which hangs up the whole job, and for
// every other signal, the wait goes on until the command ends. Returns the
// wait status.
int WaitForCommand(pid_t command);

}  // namespace kelvane
