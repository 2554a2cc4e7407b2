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
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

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

struct Board {
  fs::path directory;
  Board() {
    std::string pattern = (fs::temp_directory_path() / "kelvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::exit(2);
    directory = pattern;
    WriteFile(directory / "extfiles.cnf", "df -h\r\nuptime\r\n");
    WriteFile(directory / "kelvane.cnf",
              "YES\r\nCOM1\r\n38400\r\nNIGHTOWL\r\nANSI\r\necho done\r\nvi UTILS.CNF\r\n");
    WriteFile(directory / "COLORS.CHG", " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
    WriteFile(directory / "UTILS.CNF", "Night Owl BBS\r\n");
    WriteFile(directory / "menu.sh", kShellMenu);
    WriteFile(directory / "menu.bash", kBashMenu);
    fs::permissions(directory / "menu.sh", fs::perms::owner_all);
    fs::permissions(directory / "menu.bash", fs::perms::owner_all);
  }
  ~Board() {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
};

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

// The CPU time of every child reaped so far, and of the children they reaped.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

struct RunTimes {
  double wallSeconds = 0;
  double cpuSeconds = 0;
};

// Runs a program in the board with standard input from a file, standard output
// to /dev/null and no controlling terminal.
RunTimes TimedRun(const Board& board, const std::string& program, const std::string& input) {
  const fs::path inputPath = board.directory / "input.txt";
  WriteFile(inputPath, input);
  const double cpuBefore = ChildrenCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (chdir(board.directory.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", program.c_str(), status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(end - start).count(), ChildrenCpuSeconds() - cpuBefore};
}

std::string EmptyReplies(int count) {
  std::string input;
  for (int index = 0; index < count; ++index) input += "\r\n";
  return input + "q\r\n";
}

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
  const Board board;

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
