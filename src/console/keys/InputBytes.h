#pragma once

#include <cstdint>

#include "console/keys/KeyDecoder.h"

namespace kelvane {

// The raw byte stream of the terminal, as the key decoder reads it.
class InputBytes {
 public:
  enum class Status { kByte, kTimedOut, kEnded };
  struct Result {
    Status status = Status::kEnded;
    std::uint8_t byte = 0;
  };
  virtual ~InputBytes() = default;
  // Waits up to timeoutMs (negative: without limit) for the next byte. A
  // termination signal ends the wait with TerminationRequested; a break
  // request (SIGINT) or a resize ends it with kTimedOut so the caller can look.
  virtual Result Next(int timeoutMs) = 0;
  // Drops every byte that has arrived and not been read.
  virtual void Discard() = 0;
  // How the terminal's keys are read: its erase character, taken as
  // Backspace, and which reading its key sequences take.
  virtual KeyDialect Dialect() const = 0;
};

}  // namespace kelvane
