/*
 * Starts a child with posix_spawn and waits for its end. StartChild turns a ChildStart into spawn
 * attributes and file actions and fills in the pid, which WaitForChild then takes, with or without
 * a deadline.
 */
#include "console/posix/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace kelvane {
namespace {

// An ignored signal stays ignored across exec, so these are set back to default in the child;
// otherwise Ctrl-C might not end it.
constexpr int kSignalsIgnoredByTheProgram[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};

class SpawnSettings {
 public:
  explicit SpawnSettings(const ChildStart& how) {
    posix_spawn_file_actions_init(&actions);
    if (how.standardInput >= 0) posix_spawn_file_actions_adddup2(&actions, how.standardInput, 0);
    if (how.discardOutput) {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      // File actions run in the order added: descriptor 1 must already be /dev/null when 2 is
      // copied from it.
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signalNumber : kSignalsIgnoredByTheProgram) sigaddset(&defaults, signalNumber);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (how.ownProcessGroup) {
      // Group 0 makes the child the leader of a new group numbered by its own pid.
      posix_spawnattr_setpgroup(&attributes, 0);
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

}  // namespace

// Returns 0 or an error number directly, not through errno; child is meaningful only after 0.
int StartChild(const std::string& program, char* const argv[], char* const envp[],
               const ChildStart& how, pid_t& child) {
  const SpawnSettings settings(how);
  const auto spawn = how.searchPath ? posix_spawnp : posix_spawn;
  return spawn(&child, program.c_str(), &settings.actions, &settings.attributes, argv, envp);
}

std::optional<int> WaitForChild(pid_t child,
                                std::optional<std::chrono::steady_clock::time_point> deadline) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    // Without a deadline this blocks, so a result of 0, and with it the use of *deadline, occurs
    // only when one is set.
    const pid_t got = waitpid(child, &status, deadline ? WNOHANG : 0);
    if (got == child) return status;
    if (got < 0 && errno != EINTR) return 0;
    if (got == 0) {
      // The child is still running and not reaped here, so the caller must wait for it again.
      if (std::chrono::steady_clock::now() >= *deadline) return std::nullopt;
      std::this_thread::sleep_for(pause);
      // The pauses grow 1, 2, 4, 8, 16, then stay at 20 ms.
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }
}

}  // namespace kelvane
