#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/keys/Key.h"
#include "console/keys/KeySequences.h"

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
  // kIgnored: the bytes began a sequence longer than any key or answer, whose
  // rest, up to its final byte, is dropped too: decode what follows with
  // insideSequence set.
  bool sequenceGoesOn = false;
};

// What this terminal's keys say beyond what every terminal's keys say alike.
struct KeyDialect {
  // The terminal's erase character, taken as Backspace when it is a control
  // byte; 0x7F when it is not the erase character is Ctrl-Backspace.
  std::uint8_t eraseCharacter = 0x7F;
  // Where terminals send one sequence for different keys, the reading this
  // terminal's take (KeySequences.h).
  SequenceDialect sequences = SequenceDialect::kCommon;
};

// Turns terminal input into PC keys, without any I/O, from the tokens of the
// input's grammar (InputTokens.h): the key sequences of the terminals as rows
// of data (KeySequences.h) with xterm's and rxvt's modifier forms, Alt as an
// Esc prefix, the key reports CSI ... u of the kitty keyboard protocol
// (DecodeKittyKey), UTF-8 characters as their code page 437 bytes. `bytes` is
// not empty. `timedOut` says that no further byte came within the short wait
// after the last one, so a lone Esc is the Esc key and a started sequence will
// not be completed. A CSI sequence ending in R is always taken as a cursor
// position report, never as F3 with modifiers. A sequence that does not
// parse, one that no row names, and a DCS, OSC or APC string (an answer that
// came late), is dropped whole. `insideSequence` carries sequenceGoesOn from
// the bytes decoded before.
//
// The cursor keys are read as they come in normal cursor-key mode, the mode
// the program keeps the terminal in: there SS3 with an arrow's letter and no
// modifier is PuTTY's Ctrl with that arrow (in application cursor-key mode it
// would be the plain arrow). Both keypad modes read alike.
DecodedInput DecodeKey(std::span<const std::uint8_t> bytes, bool timedOut, KeyDialect dialect,
                       bool insideSequence = false);

}  // namespace kelvane
