#include "console/posix/processes/CommandLog.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/SignalNotes.h"
#include "console/posix/WriteFully.h"
#include "console/posix/processes/SystemLog.h"

namespace kelvane {
namespace {

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

// A run that no letter chose is noted as "-".
std::string ChoiceText(const CommandChoice& choice) {
  if (choice.letter == 0) return "-";
  std::string text(1, choice.letter);
  if (choice.utility != 0) text += std::to_string(choice.utility);
  return text;
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x20 && value < 0x7F && byte != '\\') {
      escaped += byte;
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", value);
      escaped += code;
    }
  }
  return escaped;
}

// The date, the time and the zone that every line of the file starts with.
std::string WhenText(const std::tm& localTime) {
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &localTime);
  return when;
}

// Which console: its terminal and process id.
std::string ConsoleText(const LogConsole& console) {
  return Escaped(console.terminal) + " " + std::to_string(console.processId);
}

// What the interpreter was told to run; the interactive shell is the
// interpreter alone.
const std::string& WhatRan(const CommandToRun& command) {
  return command.commandLine.empty() ? command.interpreter : command.commandLine;
}

std::string HowItEnded(const CommandRun& run) {
  if (run.startError != 0)
    return "not started (" + std::string(std::strerror(run.startError)) + ")";
  if (WIFSIGNALED(run.waitStatus)) {
    const int signal = WTERMSIG(run.waitStatus);
    const char* name = sigabbrev_np(signal);
    return "signal " + std::to_string(signal) +
           (name != nullptr ? " (SIG" + std::string(name) + ")" : std::string());
  }
  return "exit " + std::to_string(WEXITSTATUS(run.waitStatus));
}

}  // namespace

std::string CommandRunText(const CommandRun& run) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(run.took).count();
  char took[32];
  std::snprintf(took, sizeof took, "%lld.%03lld s", static_cast<long long>(milliseconds / 1000),
                static_cast<long long>(milliseconds % 1000));
  return ConsoleText(run.console) + " " + ChoiceText(run.command.choice) + " " + HowItEnded(run) +
         " after " + took + ": " + Escaped(WhatRan(run.command));
}

std::string CommandLogLine(const CommandRun& run, const std::tm& localTime) {
  return WhenText(localTime) + " " + CommandRunText(run) + "\n";
}

std::string DroppedLinesLine(int droppedLines, const LogConsole& console,
                             const std::tm& localTime) {
  return WhenText(localTime) + " " + ConsoleText(console) +
         " log: " + std::to_string(droppedLines) + (droppedLines == 1 ? " line" : " lines") +
         " dropped, the log took nothing\n";
}

int CommandLog::OpenDescriptor(const std::string& path, bool followLastLink) {
  int fd;
  do {
    fd = open(path.c_str(),
              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                  (followLastLink ? 0 : O_NOFOLLOW),
              0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::unique_ptr<CommandLog> CommandLog::Open(const std::string& path, int& error,
                                             bool followLastLink) {
  const int fd = OpenDescriptor(path, followLastLink);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::make_unique<CommandLog>(fd);
}

CommandLog::CommandLog(int logFd, Reopen reopenPath) : fd(logFd), reopen(std::move(reopenPath)) {}

CommandLog::~CommandLog() {
  if (fd < 0) return;
  // The last count of lines given up, if the log takes it now.
  Write({}, 0);
  close(fd);
}

void CommandLog::Note(const CommandRun& run) {
  if (toSystemLog) SendToSystemLog(SystemLogLevel::kInfo, CommandRunText(run));
  if (fd < 0) return;
  console = run.console;
  if (reopen) {
    if (const int reopened = reopen(); reopened >= 0) {
      close(fd);
      fd = reopened;
    }
  }
  const std::string line = CommandLogLine(run, LocalTime(run.started));
  // A log that took nothing last time is not waited for again until it takes
  // a line.
  const int error = Write(line, droppedLines > 0 ? 0 : kStalledLogWaitMs);
  if (error == 0) return;
  ++droppedLines;
  if (error == EINTR) ThrowIfTerminationPending();
}

int CommandLog::Write(const std::string& text, int waitMs) {
  const std::string lines =
      droppedLines > 0
          ? DroppedLinesLine(droppedLines, console, LocalTime(std::time(nullptr))) + text
          : text;
  if (lines.empty()) return 0;
  // One write where the log takes it whole, so that a line is never split
  // between other consoles' lines.
  const int error = WriteFully(fd, lines, waitMs);
  if (error == 0) droppedLines = 0;
  return error;
}

}  // namespace kelvane
