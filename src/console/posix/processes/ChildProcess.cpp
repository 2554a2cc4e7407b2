#include "console/posix/processes/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "console/posix/processes/ProgramSearch.h"
#include "console/posix/signals/Signals.h"

namespace kelvane {
namespace {

constexpr int kSignalsIgnoredByTheProgram[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};

// What the child is to do, worked out before the vfork: the child may only
// make system calls.
struct ChildPlan {
  const char* program;
  char* const* argv;
  char* const* envp;
  const ChildStart* how;
  sigset_t mask;
  // The child's report of a failed start, read once it has gone.
  volatile int error = 0;
};

// In the vfork child, which shares the program's memory until it execs: every
// signal arrives blocked, since a handler of the program run here would change
// the program's own notes. Each signal the program handles or ignores is put
// back to its default, and only then the mask as it was.
[[noreturn]] void RunChild(ChildPlan& plan) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigset_t toDefault = SignalsOfTheProgram();
  for (const int signalNumber : kSignalsIgnoredByTheProgram) sigaddset(&toDefault, signalNumber);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&toDefault, signalNumber) == 1) sigaction(signalNumber, &standard, nullptr);
  }
  const ChildStart& how = *plan.how;
  const auto fail = [&plan] {
    plan.error = errno;
    _exit(127);
  };
  if (how.ownProcessGroup && setpgid(0, 0) != 0) fail();
  if (how.standardInput >= 0 && dup2(how.standardInput, 0) < 0) fail();
  if (how.discardOutput) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0) fail();
    if (null != 1 && (dup2(null, 1) < 0 || close(null) != 0)) fail();
    if (dup2(1, 2) < 0) fail();
  }
  sigprocmask(SIG_SETMASK, &plan.mask, nullptr);
  execve(plan.program, plan.argv, plan.envp);
  fail();
  _exit(127);
}

// The file to start: a program named without a slash is looked for on the
// program's PATH when the start asks for it.
std::optional<std::string> ProgramToStart(const std::string& program, const ChildStart& how) {
  if (!how.searchPath || program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  return FindProgram(program, path != nullptr ? path : kDefaultSearchPath);
}

}  // namespace

int StartChild(const std::string& program, char* const argv[], char* const envp[],
               const ChildStart& how, pid_t& child) {
  const std::optional<std::string> file = ProgramToStart(program, how);
  if (!file) return ENOENT;
  ChildPlan plan{file->c_str(), argv, envp, &how, {}};
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &plan.mask);
  const pid_t started = vfork();
  if (started == 0) RunChild(plan);
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &plan.mask, nullptr);
  if (started < 0) return forkError;
  if (plan.error != 0) {
    // It ended without running the program: reaped here, its reason returned.
    WaitForChild(started);
    return plan.error;
  }
  child = started;
  return 0;
}

std::optional<int> WaitForChild(pid_t child,
                                std::optional<std::chrono::steady_clock::time_point> deadline) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(child, &status, deadline ? WNOHANG : 0);
    if (got == child) return status;
    if (got < 0 && errno != EINTR) return 0;
    if (got == 0) {
      if (std::chrono::steady_clock::now() >= *deadline) return std::nullopt;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }
}

}  // namespace kelvane
