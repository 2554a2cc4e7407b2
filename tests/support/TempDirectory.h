#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testing {

// A new directory of this user's own in the temporary folder (TMPDIR, else
// /tmp), named NAME-XXXXXX; a failure names the path and the reason.
std::filesystem::path MakeScratchDirectory(std::string_view name);
// A new file of this user's own there, open for reading and writing, named
// NAME-XXXXXX; its path in `path`. A failure names the path and the reason.
int MakeScratchFile(std::string_view name, std::string& path);

// A fresh directory in the temporary folder, removed with everything in it at the end of the
// test. The constructor makes it the current directory (the program works in
// the current directory) and the destructor goes back.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return path; }
  // Writes a file in the directory with exactly these bytes.
  void WriteFile(std::string_view name, std::string_view bytes) const;
  // The exact bytes of a file in the directory.
  std::string ReadFile(std::string_view name) const;

 private:
  std::filesystem::path path;
  std::filesystem::path previous;
};

// The names in a directory, hidden ones included, in byte order.
std::vector<std::string> EntriesOf(const std::filesystem::path& directory);

}  // namespace kelvane::testing
