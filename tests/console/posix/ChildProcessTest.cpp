/*
 * These tests start real /bin/sh children with StartChild and reap them with WaitForChild, letting
 * the shell script itself check the condition under test and report it through its exit status.
 * RunScript is the common path: start, wait without a deadline, hand back the raw wait status,
 * where 0 means a clean exit with code 0. The deadline test starts its child directly, because it
 * has to act between two waits.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "console/posix/ChildProcess.h"

extern char** environ;

namespace kelvane {
namespace {

using namespace std::chrono_literals;

// Starts /bin/sh -c script as asked; its wait status once it has ended.
int RunScript(const std::string& script, const ChildStart& how) {
  // The argv entries are pointers to writable char, so the texts live in local strings whose
  // data() stays valid through the call.
  std::string shell = "/bin/sh";
  std::string dashC = "-c";
  std::string text = script;
  char* const argv[] = {shell.data(), dashC.data(), text.data(), nullptr};
  pid_t child = -1;
  EXPECT_EQ(StartChild(shell, argv, environ, how, child), 0);
  const std::optional<int> status = WaitForChild(child);
  EXPECT_TRUE(status);
  return status.value_or(-1);
}

TEST(StartChild, GivesAProcessGroupOfItsOwnOnlyWhenAsked) {
  // The fifth field of /proc/PID/stat is the process group.
  const std::string group = "$(cut -d' ' -f5 /proc/$$/stat)";
  EXPECT_EQ(RunScript("[ " + group + " -eq " + std::to_string(getpgrp()) + " ]", {}), 0);
  // In the shell $$ is its own process id, and a process that leads its own group has a group
  // number equal to that id.
  EXPECT_EQ(RunScript("[ " + group + " -eq $$ ]", {.ownProcessGroup = true}), 0);
}

TEST(StartChild, TakesStandardInputFromTheDescriptorGivenAndCanDiscardItsOutput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "piped\n", 6), 6);
  close(fds[1]);
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  // Standard output is a pipe the test reads: discarded, nothing arrives there.
  const int savedOutput = dup(1);
  // Once output[1] is closed, descriptor 1 is the last write end here. Restoring it below
  // therefore lets the final read see end of file and return 0 instead of blocking.
  dup2(output[1], 1);
  close(output[1]);
  const int status = RunScript("read line && [ \"$line\" = piped ] && echo lost",
                               {.standardInput = fds[0], .discardOutput = true});
  dup2(savedOutput, 1);
  close(savedOutput);
  close(fds[0]);
  EXPECT_EQ(status, 0);
  char byte = 0;
  EXPECT_EQ(read(output[0], &byte, 1), 0);
  close(output[0]);
}

TEST(WaitForChild, GivesUpAtTheDeadlineWhileTheChildRuns) {
  std::string shell = "/bin/sh";
  std::string dashC = "-c";
  std::string script = "sleep 10";
  char* const argv[] = {shell.data(), dashC.data(), script.data(), nullptr};
  pid_t child = -1;
  ASSERT_EQ(StartChild(shell, argv, environ, {}, child), 0);
  // The child sleeps 10 s, so 50 ms runs out first. Giving up leaves the child running and
  // unreaped, which is why it is killed and waited for again.
  EXPECT_EQ(WaitForChild(child, std::chrono::steady_clock::now() + 50ms), std::nullopt);
  kill(child, SIGKILL);
  const std::optional<int> status = WaitForChild(child, std::chrono::steady_clock::now() + 10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status));
}

}  // namespace
}  // namespace kelvane
