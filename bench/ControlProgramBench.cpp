// Figures for the control program as a whole, from the real kelvane binary:
//  - the prompt round trip (read the title, build and print the prompt, read an
//    empty reply) with redirected input, against shell-script menus that read
//    the same two files, print the same prompt and read the reply;
//  - the peak resident memory of a whole run.
// A round trip is counted in CPU time (user and system, of the program and of
// every process it waited for), which a loaded machine disturbs far less than
// the time on the clock. Each figure is the slope between two runs with
// different numbers of replies, so start-up (Kelvane's pause of about a second
// included) drops out.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "BoardRuns.h"

namespace {

using namespace kelvane::bench;

// The kind of menu an operator would write in shell: the colours read at the
// start, the title read and the clock asked (with date) at every prompt.
constexpr const char* kShellMenu =
    "#!/bin/sh\n"
    "cr=$(printf '\\r')\n"
    "read_colors() {\n"
    "  { read prompt; read input; read text; read border; read background; } < COLORS.CHG\n"
    "}\n"
    "read_colors\n"
    "while :; do\n"
    "  IFS= read -r title < UTILS.CNF\n"
    "  title=${title%\"$cr\"}\n"
    "  printf '%s:%s>' \"$(date +%H:%M:%S:%m-%d-%Y)\" \"$title\"\n"
    "  IFS= read -r reply || exit 1\n"
    "  reply=${reply%\"$cr\"}\n"
    "  printf '%s\\r\\n' \"$reply\"\n"
    "  case $reply in\n"
    "    '') ;;\n"
    "    q|Q) exit 0 ;;\n"
    "    *) read_colors ;;\n"
    "  esac\n"
    "done\n";

// The same menu with nothing but bash builtins, no process started per prompt:
// the fastest a shell script can do this.
constexpr const char* kBashMenu =
    "#!/bin/bash\n"
    "read_colors() {\n"
    "  { read prompt; read input; read text; read border; read background; } < COLORS.CHG\n"
    "}\n"
    "read_colors\n"
    "while :; do\n"
    "  IFS= read -r title < UTILS.CNF\n"
    "  title=${title%$'\\r'}\n"
    "  printf '%(%H:%M:%S:%m-%d-%Y)T:%s>' -1 \"$title\"\n"
    "  IFS= read -r reply || exit 1\n"
    "  reply=${reply%$'\\r'}\n"
    "  printf '%s\\r\\n' \"$reply\"\n"
    "  case $reply in\n"
    "    '') ;;\n"
    "    q|Q) exit 0 ;;\n"
    "    *) read_colors ;;\n"
    "  esac\n"
    "done\n";

// CPU seconds per prompt round trip: the slope between a short and a long run,
// each the best of five.
double PerPrompt(const Board& board, const std::string& program, int shortCount, int longCount) {
  double shortBest = 1e9;
  double longBest = 1e9;
  for (int round = 0; round < 5; ++round) {
    shortBest = std::min(shortBest, TimedRun(board, program, EmptyReplies(shortCount)).cpuSeconds);
    longBest = std::min(longBest, TimedRun(board, program, EmptyReplies(longCount)).cpuSeconds);
  }
  return (longBest - shortBest) / (longCount - shortCount);
}

}  // namespace

int main() {
  const Board board({{"menu.sh", kShellMenu}, {"menu.bash", kBashMenu}});

  // First, before any other child, so that the children's peak is Kelvane's:
  // a whole run through the prompt, the help list, the colour editor and the
  // utility menu.
  std::string wholeRun = EmptyReplies(1000);
  wholeRun.insert(0, "?\r\nc\r\nq\r\ne\r\n0\r\nx\r\n");
  const double wholeSeconds = TimedRun(board, KELVANE_BINARY, wholeRun).wallSeconds;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::printf("peak resident memory of a whole run: %.2f MiB (goal at most 4 MiB), %.2f s\n",
              peakMiB, wholeSeconds);

  const double kelvane = PerPrompt(board, KELVANE_BINARY, 500, 5500);
  const double shell = PerPrompt(board, (board.directory / "menu.sh").string(), 100, 1100);
  std::printf("prompt round trip in CPU time, Kelvane:                      %8.2f us\n",
              kelvane * 1e6);
  std::printf(
      "prompt round trip in CPU time, shell menu (sh, date):        %8.2f us  (Kelvane %.1fx "
      "cheaper)\n",
      shell * 1e6, shell / kelvane);
  if (access("/bin/bash", X_OK) == 0) {
    const double bash = PerPrompt(board, (board.directory / "menu.bash").string(), 500, 5500);
    std::printf(
        "prompt round trip in CPU time, shell menu (bash builtins):  %8.2f us  (Kelvane %.1fx "
        "cheaper)\n",
        bash * 1e6, bash / kelvane);
  }
  std::printf("goal: Kelvane at least 10x cheaper than the shell menu\n");
  return 0;
}
