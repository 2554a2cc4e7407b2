#include "console/posix/processes/LpPrinter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include "common/SignalNotes.h"
#include "console/posix/WriteFully.h"
#include "console/posix/processes/ChildProcess.h"

extern char** environ;

namespace kelvane {

LpPrinter::LpPrinter(std::string lpProgram, std::chrono::milliseconds waitLimit)
    : program(std::move(lpProgram)), timeout(waitLimit) {}

LpPrinter::~LpPrinter() { CloseAndReap(); }

void LpPrinter::StartJob() {
  CloseAndReap();
  startFailed = false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    startFailed = true;
    return;
  }
  // Standard input the pipe, lp's own messages to /dev/null, a process group of its own.
  char* const argv[] = {program.data(), nullptr};
  const int startError = StartChild(
      program, argv, environ,
      {.searchPath = true, .ownProcessGroup = true, .standardInput = fds[0], .discardOutput = true},
      child);
  close(fds[0]);
  if (startError != 0) {
    close(fds[1]);
    child = -1;
    startFailed = true;
    return;
  }
  pipeFd = fds[1];
  fcntl(pipeFd, F_SETFL, fcntl(pipeFd, F_GETFL) | O_NONBLOCK);
}

void LpPrinter::Print(std::string_view bytes) {
  if (std::exchange(startFailed, false)) RaiseError(errors::kDeviceTimeout);
  if (pipeFd < 0) return;
  // The pipe does not block: while lp takes nothing, wait for it up to the timeout.
  switch (WriteFully(pipeFd, bytes, static_cast<int>(timeout.count()))) {
    case 0:
      return;
    case ETIMEDOUT:
      Fail(errors::kDeviceTimeout);
    case EPIPE:
      Fail(errors::kDeviceFault);
    case EINTR:
      // A termination while lp took nothing: the job ends with the program.
      ThrowIfTerminationPending();
      Fail(errors::kDeviceIoError);
    default:
      Fail(errors::kDeviceIoError);
  }
}

void LpPrinter::EndJob() {
  // A job that never printed a byte has nothing that could fail.
  startFailed = false;
  if (pipeFd < 0) return;
  switch (CloseAndReap()) {
    case JobEnd::kDone:
      return;
    case JobEnd::kRefused:
      RaiseError(errors::kDeviceFault);
    case JobEnd::kTimedOut:
      RaiseError(errors::kDeviceTimeout);
  }
}

LpPrinter::JobEnd LpPrinter::CloseAndReap() {
  if (pipeFd < 0) return JobEnd::kDone;
  close(pipeFd);
  pipeFd = -1;
  const pid_t lp = std::exchange(child, -1);
  // A program that is being ended does not wait: lp has the end of its input
  // and finishes the job on its own.
  if (PendingTerminationSignal() != 0) return JobEnd::kDone;
  const std::optional<int> status = WaitForChild(lp, std::chrono::steady_clock::now() + timeout);
  if (!status) {
    kill(lp, SIGKILL);
    WaitForChild(lp, std::chrono::steady_clock::now() + timeout);
    return JobEnd::kTimedOut;
  }
  return WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? JobEnd::kDone : JobEnd::kRefused;
}

void LpPrinter::Fail(MessageKey error) {
  if (pipeFd >= 0) {
    kill(child, SIGKILL);
    CloseAndReap();
  }
  RaiseError(error);
}

}  // namespace kelvane
