// What the poll between steps costs when nothing was noted: PollBetweenSteps
// with the hot keys installed and no input since the last poll, in
// nanoseconds per call (the median of rounds). Goal: one flag exchange and one
// test, no allocation and no system call.
//   Allocations are counted by this program's own operator new during the
//   timed polls.
//   System calls are counted by strace -c around a run of this program that
//   makes 0 polls and one that makes kCountedPolls: the difference is the
//   polls' own. Without strace (or where it may not trace), the read and write
//   calls of /proc/self/io are compared instead, which covers the calls a poll
//   would make to read the terminal.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/hotkeys/HotKeys.h"
#include "console/hotkeys/StepPoll.h"
#include "console/posix/signals/Signals.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;
constexpr int kPollsPerRound = 10'000'000;
constexpr long kCountedPolls = 10'000'000;

// A terminal's keyboard with nothing typed; it counts every look at it.
class NoKeys final : public kelvane::Keyboard {
 public:
  std::optional<kelvane::Key> ReadKey() override {
    ++looks;
    return std::nullopt;
  }
  bool KeyWaiting() override {
    ++looks;
    return false;
  }
  void DiscardTypeAhead() override {}
  long looks = 0;
};

class NoPrinter final : public kelvane::Printer {
 public:
  void StartJob() override {}
  void Print(std::string_view) override {}
  void EndJob() override {}
};

// The hot keys as the program has them, installed, with the note of the
// installation taken by a first poll.
struct InstalledHotKeys {
  InstalledHotKeys() : hotKeys(&keys, keys, printer, {}), poll(&hotKeys) {
    kelvane::InstallSignalHandlers();
    hotKeys.InstallKeyboardWatcher();
    poll.PollBetweenSteps({0, 0});
  }
  NoKeys keys;
  NoPrinter printer;
  kelvane::HotKeys hotKeys;
  kelvane::StepPoll poll;
};

void Polls(kelvane::StepPoll& poll, long count) {
  for (long index = 0; index < count; ++index) {
    poll.PollBetweenSteps(
        {static_cast<std::uint16_t>(index >> 16), static_cast<std::uint16_t>(index)});
  }
}

double NanosecondsPerPoll(kelvane::StepPoll& poll) {
  const auto start = Clock::now();
  Polls(poll, kPollsPerRound);
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kPollsPerRound;
}

// The system calls of a run of this program with `polls` polls, as strace -c
// counts them; nullopt when strace cannot run here.
std::optional<long> TracedCalls(const char* self, long polls) {
  char output[] = "/tmp/kelvane-pollbench-XXXXXX";
  const int fd = mkstemp(output);
  if (fd < 0) return std::nullopt;
  close(fd);
  const std::string command = "strace -f -c -o " + std::string(output) + " " + self + " --polls " +
                              std::to_string(polls) + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::optional<long> total;
  std::ifstream report(output);
  for (std::string line; std::getline(report, line);) {
    if (line.find(" total") == std::string::npos) continue;
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // % time, seconds, usecs/call, calls, [errors,] total
    if (words.size() >= 5) total = std::atol(words[3].c_str());
  }
  unlink(output);
  if (status != 0) return std::nullopt;
  return total;
}

long ReadAndWriteCalls() {
  std::ifstream io("/proc/self/io");
  long calls = 0;
  for (std::string name; io >> name;) {
    long value = 0;
    io >> value;
    if (name == "syscr:" || name == "syscw:") calls += value;
  }
  return calls;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--polls") == 0) {
    InstalledHotKeys installed;
    Polls(installed.poll, std::atol(argv[2]));
    return 0;
  }

  InstalledHotKeys installed;
  std::vector<double> rounds;
  rounds.reserve(kRounds);
  const long ioCallsBefore = ReadAndWriteCalls();
  const long looksBefore = installed.keys.looks;
  const long allocationsBefore = allocations.load();
  for (int round = 0; round < kRounds; ++round)
    rounds.push_back(NanosecondsPerPoll(installed.poll));
  const long allocated = allocations.load() - allocationsBefore;
  const long looks = installed.keys.looks - looksBefore;
  const long ioCalls = ReadAndWriteCalls() - ioCallsBefore;
  std::sort(rounds.begin(), rounds.end());
  const long polls = static_cast<long>(kRounds) * kPollsPerRound;

  std::printf(
      "PollBetweenSteps, nothing noted: %.2f ns per call (median of %d rounds of %d;"
      " fastest %.2f, slowest %.2f)\n",
      rounds[rounds.size() / 2], kRounds, kPollsPerRound, rounds.front(), rounds.back());
  std::printf("  allocations during %ld polls: %ld\n", polls, allocated);
  std::printf("  looks at the keyboard during them: %ld\n", looks);
  const std::optional<long> without = TracedCalls(argv[0], 0);
  const std::optional<long> with = TracedCalls(argv[0], kCountedPolls);
  bool noCalls = false;
  if (without && with) {
    noCalls = *with == *without;
    std::printf(
        "  system calls (strace -c): %ld with 0 polls, %ld with %ld polls: %ld made by"
        " the polls\n",
        *without, *with, kCountedPolls, *with - *without);
  } else {
    noCalls = ioCalls == 0;
    std::printf(
        "  strace not usable here; read and write calls (/proc/self/io) during the"
        " polls: %ld\n",
        ioCalls);
  }
  const bool met = allocated == 0 && looks == 0 && noCalls;
  std::printf("  goal (one exchange and one test: no allocation, no system call): %s\n",
              met ? "met" : "NOT met");
  return met ? 0 : 1;
}
