/*
 * Runs a callback without root's rights by forking: the child changes identity and runs the body,
 * while the parent waits and turns the exit status into test failures. When the effective user is
 * not root, the body runs directly in this process, with no fork and no change of ownership.
 */
#include "support/WithoutRoot.h"

#include <errno.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

void HandOver(const std::filesystem::path& directory) {
  ASSERT_EQ(chown(directory.c_str(), kNobody, kNobody), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    // lchown changes a symbolic link itself, so a target outside the directory keeps its owner.
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
  }
}

// The body's scratch files (the input of a redirected run, for one) go in a
// folder of nobody's own, made by root in the temporary folder, which may be
// writable by root alone; the folder goes when the body has run.
class NobodysTemporaryFolder {
 public:
  NobodysTemporaryFolder() : path(MakeScratchDirectory("kelvane-nobody")) {
    if (chown(path.c_str(), kNobody, kNobody) != 0)
      ADD_FAILURE() << "cannot give " << path << " to nobody: " << strerror(errno);
  }
  ~NobodysTemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  NobodysTemporaryFolder(const NobodysTemporaryFolder&) = delete;
  NobodysTemporaryFolder& operator=(const NobodysTemporaryFolder&) = delete;

  const std::filesystem::path path;
};

}  // namespace

void RunWithoutRoot(const std::filesystem::path& directory, const std::function<void()>& body) {
  if (geteuid() == 0) HandOver(directory);
  RunAsNobody(body);
}

void RunAsNobody(const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return;
  }
  const NobodysTemporaryFolder temporary;
  // Text still buffered at the fork would otherwise be printed by both processes.
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The groups go before the user, since after setuid the process may no longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    setenv("TMPDIR", temporary.path.c_str(), 1);
    if (access(temporary.path.c_str(), W_OK | X_OK) != 0) {
      ADD_FAILURE() << "nobody cannot write in " << temporary.path << ": " << strerror(errno);
      std::fflush(stdout);
      _exit(1);
    }
    body();
    std::fflush(stdout);
    // Failures recorded in the child stay in its own memory, so the status carries them over.
    // _exit also skips destructors, which leaves the removal of temporary to the parent.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged part ended by a signal";
  EXPECT_NE(WEXITSTATUS(status), 3) << "could not give root up for nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (see above)";
}

}  // namespace kelvane::testing
