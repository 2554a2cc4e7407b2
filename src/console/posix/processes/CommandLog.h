#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "console/process/CommandRunner.h"

namespace kelvane {

// How one command run went, for the command log: the record of what was run,
// as the host got it, and what came of it.
struct CommandRun {
  CommandToRun command;
  // When it started, on the wall clock.
  std::chrono::system_clock::time_point started;
  // 0 when it ran, with waitStatus its wait status; else the errno of the start.
  int startError = 0;
  int waitStatus = 0;
  std::chrono::steady_clock::duration took{};
};

// One line of the log, ending with a new line: the local date and time with
// the zone's offset, how the command ended and how long it ran, then the
// command line (the interpreter itself for the interactive shell of an empty
// command) with every byte outside printable ASCII and every backslash
// written as \xHH, so that a line is always one line:
//   2026-12-23 21:05:07 +0100 exit 0 after 12.345 s: go NIGHTOWL
//   2026-12-23 21:06:10 +0100 signal 2 (SIGINT) after 0.502 s: edit UTILS.CNF
//   2026-12-23 21:07:00 +0100 not started (No such file or directory) after 0.001 s: go NIGHTOWL
// localTime is the start in the local zone.
std::string CommandLogLine(const CommandRun& run, const std::tm& localTime);

// The line that says, at localTime, how many lines a log that took nothing
// lost before it took lines again:
//   2026-12-23 21:09:30 +0100 log: 3 lines dropped, the log took nothing
std::string DroppedLinesLine(int droppedLines, const std::tm& localTime);

// The log of --log FILE: a line appended for every command the program runs.
// The file is opened for appending (O_APPEND) and each line goes out in one
// write, so that several consoles can share a log without cutting into each
// other's lines. The log never stops the console: a write that fails is given
// up, and so is one that a reader that has stopped reading (a FIFO or pipe
// whose collector is stuck) has not taken within kStalledLogWaitMs; while the
// log takes nothing, the next lines are given up at once. Every line given up
// is counted, and the count goes into the log as a line of its own
// (DroppedLinesLine) before the next line it takes, or at the end. A
// termination that comes while a line waits ends the wait at once.
class CommandLog {
 public:
  // The log at path, created when missing; nullptr with error set to the
  // errno when it cannot be opened for writing. Unless followLastLink, the
  // last component of path is not followed if it is a link (ELOOP): the
  // caller has followed the links it trusts (app/CommandLogFile.h).
  static std::unique_ptr<CommandLog> Open(const std::string& path, int& error,
                                          bool followLastLink = false);
  ~CommandLog();
  CommandLog(const CommandLog&) = delete;
  CommandLog& operator=(const CommandLog&) = delete;

  // Throws TerminationRequested when a termination ended the wait for the log.
  void Note(const CommandRun& run);
  int Fd() const { return fd; }

  static constexpr int kStalledLogWaitMs = 250;

 private:
  explicit CommandLog(int logFd) : fd(logFd) {}
  // Writes the count of the lines given up, if any, then text; the errno of a
  // failure, or 0.
  int Write(const std::string& text, int waitMs);

  int fd;
  int droppedLines = 0;
};

}  // namespace kelvane
