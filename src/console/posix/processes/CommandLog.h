#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/process/CommandRunner.h"

namespace kelvane {

// Which console notes its runs: several may share one log.
struct LogConsole {
  // The console's terminal as ps and who name it (tty1, pts/3), "-" for none.
  std::string terminal = "-";
  pid_t processId = 0;
};

// How one command run went, for the command log: the record of what was run,
// as the host got it, on which console, and what came of it.
struct CommandRun {
  CommandToRun command;
  LogConsole console;
  // When it started, in seconds of the wall clock: a count that holds every
  // date the prompt shows.
  std::time_t started = 0;
  // 0 when it ran, with waitStatus its wait status; else the errno of the start.
  int startError = 0;
  int waitStatus = 0;
  std::chrono::steady_clock::duration took{};
};

// One line of the log, ending with a new line: the local date and time with
// the zone's offset, the console's terminal and process id, what the sysop
// chose (the letter, with the number of the utility for E), how the command
// ended and how long it ran, then the command line (the interpreter itself
// for the interactive shell of an empty command) with every byte outside
// printable ASCII and every backslash written as \xHH, so that a line is
// always one line and its fields are split at blanks up to the colon:
//   2026-12-23 21:05:07 +0100 tty1 4242 B exit 0 after 12.345 s: go NIGHTOWL
//   2026-12-23 21:06:10 +0100 pts/3 4250 E3 signal 2 (SIGINT) after 0.502 s: edit UTILS.CNF
//   2026-12-23 21:07:00 +0100 tty1 4242 B not started (No such file or directory) after 0.001 s: go
//   NIGHTOWL
// localTime is the start in the local zone.
std::string CommandLogLine(const CommandRun& run, const std::tm& localTime);

// The line of a run without its date, time and zone, as the system's log
// takes it (its record has them):
//   tty1 4242 B exit 0 after 12.345 s: go NIGHTOWL
std::string CommandRunText(const CommandRun& run);

// The line that says, at localTime, how many lines a log that took nothing
// lost before it took lines again:
//   2026-12-23 21:09:30 +0100 tty1 4242 log: 3 lines dropped, the log took nothing
std::string DroppedLinesLine(int droppedLines, const LogConsole& console, const std::tm& localTime);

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
  // A new descriptor of the log's path, opened by the same rule as the first,
  // for a log that a rotation may have moved away; -1 where it cannot be
  // opened now, and the lines go on into the file open before.
  using Reopen = std::function<int()>;

  // The log at path, created when missing; nullptr with error set to the
  // errno when it cannot be opened for writing (OpenDescriptor).
  static std::unique_ptr<CommandLog> Open(const std::string& path, int& error,
                                          bool followLastLink = false);
  // path opened for appending without waiting for a FIFO's reader, and left
  // non-blocking: a reader that takes nothing is waited for no longer than
  // the log allows. Unless followLastLink, the last component of path is not
  // followed if it is a link (ELOOP): the caller has followed the links it
  // trusts (app/CommandLogFile.h). -1 with errno when it cannot be opened.
  static int OpenDescriptor(const std::string& path, bool followLastLink = false);

  // Takes fd, opened as OpenDescriptor opens it, or -1 for a log in the
  // system's log alone. With reopen, the path is opened again for every line,
  // so that after a rotation (the file renamed and a new one made in its
  // place) the next line goes into the new file.
  explicit CommandLog(int fd, Reopen reopen = nullptr);
  // Every line goes to the system's log as well (--syslog), as
  // CommandRunText has it.
  void AlsoToSystemLog() { toSystemLog = true; }
  ~CommandLog();
  CommandLog(const CommandLog&) = delete;
  CommandLog& operator=(const CommandLog&) = delete;

  // Throws TerminationRequested when a termination ended the wait for the log.
  void Note(const CommandRun& run);
  int Fd() const { return fd; }

  static constexpr int kStalledLogWaitMs = 250;

 private:
  // Writes the count of the lines given up, if any, then text; the errno of a
  // failure, or 0.
  int Write(const std::string& text, int waitMs);

  int fd;
  Reopen reopen;
  bool toSystemLog = false;
  // The console of the last line, for a count of lines given up at the end.
  LogConsole console;
  int droppedLines = 0;
};

}  // namespace kelvane
