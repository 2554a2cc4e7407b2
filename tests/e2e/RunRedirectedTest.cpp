// The harness's runs with redirected standard input and output.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/RunRedirected.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;

TEST(RunRedirected, KillsARunThatOutlivesItsDeadlineAndSaysSo) {
  const TempDirectory directory;
  // The exec puts sleep in the shell's own process, so killing that one process ends the 30 s
  // sleep too. The last argument cuts the deadline to 1 s.
  const RedirectedRun run = RunRedirected(
      {"/bin/sh", "-c", "echo started; exec sleep 30"}, "", directory.Path(), {}, [](pid_t) {}, 1s);
  EXPECT_EQ(run.exitStatus, -1);
  EXPECT_EQ(run.output, "started\n");
  EXPECT_NE(run.errors.find("the program had not ended after 1 s and was killed"),
            std::string::npos)
      << run.errors;
}

// A watcher that waits for something the program never does ends with it.
TEST(RunRedirected, TellsTheWatcherWhenTheProgramHasEnded) {
  const TempDirectory directory;
  bool sawTheEnd = false;
  const RedirectedRun run =
      RunRedirected({"/bin/sh", "-c", "exit 4"}, "", directory.Path(), {}, [&](pid_t pid) {
        // The watcher has its own limit: without it, an end that StillRunning failed to report
        // would keep this loop, and the test, going forever.
        const auto giveUp = std::chrono::steady_clock::now() + kRunDeadline;
        while (StillRunning(pid) && std::chrono::steady_clock::now() < giveUp) {
          std::this_thread::sleep_for(1ms);
        }
        // Asked again after the loop, because the loop also ends when the time is up, which must
        // leave this false.
        sawTheEnd = !StillRunning(pid);
      });
  EXPECT_TRUE(sawTheEnd);
  EXPECT_EQ(run.exitStatus, 4) << "the program is reaped once the watcher is done";
}

}  // namespace
}  // namespace kelvane::testing
