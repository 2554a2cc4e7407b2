#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testing {

struct RedirectedRun {
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
  // What a reader of the same open input finds once the program has ended:
  // the input from the offset the program left it at.
  std::string inputLeft;
  // The exit status, or 128 + the signal number for a program that a signal
  // ended; -1 when the deadline passed and the program was killed (errors then
  // ends with a line that says so).
  int exitStatus = -1;
};

// A run that has not ended by then is killed: no run of the program takes
// more than a few seconds, and a fault that makes it wait must not hold the
// test for longer.
inline constexpr std::chrono::seconds kRunDeadline{10};

// Runs a program with standard input read from the given bytes and standard
// output and error going to pipes, in its own session so that it has no
// controlling terminal (no terminal at all, as in CI), in a directory and with
// an environment. A program still running at the deadline is killed.
RedirectedRun RunRedirected(const std::string& program, std::string_view input,
                            const std::filesystem::path& directory,
                            const std::vector<std::string>& environment,
                            std::chrono::seconds deadline = kRunDeadline);

// The same for a command line (the program, then its arguments), with a watcher
// that runs on a thread of its own while the program does, given its process
// id: it can wait for the program to reach a point and then act on it. The
// program is reaped only once the watcher has returned; a watcher that waits
// asks StillRunning, so that it ends when the program does.
RedirectedRun RunRedirected(const std::vector<std::string>& command, std::string_view input,
                            const std::filesystem::path& directory,
                            const std::vector<std::string>& environment,
                            const std::function<void(pid_t)>& whileRunning,
                            std::chrono::seconds deadline = kRunDeadline);

// Whether the program of a run has not ended yet (for its watcher).
bool StillRunning(pid_t pid);

}  // namespace kelvane::testing
