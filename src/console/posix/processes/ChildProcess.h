#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace kelvane {

// How another program starts: the command interpreter for a command line, lp
// for a print job. Every child gets the signals that the program ignores for
// itself at their defaults (SIGPIPE and SIGXFSZ always, SIGINT and SIGQUIT while
// a command runs), since an ignored signal would stay ignored across the exec.
struct ChildStart {
  // The program is looked for on PATH when its name has no slash (on
  // kDefaultSearchPath when the program has no PATH).
  bool searchPath = false;
  // A process group of its own, out of reach of the terminal's signal keys.
  bool ownProcessGroup = false;
  // When not -1, the child's standard input.
  int standardInput = -1;
  // Standard output and standard error go to /dev/null.
  bool discardOutput = false;
};

// Starts program with argv and envp (both ending with a null pointer). 0 once
// it runs, with its process id in child; else the error of the start. The
// child is made by vfork, so the program waits until it has called exec and a
// failed exec (no such file, not executable, bad format) is reported here too.
// Every signal is blocked from before the vfork until the child has put each
// signal the program handles or ignores back to its default: no handler of the
// program runs in the child, and a signal for the program that comes meanwhile
// waits, blocked, until the program has its mask back. (posix_spawn does the
// same, but costs about 3% more per command, more than a command may cost over
// its floor: FloorBench.)
int StartChild(const std::string& program, char* const argv[], char* const envp[],
               const ChildStart& how, pid_t& child);

// Waits for child to end and reaps it, through any signal that interrupts the
// wait; its wait status (0 when there is no such child to wait for). With a
// deadline it stops waiting then and gives nullopt while the child still runs.
std::optional<int> WaitForChild(
    pid_t child, std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace kelvane
