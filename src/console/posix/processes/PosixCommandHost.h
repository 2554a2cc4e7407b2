#pragma once

#include <string>
#include <vector>

#include "console/posix/processes/CommandLog.h"
#include "console/posix/terminal/RedirectedKeyboard.h"
#include "console/process/CommandRunner.h"

namespace kelvane {

// Starts the command interpreter (StartChild) and waits for it. The child
// stays in the program's process group, which is the terminal's foreground
// group when the program runs as a foreground job, so an interactive shell can
// take the terminal as it does at a login; once the child has ended, a
// foreground group that the child left elsewhere is given back to the program,
// as a shell does after a job. The signals the program ignores for itself
// (SIGINT, SIGQUIT, SIGPIPE and SIGXFSZ) are at their defaults in the child,
// and SIGTSTP is at its default in the program while it waits. The
// child's exit status is read only to reap it. The child inherits standard
// input; when the program reads it redirected, whatever it read ahead of its
// keys is given back first.
class PosixCommandHost : public CommandHost {
 public:
  // environment: handed to every command unchanged. terminalFd: the terminal
  // the program runs on, or -1 when there is none. redirectedInput: the
  // reader of standard input when it is not that terminal, else nullptr.
  // log: where each run is noted (--log), or nullptr.
  PosixCommandHost(std::vector<std::string> environment, int terminalFd,
                   RedirectedKeyboard* redirectedInput = nullptr, CommandLog* log = nullptr);

  StartResult RunAndWait(const CommandToRun& command) override;

 private:
  std::vector<std::string> environment;
  // The environment as the start hands it on, made once.
  std::vector<char*> environmentPointers;
  int terminalFd;
  RedirectedKeyboard* standardInput;
  CommandLog* log;
  // Which console the log's lines name.
  LogConsole console;
};

// How a failed start counts: lack of memory or of processes (ENOMEM, EAGAIN)
// is kNoMemory, every other reason kFailed.
CommandHost::StartResult StartResultOfSpawnError(int spawnError);

}  // namespace kelvane
