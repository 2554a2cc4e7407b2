#include "console/posix/processes/PosixCommandHost.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>
#include <utility>

#include "console/posix/processes/ChildProcess.h"
#include "console/posix/processes/CommandWait.h"
#include "console/posix/signals/Signals.h"

namespace kelvane {
namespace {

std::vector<char*> NullTerminated(const std::vector<std::string>& texts, const std::string* first) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 2);
  if (first != nullptr) pointers.push_back(const_cast<char*>(first->c_str()));
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// An interactive shell makes its own process group the terminal's foreground
// group and puts the old one back when it exits; one that died without doing
// so would leave the program in the background, unable to use its terminal.
void RegainForeground(int terminalFd, pid_t programGroup) {
  if (tcgetpgrp(terminalFd) == programGroup) return;
  sigset_t stopSignal;
  sigset_t previous;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &stopSignal, &previous);
  tcsetpgrp(terminalFd, programGroup);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The path of the terminal open on fd, or "" when it is none.
std::string TerminalPath(int fd) {
  char path[256];
  return ttyname_r(fd, path, sizeof path) == 0 ? path : "";
}

// The terminal as ps and who name it: its path below /dev, "-" for none. A
// terminal opened as /dev/tty (the controlling terminal, when standard output
// is not a terminal) is named as a standard descriptor that is a terminal
// names it.
std::string TerminalName(int terminalFd) {
  if (terminalFd < 0) return "-";
  constexpr std::string_view kControllingTerminal = "/dev/tty";
  std::string path = TerminalPath(terminalFd);
  for (int standard = 0; standard <= 2 && path == kControllingTerminal; ++standard) {
    if (std::string named = TerminalPath(standard); !named.empty()) path = std::move(named);
  }
  if (path.empty()) return "?";
  constexpr std::string_view kDevices = "/dev/";
  return path.starts_with(kDevices) ? path.substr(kDevices.size()) : path;
}

}  // namespace

PosixCommandHost::PosixCommandHost(std::vector<std::string> commandEnvironment, int fd,
                                   RedirectedKeyboard* redirectedInput, CommandLog* commandLog)
    : environment(std::move(commandEnvironment)),
      environmentPointers(NullTerminated(environment, nullptr)),
      terminalFd(fd),
      standardInput(redirectedInput),
      log(commandLog),
      console{TerminalName(fd), getpid()} {}

CommandHost::StartResult PosixCommandHost::RunAndWait(const CommandToRun& command) {
  // While a command runs, Ctrl-C and Ctrl-\ at the terminal signal the whole
  // foreground process group, the program as well as the command. As system()
  // does, the program ignores both until the command has ended, so they act on
  // the command alone and no break is left over for the program's next reply.
  const ScopedSignalHandler interruptIgnored(SIGINT, SIG_IGN);
  const ScopedSignalHandler quitIgnored(SIGQUIT, SIG_IGN);
  // While a command runs the terminal is the command's: a stop (Ctrl-Z there,
  // which signals the whole foreground group, or kill -TSTP) stops the program at
  // once with the command, as for any process of a job, and continuing goes on
  // waiting. In place before the command starts, since it may be typed as soon as
  // the command shows anything.
  const ScopedSignalHandler stopAtDefault(SIGTSTP, SIG_DFL);
  const std::vector<char*> argv = NullTerminated(command.arguments, &command.interpreter);
  const pid_t programGroup = terminalFd >= 0 ? getpgrp() : 0;
  const bool programInForeground = terminalFd >= 0 && tcgetpgrp(terminalFd) == programGroup;

  // The command reads on from just after the last key the program took.
  if (standardInput != nullptr) standardInput->GiveBackReadAhead();
  // The clocks are read and the record kept only for a log.
  CommandRun run;
  std::chrono::steady_clock::time_point start;
  if (log != nullptr) {
    run.command = command;
    run.console = console;
    run.started = std::time(nullptr);
    start = std::chrono::steady_clock::now();
  }
  const auto noteEnd = [&] {
    if (log == nullptr) return;
    run.took = std::chrono::steady_clock::now() - start;
    log->Note(run);
  };

  pid_t child = 0;
  run.startError =
      StartChild(command.interpreter, argv.data(), environmentPointers.data(), {}, child);
  if (run.startError != 0) {
    noteEnd();
    return StartResultOfSpawnError(run.startError);
  }
  run.waitStatus = WaitForCommand(child);
  // The terminal is the program's again before the log is written, which a
  // termination may end with TerminationRequested.
  if (programInForeground) RegainForeground(terminalFd, programGroup);
  noteEnd();
  return StartResult::kStarted;
}

CommandHost::StartResult StartResultOfSpawnError(int spawnError) {
  return spawnError == ENOMEM || spawnError == EAGAIN ? CommandHost::StartResult::kNoMemory
                                                      : CommandHost::StartResult::kFailed;
}

}  // namespace kelvane
