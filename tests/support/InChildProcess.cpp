/*
 * Forks, runs the check in the child and polls every 5 ms until it ends or the limit passes.
 */
#include "support/InChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace kelvane::testing {

int ExitStatusInChild(const std::function<int()>& check, std::chrono::milliseconds limit) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // _exit skips the exit handlers and stdio buffers inherited from the parent. Only the low eight
  // bits reach it, so a result of 256 would read as 0.
  if (child == 0) _exit(check());
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kelvane::testing
