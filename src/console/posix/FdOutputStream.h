#pragma once

#include <string>
#include <string_view>

#include "console/screen/OutputStream.h"

namespace kelvane {

// Standard output (or any descriptor) as a buffered byte stream. Bytes go out
// when the buffer fills and at Flush; interrupted and partial writes are
// carried on, a non-blocking descriptor is waited for. The first failed write
// raises error 61 (no space left) or 57 (any other failure: a vanished reader,
// an I/O error); from then on the stream is broken and drops every byte, so the
// error stop and the close-down that follow can still run to their end. A
// write that a termination cuts short (a reader that takes nothing) breaks the
// stream the same way, the rest of the output given up, and throws
// TerminationRequested instead.
class FdOutputStream : public OutputStream {
 public:
  explicit FdOutputStream(int fd);
  // Sends what is still buffered, ignoring a failure: nothing is left to report it.
  ~FdOutputStream() override;
  FdOutputStream(const FdOutputStream&) = delete;
  FdOutputStream& operator=(const FdOutputStream&) = delete;

  void Write(std::string_view bytes) override;
  void Flush() override;
  bool Broken() const { return broken; }

 private:
  // Writes the buffer out; the errno of the failure, or 0.
  int WriteBuffer();

  int fd;
  std::string buffer;
  bool broken = false;
};

}  // namespace kelvane
