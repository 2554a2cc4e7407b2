/*
 * Moves the whole process into a new directory for the object's lifetime. The current directory is
 * shared by the process, so nested objects must end in reverse order of creation.
 */
#include "support/TempDirectory.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelvane::testing {

TempDirectory::TempDirectory() : previous(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
  std::filesystem::current_path(path);
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // Leave before removing, so the process does not stand in a deleted directory; the error code
  // keeps these calls from throwing in a destructor.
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

}  // namespace kelvane::testing
