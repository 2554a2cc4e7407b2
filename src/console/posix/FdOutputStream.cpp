/*
 * Collects output in a string and sends it once it holds 4096 bytes, at Flush or at destruction.
 * The first failure Flush meets sets a flag that turns later writes and flushes into no-ops.
 */
#include "console/posix/FdOutputStream.h"

#include <cerrno>
#include <cstddef>

#include "common/KelvaneError.h"
#include "common/SignalNotes.h"
#include "console/posix/WriteFully.h"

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
  // Tested after the append: 4000 bytes held and 200 new go out as 4200 together.
  if (buffer.size() >= kBufferSize) Flush();
}

void FdOutputStream::Flush() {
  if (broken) return;
  if (const int error = WriteBuffer(); error != 0) {
    // Set before either throw, so the destructor does not try the output again.
    broken = true;
    // A write that gave way to a termination is no failure of the output.
    if (error == EINTR) ThrowIfTerminationPending();
    RaiseError(ErrorForWriteFailure(error));
  }
}

int FdOutputStream::WriteBuffer() {
  const int error = WriteFully(fd, buffer);
  buffer.clear();
  return error;
}

}  // namespace kelvane
