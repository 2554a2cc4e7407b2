#pragma once

#include <optional>

#include "console/keys/Keyboard.h"

namespace kelvane {

// Standard input when it is not the terminal: every byte is the key with that
// code (byte 0 is taken as 254, which code page 437 shows as a small square,
// since a reply never holds a NUL); the end of the input ends the keys.
//
// Bytes are read one per read() call and never ahead: a command started later
// inherits standard input, and whatever this reader had taken from a pipe
// would be lost to it. Replies are short, so the cost does not count.
//
// While it waits for a pipe, a break request (SIGINT) arrives as the break key
// and a termination signal ends the wait with TerminationRequested. A regular
// file is read without a wait first: its reads never block, so the signals are
// looked at before every byte and nothing needs the poll's wake-up.
class RedirectedKeyboard final : public Keyboard {
 public:
  explicit RedirectedKeyboard(int fd);

  std::optional<Key> ReadKey() override;
  // True when a read would not wait: a byte is there, or the input has ended.
  bool KeyWaiting() override;
  // There is no type-ahead to drop: the keys are the input's own bytes, and
  // dropping any would take them from the later replies.
  void DiscardTypeAhead() override {}

 private:
  int fd;
  // A read of a regular file never waits, and poll always reports one ready.
  bool neverBlocks = false;
  bool ended = false;
};

}  // namespace kelvane
