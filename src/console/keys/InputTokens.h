#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvane {

// One token at the front of terminal input: the grammar that the key decoder
// and the answer scanner share, without meaning (what a sequence stands for is
// theirs to say).
struct InputToken {
  enum class Kind : std::uint8_t {
    // A byte below 0x80 that starts no token of its own: `byte`. An Esc is one
    // where no sequence follows it (alone once the wait is over, before another
    // Esc or an ordinary byte, or before a sequence that broke off).
    kByte,
    // A UTF-8 character of two to four bytes: `codePoint`.
    kCharacter,
    // ESC [, a private marker (one of < = > ?, or 0), `parameters` (bytes 0x30
    // to 0x3F), `intermediates` (0x20 to 0x2F) and the `final` byte (0x40 to
    // 0x7E). rxvt ends its Shift forms with $, an intermediate by the
    // standard: without a private marker, a $ right after the parameters is
    // the final.
    kCsi,
    // ESC O, `parameters` (digits and ;) and the `final` byte.
    kSs3,
    // ESC [ [ and a `final` byte: the Linux console's function keys.
    kLinuxConsole,
    // ESC P (DCS), ESC ] (OSC) or ESC _ (APC, which carries kitty's graphics
    // answers), `introducer` 'P', ']' or '_', then `text` up to the string
    // terminator ESC \ (or BEL after OSC).
    kString,
    // Bytes that make no token and are dropped whole: a broken or unfinished
    // UTF-8 character, a sequence broken off by a byte that cannot be in it,
    // one that is malformed (a parameter byte after an intermediate) or longer
    // than any terminal sends (then `sequenceGoesOn`).
    kBroken,
    // The bytes may be the start of a longer token: wait a moment for the
    // rest, then ask again, with timedOut set if nothing more came.
    kIncomplete,
  };
  Kind kind = Kind::kBroken;
  // The bytes the token takes; 0 for kIncomplete.
  std::size_t length = 0;
  std::uint8_t byte = 0;
  char32_t codePoint = 0;
  std::uint8_t privateMarker = 0;
  std::span<const std::uint8_t> parameters{};
  std::span<const std::uint8_t> intermediates{};
  std::uint8_t final = 0;
  std::uint8_t introducer = 0;
  std::span<const std::uint8_t> text{};
  // kBroken: the sequence did not end within these bytes; what follows up to
  // its final byte belongs to it (ask with insideSequence set).
  bool sequenceGoesOn = false;
};

// The token at the front of `bytes` (not empty), without any I/O. `timedOut`
// says that no further byte came within the short wait after the last one, so
// nothing is kIncomplete any more. `insideSequence` says that an earlier
// token ended with `sequenceGoesOn`: the bytes up to that sequence's final byte
// are one kBroken token (of at most `bytes`, if its end has not come yet; once
// the wait is over the sequence is over too), and a byte that cannot be in a
// sequence ends it and starts the next token. Every token ends by itself: more
// bytes after those a token took never change it.
InputToken NextInputToken(std::span<const std::uint8_t> bytes, bool timedOut,
                          bool insideSequence = false);

}  // namespace kelvane
