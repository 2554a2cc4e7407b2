#include "console/posix/RedirectedKeyboard.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "console/posix/Signals.h"

namespace kelvane {
namespace {

constexpr std::uint8_t kTakenForNul = 254;

// Waits until fd is readable (or has ended or failed), or a signal arrived.
// False when the wait ended for a signal.
bool WaitReadable(int fd, int timeoutMs) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeoutMs);
  if (ready < 0) return errno != EINTR;
  if (count == 2 && (fds[1].revents & POLLIN) != 0) {
    DrainSignalWakeFd();
    if (fds[0].revents == 0) return false;
  }
  return fds[0].revents != 0;
}

}  // namespace

RedirectedKeyboard::RedirectedKeyboard(int inputFd) : fd(inputFd) {
  struct stat status;
  neverBlocks = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<Key> RedirectedKeyboard::ReadKey() {
  for (;;) {
    if (TakeBreakRequest()) return NamedKey(KeyName::kBreak);
    ThrowIfTerminationPending();
    if (ended) return std::nullopt;
    if (!neverBlocks && !WaitReadable(fd, -1)) continue;
    std::uint8_t byte = 0;
    const ssize_t count = read(fd, &byte, 1);
    if (count == 1) return ByteKey(byte == 0 ? kTakenForNul : byte);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of input, or input that cannot be read any further.
    ended = true;
  }
}

bool RedirectedKeyboard::KeyWaiting() { return ended || neverBlocks || WaitReadable(fd, 0); }

}  // namespace kelvane
