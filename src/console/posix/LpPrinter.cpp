#include "console/posix/LpPrinter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "console/posix/WriteFully.h"

extern char** environ;

namespace kelvane {
namespace {

using Clock = std::chrono::steady_clock;

// How lp starts: standard input the pipe, its output to /dev/null, the
// program's ignored SIGPIPE back at its default, a process group of its own.
class LpSpawn {
 public:
  explicit LpSpawn(int pipeReadFd) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeReadFd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  }
  ~LpSpawn() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  LpSpawn(const LpSpawn&) = delete;
  LpSpawn& operator=(const LpSpawn&) = delete;

  // The error of the start, 0 when lp runs.
  int Start(const std::string& program, pid_t& child) const {
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    return posix_spawnp(&child, program.c_str(), &actions, &attributes, argv, environ);
  }

 private:
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// Waits for the child up to a deadline; its wait status, or nullopt when it
// still runs.
std::optional<int> ReapBy(pid_t child, Clock::time_point deadline) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(child, &status, WNOHANG);
    if (got == child) return status;
    if (got < 0 && errno != EINTR) return 0;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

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
  const int startError = LpSpawn(fds[0]).Start(program, child);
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
  const std::optional<int> status = ReapBy(lp, Clock::now() + timeout);
  if (!status) {
    kill(lp, SIGKILL);
    ReapBy(lp, Clock::now() + timeout);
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
