#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/keys/Key.h"

namespace kelvane {

// Where terminals send one sequence for different keys: the reading that a
// terminal's keys take. A terminal's keys are read in one dialect at a time
// (KeyDialect); each key sequence belongs to one or more.
enum class SequenceDialect : std::uint8_t {
  // xterm's, and that of every terminal whose keys clash with none of it.
  kCommon = 1 << 0,
  // The kitty keyboard protocol's flags are pushed (KittyKeyboardProtocol.h).
  kKeyProtocol = 1 << 1,
  // Emacs's term and ansi-term (TERM=eterm-color), whose plain arrows are
  // the SS3 forms that PuTTY sends for Ctrl with an arrow.
  kEmacsTerm = 1 << 2,
  // A terminal that runs no sequences (TERM=dumb: Emacs's M-x shell, which
  // sends a line at a time ending in LF).
  kPlainText = 1 << 3,
};

// Every dialect, for whatever goes through them all.
constexpr SequenceDialect kSequenceDialects[] = {
    SequenceDialect::kCommon, SequenceDialect::kKeyProtocol, SequenceDialect::kEmacsTerm,
    SequenceDialect::kPlainText};

// A set of dialects.
using Dialects = std::uint8_t;
constexpr Dialects kEveryDialect = 0xFF;
constexpr Dialects AllBut(SequenceDialect dialect) {
  return static_cast<Dialects>(kEveryDialect & ~static_cast<Dialects>(dialect));
}
constexpr Dialects Only(SequenceDialect dialect) { return static_cast<Dialects>(dialect); }
constexpr bool Holds(Dialects dialects, SequenceDialect dialect) {
  return (dialects & static_cast<Dialects>(dialect)) != 0;
}

// Which other forms of a sequence stand for its key.
enum class ModifierForms : std::uint8_t {
  // Only the sequence as written.
  kNone,
  // Also with xterm's modifier parameter, whose Shift, Alt and Ctrl go with
  // the key: ESC [ 1 ; m A and ESC [ m A for ESC [ A, ESC O m P for ESC O P,
  // ESC [ 3 ; m ~ for ESC [ 3 ~; and for the ~ codes rxvt's endings $, ^ and
  // @ in place of ~ (Shift, Ctrl, both).
  kXterm,
  // Also with any parameters, which change nothing.
  kParametersIgnored,
};

// One key sequence as a terminal sends it: its bytes without modifiers (a CSI
// sequence with its parameters written as numbers, an SS3 sequence, the
// Linux console's ESC [ [ letter, or a single control byte that a dialect
// reads as another key), the key, the dialects in which it is read, and the
// forms with modifiers that stand for the key too.
struct KeySequence {
  std::string_view bytes;
  Key key;
  Dialects dialects;
  ModifierForms forms;
};

// Every key sequence that the key decoder knows (KeySequences.cpp). Where two
// rows read in one dialect have the same bytes, the first one counts.
std::span<const KeySequence> KeySequences();

// The first row with these bytes that is read in `dialect`: any row where
// the bytes came as written, else (they came with parameters of another form)
// only a row whose forms are not kNone. nullptr where there is none.
const KeySequence* FindKeySequence(std::string_view bytes, SequenceDialect dialect, bool asWritten);

}  // namespace kelvane
