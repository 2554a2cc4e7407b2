#include "console/posix/WriteFully.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "common/SignalNotes.h"
#include "console/posix/signals/Signals.h"

namespace kelvane {
namespace {

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int WriteFully(int fd, std::string_view bytes, int waitMs) {
  std::size_t done = 0;
  long long lastTaken = MonotonicNs();
  // A termination is pending and the reader has taken nothing for a kick's
  // interval: whatever is left is given up.
  const auto stalled = [&] {
    return PendingTerminationSignal() != 0 &&
           MonotonicNs() - lastTaken >= kTerminationKickIntervalNs;
  };
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      lastTaken = MonotonicNs();
      continue;
    }
    if (written == 0) return EIO;
    if (errno == EINTR) {
      if (stalled()) return EINTR;
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // A hang-up or an error seen by the wait shows as the next write's failure.
    pollfd writable{fd, POLLOUT, 0};
    const int ready = poll(&writable, 1, waitMs);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0 && errno != EINTR) return errno;
    if (ready < 0 && stalled()) return EINTR;
  }
  return 0;
}

}  // namespace kelvane
