/*
 * Resolves a program name to an executable file by testing candidates in PATH order, and packs
 * that search with one environment's PATH into a callable.
 */
#include "console/posix/processes/ProgramSearch.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {
namespace {

// The regular-file test is needed because a directory with search permission passes X_OK too.
bool IsExecutableFile(const std::string& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view program, std::string_view path) {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string_view::npos) {
    std::string file(program);
    if (IsExecutableFile(file)) return file;
    return std::nullopt;
  }
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = path.find(':', begin);
    // In the last entry end is npos and substr clamps the length; for "/bin:" begin reaches 5, the
    // size, which gives an empty entry.
    const std::string_view directory = path.substr(begin, end - begin);
    std::string file = (directory.empty() ? std::string(".") : std::string(directory)) + "/" +
                       std::string(program);
    if (IsExecutableFile(file)) return file;
    if (end == std::string_view::npos) return std::nullopt;
    begin = end + 1;
  }
}

ProgramLookup ProgramLookupOf(const std::vector<std::string>& environment) {
  constexpr std::string_view kPathEntry = "PATH=";
  std::string path = kDefaultSearchPath;
  for (const std::string& entry : environment) {
    // The first match wins, and a bare "PATH=" leaves path empty, so only "." is searched, not the
    // default.
    if (entry.starts_with(kPathEntry)) {
      path = entry.substr(kPathEntry.size());
      break;
    }
  }
  // Captured by copy, since the local path ends with this call.
  return [path](std::string_view program) { return FindProgram(program, path); };
}

}  // namespace kelvane
