#include "console/posix/FdOutputStream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "console/KelvaneError.h"

namespace kelvane {
namespace {

constexpr std::size_t kBufferSize = 4096;

MessageKey ErrorForWriteFailure(int error) {
  return error == ENOSPC || error == EDQUOT ? errors::kDiskFull : errors::kDeviceIoError;
}

}  // namespace

FdOutputStream::FdOutputStream(int outputFd) : fd(outputFd) { buffer.reserve(kBufferSize); }

FdOutputStream::~FdOutputStream() {
  if (!broken) WriteBuffer();
}

void FdOutputStream::Write(std::string_view bytes) {
  if (broken) return;
  buffer.append(bytes);
  if (buffer.size() >= kBufferSize) Flush();
}

void FdOutputStream::Flush() {
  if (broken) return;
  if (const int error = WriteBuffer(); error != 0) {
    broken = true;
    RaiseError(ErrorForWriteFailure(error));
  }
}

int FdOutputStream::WriteBuffer() {
  std::size_t done = 0;
  int error = 0;
  while (done < buffer.size()) {
    const ssize_t written = write(fd, buffer.data() + done, buffer.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{fd, POLLOUT, 0};
      if (poll(&writable, 1, -1) < 0 && errno != EINTR) {
        error = errno;
        break;
      }
    } else {
      error = written < 0 ? errno : EIO;
      break;
    }
  }
  buffer.clear();
  return error;
}

}  // namespace kelvane
