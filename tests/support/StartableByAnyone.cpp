/*
 * Gives root a copy of a program that other users can execute, and gives everyone else the path
 * they passed in. A function-local static maps source paths to copies, so a repeated request
 * returns the earlier copy, and its destructor deletes the directory at normal process exit.
 */
#include "support/StartableByAnyone.h"

#include "support/TempDirectory.h"

#include <unistd.h>

#include <map>

namespace kelvane::testing {
namespace {

namespace fs = std::filesystem;

// The copies of this test run, in one directory that goes when the run ends.
class Copies {
 public:
  ~Copies() {
    if (directory.empty()) return;
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }

  fs::path Of(const fs::path& program) {
    const auto made = copies.find(program);
    if (made != copies.end()) return made->second;
    // The number of copies so far leads the name, so two programs called lp from different folders
    // become 0-lp and 1-lp.
    const fs::path copy =
        Directory() / (std::to_string(copies.size()) + "-" + program.filename().string());
    fs::copy_file(program, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copies.emplace(program, copy).first->second;
  }

 private:
  const fs::path& Directory() {
    if (directory.empty()) {
      directory = MakeScratchDirectory("kelvane-programs");
      // Execute without read lets others reach a copy by its path but not list the directory.
      fs::permissions(directory,
                      fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    return directory;
  }

  fs::path directory;
  std::map<fs::path, fs::path> copies;
};

}  // namespace

fs::path StartableByAnyone(const fs::path& program) {
  if (geteuid() != 0) return program;
  static Copies copies;
  return copies.Of(program);
}

}  // namespace kelvane::testing
