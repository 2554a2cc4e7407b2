#include "support/HeldCall.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvane::testing {

namespace fs = std::filesystem;

std::string StraceProgram() {
  const char* path = std::getenv("PATH");
  std::string directories = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= directories.size();) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const fs::path candidate = fs::path(directories.substr(start, end - start)) / "strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// The kernel lists a process's children where it keeps that list; elsewhere
// the processes are searched for one whose parent strace is.
pid_t TracedChild(pid_t strace) {
  const std::string children =
      "/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) + "/children";
  std::ifstream list(children);
  pid_t child = 0;
  if (list >> child) return child;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold blanks and parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == strace) return std::stoi(pid);
  }
  return 0;
}

}  // namespace kelvane::testing
