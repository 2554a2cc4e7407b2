#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/keys/Keyboard.h"

namespace kelvane {

// Standard input when it is not the terminal: every byte is the key with that
// code (byte 0 is taken as 254, which code page 437 shows as a small square,
// since a reply never holds a NUL); the end of the input ends the keys.
//
// A command started later inherits standard input and must find the rest of
// it there, as must whoever reads on once the program has ended. A pipe or a
// device is read one byte per read() call and never ahead, since whatever this
// reader had taken from it would be lost to them. A regular file is read a
// block at a time, as a shell reads its own input, and its offset is set back
// to just after the last key taken (GiveBackReadAhead) before a command runs
// and when the reader goes, which is at every end of the program; a fatal
// signal's handler does the same (GiveBackReadAheadFromSignalHandler). Bytes
// a command took from the file are then not seen again: the next block is
// read from wherever the command left the offset.
//
// While it waits for a pipe, a break request (SIGINT) arrives as the break key
// and a termination signal ends the wait with TerminationRequested. A regular
// file is read without a wait first: its reads never block, so the signals are
// looked at before every byte and nothing needs the poll's wake-up.
class RedirectedKeyboard final : public Keyboard {
 public:
  explicit RedirectedKeyboard(int fd);
  ~RedirectedKeyboard() override;
  RedirectedKeyboard(const RedirectedKeyboard&) = delete;
  RedirectedKeyboard& operator=(const RedirectedKeyboard&) = delete;

  std::optional<Key> ReadKey() override;
  // True when a read would not wait: a byte is there, or the input has ended.
  bool KeyWaiting() override;
  // There is no type-ahead to drop: the keys are the input's own bytes, and
  // dropping any would take them from the later replies.
  void DiscardTypeAhead() override {}

  // Sets the file's offset back over the bytes read ahead and not yet taken
  // as keys, and forgets them.
  void GiveBackReadAhead();
  // The same for a signal handler: async-signal-safe, and the bytes stay.
  void GiveBackReadAheadFromSignalHandler() const;

 private:
  std::optional<std::uint8_t> NextByteOfFile();
  std::optional<std::uint8_t> NextByteOfStream();

  int fd;
  // A read of a regular file never waits, and poll always reports one ready.
  bool regularFile = false;
  bool ended = false;
  // The block of a regular file read last; taken are the bytes before `next`.
  std::array<std::uint8_t, 4096> block{};
  std::size_t next = 0;
  std::size_t blockEnd = 0;
  // blockEnd - next, for the signal handler.
  std::atomic<std::size_t> readAhead{0};
};

}  // namespace kelvane
