#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/keys/Key.h"

namespace kelvane {

// What the bytes at the front of the terminal's input stand for.
struct DecodedInput {
  enum class Kind {
    // `key` was typed; the first `length` bytes make it.
    kKey,
    // The first `length` bytes carry no key: an answer of the terminal (cursor
    // position report, device attributes), a paste or focus mark, an unknown
    // or broken sequence, a broken UTF-8 character. They are dropped.
    kIgnored,
    // The bytes may be the start of a longer sequence: wait a moment for the
    // rest, then decode again, with timedOut set if nothing more came.
    kIncomplete,
  };
  Kind kind = Kind::kIgnored;
  Key key;
  std::size_t length = 0;
};

// Turns terminal input into PC keys, without any I/O: xterm, VT220, rxvt and
// Linux-console sequences with their Shift, Alt and Ctrl forms, Alt as an Esc
// prefix, the key reports CSI ... u of the kitty keyboard protocol
// (DecodeKittyKey), UTF-8 characters as their code page 437 bytes. `bytes` is not
// empty. `timedOut` says that no further byte came within the short wait
// after the last one, so a lone Esc is the Esc key and a started sequence will
// not be completed. `eraseCharacter` is the terminal's erase character (taken
// as Backspace when it is a control byte); 0x7F when it is not the erase
// character is Ctrl-Backspace. A CSI sequence ending in R is always taken as a
// cursor position report, never as F3 with modifiers.
DecodedInput DecodeKey(std::span<const std::uint8_t> bytes, bool timedOut,
                       std::uint8_t eraseCharacter);

}  // namespace kelvane
