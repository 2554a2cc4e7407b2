// Kelvane against its floor: a board session in plain C (floors/) that does
// what the program must do and nothing else, with the same system calls per
// prompt and the same bytes out, clock digits aside. Three figures, each a
// ratio of CPU time (user and system, of the program and of every process it
// waited for) of whole runs with redirected input and output:
//  - the start: to the first prompt and Q, the pause of a second included;
//  - a prompt round trip: the slope over a run of many empty replies;
//  - one command: `E`, then utility 1 (the line `true`) again and again, the
//    slope over the commands.
// The two programs run each input side by side, each going first in every
// other round, so that a change in the machine's load falls on both alike;
// each figure is the median of the rounds' ratios. Goals: start at most 3, prompt at most
// 1.15, command at most 1.03.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BoardRuns.h"

namespace {

using namespace kelvane::bench;

constexpr int kRounds = 9;
constexpr int kPrompts = 20000;
constexpr int kCommands = 400;

// The same environment for both: the interpreter is /bin/sh, found as COMSPEC.
const std::vector<std::string> kEnvironment = {"COMSPEC=/bin/sh", "PATH=/usr/bin:/bin",
                                               "HOME=/nonexistent"};

std::string Commands(int count) {
  std::string input = "e\r\n";
  for (int index = 0; index < count; ++index) input += "1\r\n";
  return input + "0\r\nq\r\n";
}

// One figure, both programs: each round's pair of runs stand side by side,
// and the figure is the median of the rounds' ratios.
struct Figure {
  std::vector<double> kelvane;
  std::vector<double> floor;
  std::vector<double> ratios;

  void Add(double kelvaneCost, double floorCost) {
    kelvane.push_back(kelvaneCost);
    floor.push_back(floorCost);
    ratios.push_back(kelvaneCost / floorCost);
  }
  void Print(const char* what, const char* unit, double scale, double goal) const {
    const double ratio = Median(ratios);
    const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf(
        "%-28s Kelvane %9.2f %s  floor %9.2f %s  ratio %5.2f (rounds %.2f to %.2f; goal <= %.2f) "
        "%s\n",
        what, Median(kelvane) * scale, unit, Median(floor) * scale, unit, ratio, *least, *most,
        goal, ratio <= goal ? "met" : "NOT MET");
  }
};

// The two programs' runs of one input, the first named first.
std::pair<double, double> Pair(const Board& board, const std::string& input, bool kelvaneFirst) {
  const auto run = [&](const char* program) {
    return TimedRun(board, program, input, kEnvironment).cpuSeconds;
  };
  if (kelvaneFirst) {
    const double kelvane = run(KELVANE_BINARY);
    return {kelvane, run(KELVANE_FLOOR)};
  }
  const double floor = run(KELVANE_FLOOR);
  return {run(KELVANE_BINARY), floor};
}

}  // namespace

int main() {
  const Board board;
  Figure start;
  Figure prompt;
  Figure command;
  for (int round = 0; round < kRounds; ++round) {
    const bool kelvaneFirst = round % 2 == 0;
    const auto [kelvaneStart, floorStart] = Pair(board, EmptyReplies(0), kelvaneFirst);
    const auto [kelvanePrompts, floorPrompts] = Pair(board, EmptyReplies(kPrompts), kelvaneFirst);
    const auto [kelvaneCommands, floorCommands] = Pair(board, Commands(kCommands), kelvaneFirst);
    start.Add(kelvaneStart, floorStart);
    // The start is taken off the longer runs. The menu's listing and its
    // reply 0 go with the commands: a listing more than there are commands.
    prompt.Add((kelvanePrompts - kelvaneStart) / kPrompts, (floorPrompts - floorStart) / kPrompts);
    command.Add((kelvaneCommands - kelvaneStart) / kCommands,
                (floorCommands - floorStart) / kCommands);
  }
  std::printf("CPU time, median of %d rounds (%d prompts, %d commands of `true` via /bin/sh)\n",
              kRounds, kPrompts, kCommands);
  start.Print("start to the prompt and Q:", "ms", 1e3, 3.0);
  prompt.Print("prompt round trip:", "us", 1e6, 1.15);
  command.Print("one command (E, true):", "us", 1e6, 1.03);
  return 0;
}
