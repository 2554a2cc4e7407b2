#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace kelvane {

// How one command run went, for the command log.
struct CommandRun {
  // When it started, on the wall clock.
  std::chrono::system_clock::time_point started;
  // The command line as the interpreter got it; the interpreter itself for
  // the interactive shell of an empty command.
  std::string commandLine;
  // 0 when it ran, with waitStatus its wait status; else the errno of the start.
  int startError = 0;
  int waitStatus = 0;
  std::chrono::steady_clock::duration took{};
};

// One line of the log, ending with a new line: the local date and time with
// the zone's offset, how the command ended and how long it ran, then the
// command line with every byte outside printable ASCII and every backslash
// written as \xHH, so that a line is always one line:
//   2026-12-23 21:05:07 +0100 exit 0 after 12.345 s: go NIGHTOWL
//   2026-12-23 21:06:10 +0100 signal 2 (SIGINT) after 0.502 s: edit UTILS.CNF
//   2026-12-23 21:07:00 +0100 not started (No such file or directory) after 0.001 s: go NIGHTOWL
// localTime is the start in the local zone.
std::string CommandLogLine(const CommandRun& run, const std::tm& localTime);

// The log of --log FILE: a line appended for every command the program runs.
// The file is opened for appending (O_APPEND) and each line goes out in one
// write, so that several consoles can share a log without cutting into each
// other's lines. A write that fails is given up: the log never stops the
// console.
class CommandLog {
 public:
  // The log at path, created when missing; nullptr with error set to the
  // errno when it cannot be opened for writing.
  static std::unique_ptr<CommandLog> Open(const std::string& path, int& error);
  ~CommandLog();
  CommandLog(const CommandLog&) = delete;
  CommandLog& operator=(const CommandLog&) = delete;

  void Note(const CommandRun& run);

 private:
  explicit CommandLog(int logFd) : fd(logFd) {}
  int fd;
};

}  // namespace kelvane
