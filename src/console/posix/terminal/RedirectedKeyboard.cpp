#include "console/posix/terminal/RedirectedKeyboard.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/posix/signals/Signals.h"

namespace kelvane {
namespace {

static_assert(std::atomic<std::size_t>::is_always_lock_free);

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

// A read that failed for a reason that goes away by itself.
bool ReadInterrupted(ssize_t count) { return count < 0 && (errno == EINTR || errno == EAGAIN); }

}  // namespace

RedirectedKeyboard::RedirectedKeyboard(int inputFd) : fd(inputFd) {
  struct stat status;
  regularFile = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

RedirectedKeyboard::~RedirectedKeyboard() { GiveBackReadAhead(); }

std::optional<Key> RedirectedKeyboard::ReadKey() {
  for (;;) {
    if (TakeBreakRequest()) return NamedKey(KeyName::kBreak);
    ThrowIfTerminationPending();
    if (ended) return std::nullopt;
    if (const std::optional<std::uint8_t> byte =
            regularFile ? NextByteOfFile() : NextByteOfStream()) {
      return ByteKey(*byte == 0 ? kTakenForNul : *byte);
    }
  }
}

// The next byte of the block, reading the next block when this one is all
// taken. nullopt when the read was interrupted or the input has ended.
std::optional<std::uint8_t> RedirectedKeyboard::NextByteOfFile() {
  if (next == blockEnd) {
    const ssize_t count = read(fd, block.data(), block.size());
    if (ReadInterrupted(count)) return std::nullopt;
    if (count <= 0) {
      // End of input, or input that cannot be read any further.
      ended = true;
      return std::nullopt;
    }
    next = 0;
    blockEnd = static_cast<std::size_t>(count);
  }
  const std::uint8_t byte = block[next++];
  readAhead.store(blockEnd - next, std::memory_order_relaxed);
  return byte;
}

std::optional<std::uint8_t> RedirectedKeyboard::NextByteOfStream() {
  if (!WaitReadable(fd, -1)) return std::nullopt;
  std::uint8_t byte = 0;
  const ssize_t count = read(fd, &byte, 1);
  if (count == 1) return byte;
  if (!ReadInterrupted(count)) ended = true;
  return std::nullopt;
}

bool RedirectedKeyboard::KeyWaiting() { return ended || regularFile || WaitReadable(fd, 0); }

void RedirectedKeyboard::GiveBackReadAhead() {
  GiveBackReadAheadFromSignalHandler();
  next = blockEnd = 0;
  readAhead.store(0, std::memory_order_relaxed);
}

void RedirectedKeyboard::GiveBackReadAheadFromSignalHandler() const {
  const std::size_t count = readAhead.load(std::memory_order_relaxed);
  if (count > 0) lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

}  // namespace kelvane
