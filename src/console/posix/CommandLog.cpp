/*
 * Formats finished or failed command runs as text lines and appends them to a log file. Open
 * yields a CommandLog that owns the descriptor until its destructor closes it. Note converts the
 * start time to local time, has CommandLogLine build the whole line, and writes it.
 */
#include "console/posix/CommandLog.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kelvane {
namespace {

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    // The unsigned value matters: a byte such as 0xE9 may be negative as char. A backslash is
    // escaped too, so "a\b" becomes "a\x5Cb" and cannot be confused with an escape.
    if (value >= 0x20 && value < 0x7F && byte != '\\') {
      escaped += byte;
    } else {
      // Backslash, x, two digits and the closing zero fill the five bytes.
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", value);
      escaped += code;
    }
  }
  return escaped;
}

std::string HowItEnded(const CommandRun& run) {
  // Tested first, because waitStatus says nothing about a command that did not start.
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

std::string CommandLogLine(const CommandRun& run, const std::tm& localTime) {
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &localTime);
  // Whole milliseconds, cut rather than rounded: 12345 prints as "12.345 s".
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(run.took).count();
  char took[32];
  std::snprintf(took, sizeof took, "%lld.%03lld s", static_cast<long long>(milliseconds / 1000),
                static_cast<long long>(milliseconds % 1000));
  return std::string(when) + " " + HowItEnded(run) + " after " + took + ": " +
         Escaped(run.commandLine) + "\n";
}

std::unique_ptr<CommandLog> CommandLog::Open(const std::string& path, int& error) {
  // Not blocking on the open, for a FIFO with no reader in place of the log.
  int fd;
  do {
    fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // Blocking is restored after the open, so that a write to a full pipe waits instead of failing
  // with EAGAIN.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::unique_ptr<CommandLog>(new CommandLog(fd));
}

CommandLog::~CommandLog() { close(fd); }

void CommandLog::Note(const CommandRun& run) {
  const std::time_t started = std::chrono::system_clock::to_time_t(run.started);
  std::tm local{};
  // The reentrant form fills a local tm instead of the shared one of localtime.
  localtime_r(&started, &local);
  const std::string line = CommandLogLine(run, local);
  // One write, so that the line is never split between other consoles' lines;
  // a failure is given up in silence.
  while (write(fd, line.data(), line.size()) < 0 && errno == EINTR) {
  }
}

}  // namespace kelvane
