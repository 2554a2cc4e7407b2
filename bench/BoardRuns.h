#pragma once

// Whole runs of a program on a small board in a scratch directory, with
// standard input from a file, standard output to /dev/null and no controlling
// terminal, counted in CPU time (user and system, of the program and of every
// process it waited for), which a loaded machine disturbs far less than the
// time on the clock.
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

namespace kelvane::bench {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The four files of a board whose first utility is `true`, and the scripts
// that the board's runs may start.
struct Board {
  fs::path directory;
  explicit Board(const std::vector<std::pair<std::string, std::string>>& scripts = {}) {
    std::string pattern = (fs::temp_directory_path() / "kelvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::exit(2);
    directory = pattern;
    WriteFile(directory / "extfiles.cnf", "true\r\nuptime\r\n");
    WriteFile(directory / "kelvane.cnf",
              "YES\r\nCOM1\r\n38400\r\nNIGHTOWL\r\nANSI\r\necho done\r\nvi UTILS.CNF\r\n");
    WriteFile(directory / "COLORS.CHG", " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
    WriteFile(directory / "UTILS.CNF", "Night Owl BBS\r\n");
    for (const auto& [name, text] : scripts) {
      WriteFile(directory / name, text);
      fs::permissions(directory / name, fs::perms::owner_all);
    }
  }
  ~Board() {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;
};

inline double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

// The CPU time of every child reaped so far, and of the children they reaped.
inline double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

struct RunTimes {
  double wallSeconds = 0;
  double cpuSeconds = 0;
};

// One whole run of program in the board. environment: the run's whole
// environment, or empty for the benchmark's own.
inline RunTimes TimedRun(const Board& board, const std::string& program, const std::string& input,
                         const std::vector<std::string>& environment = {}) {
  const fs::path inputPath = board.directory / "input.txt";
  WriteFile(inputPath, input);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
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
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (environment.empty()) {
      execv(program.c_str(), argv);
    } else {
      execve(program.c_str(), argv, envp.data());
    }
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

// count empty replies at the prompt, then Q.
inline std::string EmptyReplies(int count) {
  std::string input;
  for (int index = 0; index < count; ++index) input += "\r\n";
  return input + "q\r\n";
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace kelvane::bench
