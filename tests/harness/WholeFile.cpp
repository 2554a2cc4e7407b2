/*
 * Collects a descriptor's bytes in blocks of up to 64 KiB, and reads a named file through the same
 * loop, closing it afterwards.
 */
#include "harness/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kelvane::testing {

std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      // A signal cut the read short; bytes already collected are kept.
      continue;
    } else {
      return bytes;
    }
  }
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes = ReadToEnd(fd);
  close(fd);
  return bytes;
}

}  // namespace kelvane::testing
