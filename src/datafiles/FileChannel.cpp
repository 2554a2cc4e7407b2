#include "datafiles/FileChannel.h"

#include <unistd.h>

#include <cerrno>

#include "common/SignalNotes.h"
#include "datafiles/FileErrors.h"

namespace kelvane {

// A new file is removed while it is still open, and so still locked against
// another save's clean-up.
FileChannel::~FileChannel() {
  if (!replacementPath.empty()) unlink(replacementPath.c_str());
  if (handle >= 0) close(handle);
}

int ReadBlock(FileChannel& channel) {
  ssize_t count;
  do {
    // Looked at before every block, so that no loop of the field reader can
    // outlast a termination, even on a file without end (/dev/zero), and
    // after every read that one interrupted (a FIFO that sends nothing).
    ThrowIfTerminationPending();
    count = read(channel.handle, channel.buffer.data(), channel.buffer.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) return errno;
  channel.filled = static_cast<std::uint16_t>(count);
  channel.used = 0;
  if (count == 0) channel.atEnd = true;
  return 0;
}

int FillBuffer(FileChannel& channel) {
  if (const int error = ReadBlock(channel)) RaiseFileError(error, FileOperation::kRead);
  return channel.filled == 0 ? kEndOfData : 0;
}

void WriteOut(FileChannel& channel) {
  // The new file begins empty, so the first write-out has nothing to cut off.
  channel.emptyPending = false;
  std::size_t written = 0;
  while (written < channel.used) {
    const ssize_t count =
        write(channel.handle, channel.buffer.data() + written, channel.used - written);
    if (count < 0) {
      if (errno == EINTR) {
        ThrowIfTerminationPending();
        continue;
      }
      RaiseFileError(errno, FileOperation::kWrite);
    }
    // A write that takes nothing leaves no room to go on.
    if (count == 0) RaiseError(errors::kDiskFull);
    written += static_cast<std::size_t>(count);
  }
  channel.used = 0;
}

}  // namespace kelvane
