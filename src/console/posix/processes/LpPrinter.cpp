#include "console/posix/processes/LpPrinter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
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
  jobOpen = true;
}

bool LpPrinter::StartLp() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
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
    return false;
  }
  pipeFd = fds[1];
  fcntl(pipeFd, F_SETFL, fcntl(pipeFd, F_GETFL) | O_NONBLOCK);
  return true;
}

void LpPrinter::Print(std::string_view bytes) {
  if (!jobOpen || bytes.empty()) return;
  if (pipeFd < 0 && !StartLp()) {
    // As after any failure, the job is over.
    jobOpen = false;
    RaiseError(errors::kDeviceTimeout);
  }
  std::string withLineFeeds;
  withLineFeeds.reserve(bytes.size() + 2);
  for (const char byte : bytes) {
    withLineFeeds += byte;
    if (byte == '\r') withLineFeeds += '\n';
  }
  Send(withLineFeeds);
}

void LpPrinter::Send(std::string_view bytes) {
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
  jobOpen = false;
  // A job that never printed a byte never started lp and has nothing that could fail.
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
  jobOpen = false;
  if (pipeFd >= 0) {
    kill(child, SIGKILL);
    CloseAndReap();
  }
  RaiseError(error);
}

}  // namespace kelvane
