/*
 * Tells end of file from data, a wait or a failure by one non-blocking read.
 */
#include "console/posix/DeviceProbe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kelvane {

bool DeviceEndsAtOnce(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  char byte = 0;
  ssize_t count = 0;
  do {
    count = read(fd, &byte, 1);
  } while (count < 0 && errno == EINTR);
  close(fd);
  // Where a read would have to wait, count is -1 (EAGAIN), not 0.
  return count == 0;
}

}  // namespace kelvane
