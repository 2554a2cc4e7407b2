// Kelvane against its floor: a board session in plain C (floors/) that does
// what the program must do and nothing else, with the same system calls per
// prompt and the same bytes out, clock digits aside. Three figures, each a
// ratio of CPU time (user and system, of the program and of every process it
// waited for) of whole runs with redirected input and output:
//  - the start: to the first prompt and Q, the pause of a second included;
//  - a prompt round trip: the slope over a run of many empty replies;
//  - one command: `E`, then utility 1 (the line `true`) again and again, the
//    slope over the commands.
// The two programs take turns in every round, each going first in every other
// round, so that a change in the machine's load falls on both alike; each
// figure is the median of the rounds. Goals: start at most 3, prompt at most
// 1.15, command at most 1.03.
#include <cstdio>
#include <string>
#include <vector>

#include "BoardRuns.h"

namespace {

using namespace kelvane::bench;

constexpr int kRounds = 9;
constexpr int kPrompts = 20000;
constexpr int kCommands = 200;

// The same environment for both: the interpreter is /bin/sh, found as COMSPEC.
const std::vector<std::string> kEnvironment = {"COMSPEC=/bin/sh", "PATH=/usr/bin:/bin",
                                               "HOME=/nonexistent"};

std::string Commands(int count) {
  std::string input = "e\r\n";
  for (int index = 0; index < count; ++index) input += "1\r\n";
  return input + "0\r\nq\r\n";
}

struct Costs {
  std::vector<double> start;
  std::vector<double> prompt;
  std::vector<double> command;
};

// One round of one program: the start alone, then the prompts and the
// commands, whose start is taken off.
void Round(const Board& board, const std::string& program, Costs& costs) {
  const double start = TimedRun(board, program, EmptyReplies(0), kEnvironment).cpuSeconds;
  const double prompts = TimedRun(board, program, EmptyReplies(kPrompts), kEnvironment).cpuSeconds;
  const double commands = TimedRun(board, program, Commands(kCommands), kEnvironment).cpuSeconds;
  costs.start.push_back(start);
  costs.prompt.push_back((prompts - start) / kPrompts);
  // The menu's listing and its reply 0 go with the commands: one listing more
  // than there are commands, against a run that has as many prompts.
  costs.command.push_back((commands - start) / kCommands);
}

void Print(const char* what, double kelvane, double floor, const char* unit, double scale,
           double goal) {
  const double ratio = kelvane / floor;
  std::printf("%-28s Kelvane %9.2f %s  floor %9.2f %s  ratio %5.2f (goal <= %.2f) %s\n", what,
              kelvane * scale, unit, floor * scale, unit, ratio, goal,
              ratio <= goal ? "met" : "NOT MET");
}

}  // namespace

int main() {
  const Board board;
  Costs kelvane;
  Costs floor;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      Round(board, KELVANE_BINARY, kelvane);
      Round(board, KELVANE_FLOOR, floor);
    } else {
      Round(board, KELVANE_FLOOR, floor);
      Round(board, KELVANE_BINARY, kelvane);
    }
  }
  std::printf("CPU time, median of %d rounds (%d prompts, %d commands of `true` via /bin/sh)\n",
              kRounds, kPrompts, kCommands);
  Print("start to the prompt and Q:", Median(kelvane.start), Median(floor.start), "ms", 1e3, 3.0);
  Print("prompt round trip:", Median(kelvane.prompt), Median(floor.prompt), "us", 1e6, 1.15);
  Print("one command (E, true):", Median(kelvane.command), Median(floor.command), "us", 1e6, 1.03);
  return 0;
}
