/*
 * Tests candidate file names against the file system one at a time, stopping at the first that
 * passes.
 */
#include "console/posix/ProgramSearch.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {
namespace {

bool IsExecutableFile(const std::string& file) {
  // Directories can pass X_OK too, hence the S_ISREG test.
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(file.c_str(), X_OK) == 0;
}

}  // namespace

bool ProgramFound(std::string_view program, std::string_view path) {
  if (program.empty()) return false;
  if (program.find('/') != std::string_view::npos) return IsExecutableFile(std::string(program));
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = path.find(':', begin);
    // After the last colon end is npos, and the oversized length makes substr take the rest.
    const std::string_view directory = path.substr(begin, end - begin);
    const std::string file = (directory.empty() ? std::string(".") : std::string(directory)) + "/" +
                             std::string(program);
    if (IsExecutableFile(file)) return true;
    if (end == std::string_view::npos) return false;
    // For "/bin:" begin becomes 5, the size, which substr still accepts, giving a last empty
    // entry.
    begin = end + 1;
  }
}

}  // namespace kelvane
