#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "console/posix/processes/ChildProcess.h"
#include "console/posix/processes/ProgramSearch.h"
#include "console/posix/signals/Signals.h"
#include "support/TempDirectory.h"

extern char** environ;

namespace kelvane {
namespace {

using namespace std::chrono_literals;

// Starts /bin/sh -c script as asked; its wait status once it has ended.
int RunScript(const std::string& script, const ChildStart& how) {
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

// The program's PATH for as long as it lives; nullptr unsets it.
class ScopedPath {
 public:
  explicit ScopedPath(const char* path) {
    if (const char* old = std::getenv("PATH")) saved = old;
    if (path != nullptr) {
      setenv("PATH", path, 1);
    } else {
      unsetenv("PATH");
    }
  }
  ~ScopedPath() {
    if (saved) {
      setenv("PATH", saved->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::optional<std::string> saved;
};

// The status of a start of name looked for on the path, or the start's error.
int StartSearched(std::string name) {
  char* const argv[] = {name.data(), nullptr};
  pid_t child = -1;
  if (const int error = StartChild(name, argv, environ, {.searchPath = true}, child); error != 0) {
    return error;
  }
  return WaitForChild(child).value_or(-1);
}

// Without a PATH a program is looked for where the board check looks for it.
TEST(StartChild, LooksForAProgramNamedWithoutASlashOnThePathOrWhereTheCheckLooks) {
  testing::TempDirectory directory;
  directory.WriteFile("stand-in", "#!/bin/sh\nexit 7\n");
  ASSERT_EQ(chmod((directory.Path() / "stand-in").c_str(), 0755), 0);
  {
    const ScopedPath path(("/nonexistent:" + directory.Path().string()).c_str());
    EXPECT_EQ(StartSearched("stand-in"), 7 << 8);
    EXPECT_EQ(StartSearched("false"), ENOENT);
  }
  const ScopedPath noPath(nullptr);
  ASSERT_TRUE(ProgramLookupOf({})("false")) << kDefaultSearchPath;
  EXPECT_EQ(StartSearched("false"), 1 << 8);
  EXPECT_EQ(StartSearched("stand-in"), ENOENT);
}

TEST(WaitForChild, GivesUpAtTheDeadlineWhileTheChildRuns) {
  std::string shell = "/bin/sh";
  std::string dashC = "-c";
  std::string script = "sleep 10";
  char* const argv[] = {shell.data(), dashC.data(), script.data(), nullptr};
  pid_t child = -1;
  ASSERT_EQ(StartChild(shell, argv, environ, {}, child), 0);
  EXPECT_EQ(WaitForChild(child, std::chrono::steady_clock::now() + 50ms), std::nullopt);
  kill(child, SIGKILL);
  const std::optional<int> status = WaitForChild(child, std::chrono::steady_clock::now() + 10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status));
}

// The signal storm of the test below: which process each delivery ran in.
pid_t stormedProgram = 0;
std::atomic<int> deliveredToTheProgram{0};
std::atomic<int> ranInAChild{0};

void CountDelivery(int) {
  // getpid asks the system: in a vfork child it is the child's.
  if (getpid() == stormedProgram) {
    deliveredToTheProgram.fetch_add(1);
  } else {
    ranInAChild.fetch_add(1);
  }
}

// In a process group of its own: a thread sends a queued signal to the whole
// group, a few ahead of those taken, while the main thread starts children one after the
// other, so that many arrive while a child is between vfork and exec. The
// child shares the program's memory there: a handler of the program run in it
// would count in ranInAChild. Only the main thread takes the signal, so each
// one sent must reach it, also those that came while it had them blocked for
// a start. 0 when both hold, else what went wrong.
int StormWhileStarting() {
  stormedProgram = getpid();
  if (setpgid(0, 0) != 0) return 10;
  const int stormSignal = SIGRTMIN + 3;
  const ScopedSignalHandler counting(stormSignal, CountDelivery);
  std::atomic<bool> starting{true};
  std::atomic<int> sent{0};
  std::thread storm([&] {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, stormSignal);
    pthread_sigmask(SIG_BLOCK, &only, nullptr);
    // A few at a time: more and the main thread would do nothing but take them.
    while (starting.load()) {
      if (sent.load() - deliveredToTheProgram.load() >= 4) {
        std::this_thread::yield();
        continue;
      }
      if (kill(-stormedProgram, stormSignal) == 0) sent.fetch_add(1);
    }
  });
  std::string program = "/bin/true";
  char* const argv[] = {program.data(), nullptr};
  for (int start = 0; start < 300; ++start) {
    pid_t child = -1;
    if (StartChild(program, argv, environ, {}, child) == 0) WaitForChild(child);
  }
  starting.store(false);
  storm.join();
  // Queued signals that came while the main thread had every signal blocked
  // are taken as soon as it has its mask back; give the last of them a moment.
  for (int wait = 0; wait < 200 && deliveredToTheProgram.load() < sent.load(); ++wait) {
    std::this_thread::sleep_for(1ms);
  }
  if (ranInAChild.load() != 0) return 1;
  if (deliveredToTheProgram.load() != sent.load()) return 2;
  return 0;
}

TEST(StartChild, ASignalDuringAStartRunsNoHandlerInTheChildAndStillReachesTheProgram) {
  const pid_t experiment = fork();
  ASSERT_GE(experiment, 0);
  if (experiment == 0) _exit(StormWhileStarting());
  int status = 0;
  ASSERT_EQ(waitpid(experiment, &status, 0), experiment);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_NE(WEXITSTATUS(status), 1) << "a handler of the program ran in a child before its exec";
  EXPECT_NE(WEXITSTATUS(status), 2) << "a signal for the program was lost during a start";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kelvane
