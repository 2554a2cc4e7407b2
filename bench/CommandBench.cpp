// What running a command costs the program beyond the command itself: N runs
// of `true` through RunCommandLine with /bin/sh as the interpreter, against N
// runs of `/bin/sh -c true` started directly with posix_spawn and waitpid.
// The two take turns in short rounds, each going first in every other round,
// so that a change in the machine's load falls on both alike; the figures are
// the medians of the rounds, which a burst of load elsewhere does not move.
// Goal: a ratio of at most 1.10.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/posix/FdOutputStream.h"
#include "console/posix/processes/PosixCommandHost.h"
#include "console/posix/processes/ProgramSearch.h"
#include "console/process/CommandRunner.h"
#include "console/screen/NullTerminal.h"
#include "console/screen/TextScreen.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 40;
constexpr int kRunsPerRound = 25;

void SpawnDirectly(char** environment) {
  char shell[] = "/bin/sh";
  char dashC[] = "-c";
  char command[] = "true";
  char* argv[] = {shell, dashC, command, nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, shell, nullptr, nullptr, argv, environment) != 0) std::abort();
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// Microseconds per run of one round.
template <typename Run>
double TimeRound(const Run& run) {
  const auto start = Clock::now();
  for (int index = 0; index < kRunsPerRound; ++index) run();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRunsPerRound;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  using namespace kelvane;
  const std::vector<std::string> environment = {"COMSPEC=/bin/sh", "PATH=/usr/bin:/bin"};
  std::vector<char*> directEnvironment;
  for (const std::string& entry : environment) {
    directEnvironment.push_back(const_cast<char*>(entry.c_str()));
  }
  directEnvironment.push_back(nullptr);

  NullTerminal terminal;
  FdOutputStream standardOutput(1);
  TextScreen screen(terminal, standardOutput, true);
  screen.StartScreen();
  PosixCommandHost host(environment, -1);
  CommandRunner runner(screen, host, nullptr, environment, ProgramLookupOf(environment));

  const auto throughRunner = [&] { runner.RunCommandLine("true", {'E', 1}); };
  const auto direct = [&] { SpawnDirectly(directEnvironment.data()); };
  std::vector<double> runnerRounds;
  std::vector<double> directRounds;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      runnerRounds.push_back(TimeRound(throughRunner));
      directRounds.push_back(TimeRound(direct));
    } else {
      directRounds.push_back(TimeRound(direct));
      runnerRounds.push_back(TimeRound(throughRunner));
    }
  }

  const double runnerMedian = Median(runnerRounds);
  const double directMedian = Median(directRounds);
  const double ratio = runnerMedian / directMedian;
  std::printf("runs of `true`:            %d each, in %d rounds\n", kRounds * kRunsPerRound,
              kRounds);
  std::printf("RunCommandLine:            %8.1f us per run (median of the rounds)\n", runnerMedian);
  std::printf("posix_spawn + waitpid:     %8.1f us per run (median of the rounds)\n", directMedian);
  std::printf("ratio:                     %8.3f (goal <= 1.10) %s\n", ratio,
              ratio <= 1.10 ? "met" : "NOT MET");
  return 0;
}
