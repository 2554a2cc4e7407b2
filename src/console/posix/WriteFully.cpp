#include "console/posix/WriteFully.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "common/SignalNotes.h"

namespace kelvane {

int WriteFully(int fd, std::string_view bytes, int waitMs) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written == 0) return EIO;
    if (errno == EINTR) {
      if (PendingTerminationSignal() != 0) return EINTR;
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // A hang-up or an error seen by the wait shows as the next write's failure.
    pollfd writable{fd, POLLOUT, 0};
    const int ready = poll(&writable, 1, waitMs);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0 && errno != EINTR) return errno;
    if (ready < 0 && PendingTerminationSignal() != 0) return EINTR;
  }
  return 0;
}

}  // namespace kelvane
