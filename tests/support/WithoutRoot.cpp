/*
 * Runs a body directly for an ordinary user, or for root in a forked child whose exit status
 * carries the result back: 0 for passed, 1 for failed, 3 when root could not be given up.
 */
#include "support/WithoutRoot.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace kelvane::testing {
namespace {

void HandOver(const std::filesystem::path& directory) {
  ASSERT_EQ(chown(directory.c_str(), kNobody, kNobody), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
  }
}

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
  // Output still buffered here would be copied into the child and printed twice.
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Groups go first, since after setuid the process may no longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    body();
    std::fflush(stdout);
    // _exit skips the exit handlers and static destructors inherited from the parent.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged part ended by a signal";
  EXPECT_NE(WEXITSTATUS(status), 3) << "could not give root up for nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (see above)";
}

}  // namespace kelvane::testing
