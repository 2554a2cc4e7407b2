#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "console/keys/InputBytes.h"
#include "console/keys/Keyboard.h"

namespace kelvane {

// The keyboard of the terminal in raw mode: its bytes through the key decoder.
// A sequence that has begun is given up to 50 ms for its rest; a lone Esc is
// the Esc key once that time has passed. Bytes that carry no key (the
// terminal's answers, paste marks, broken sequences) are dropped on the way,
// an endless sequence as it comes.
class TerminalKeyboard final : public Keyboard {
 public:
  // onSignal runs whenever a wait is cut short by a signal other than the
  // break (the process layer passes the screen's ApplyResize, which takes a
  // resize when one was noted).
  explicit TerminalKeyboard(InputBytes& input, std::function<void()> onSignal = {});

  // Waits without limit for the next key; a break request (SIGINT) is the
  // break key, with everything typed ahead discarded. nullopt when the
  // terminal's input has ended.
  std::optional<Key> ReadKey() override;
  // True when a key has arrived. A sequence that has begun is decoded first,
  // waiting its 50 ms if need be, so that input carrying no key never counts.
  bool KeyWaiting() override;
  void DiscardTypeAhead() override;

 private:
  // Decodes the bytes held so far into `ready`, reading more while a sequence
  // is unfinished; false when the held bytes gave no key.
  bool DecodeHeld();
  // Waits for one byte up to a deadline (negative: without limit), acting on
  // the signals that cut the wait short. False when none came in time.
  bool ReadByte(int timeoutMs);
  bool TakeBreak();

  InputBytes& input;
  std::function<void()> onSignal;
  std::vector<std::uint8_t> held;
  // The bytes dropped last began a sequence whose rest is still to come.
  bool insideSequence = false;
  std::optional<Key> ready;
  bool ended = false;
  bool breakPending = false;
};

}  // namespace kelvane
