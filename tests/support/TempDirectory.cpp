/*
 * Makes uniquely named scratch files and directories, and ties one directory's life to an object
 * that also switches the current directory. Both makers build a pattern, let the C library fill it
 * in, and throw a runtime_error when that fails.
 */
#include "support/TempDirectory.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelvane::testing {
namespace {

std::string ScratchPattern(std::string_view name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
}

[[noreturn]] void ScratchFailed(std::string_view what, const std::string& pattern) {
  throw std::runtime_error("cannot make the scratch " + std::string(what) + " '" + pattern +
                           "': " + strerror(errno));
}

}  // namespace

std::filesystem::path MakeScratchDirectory(std::string_view name) {
  std::string pattern = ScratchPattern(name);
  // mkdtemp overwrites the six X in the string itself, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) ScratchFailed("directory", pattern);
  return pattern;
}

// The caller owns both the descriptor and the file: nothing here closes or deletes them.
int MakeScratchFile(std::string_view name, std::string& path) {
  path = ScratchPattern(name);
  const int fd = mkstemp(path.data());
  if (fd < 0) ScratchFailed("file", path);
  return fd;
}

TempDirectory::TempDirectory()
    : path(MakeScratchDirectory("kelvane-test")), previous(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // Leaves the directory before deleting it; the error_code overloads report a failed step in
  // ignored instead of throwing out of the destructor.
  std::filesystem::current_path(previous, ignored);
  std::filesystem::remove_all(path, ignored);
}

void TempDirectory::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDirectory::ReadFile(std::string_view name) const {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> EntriesOf(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kelvane::testing
