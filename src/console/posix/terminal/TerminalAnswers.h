#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/screen/Terminal.h"

namespace kelvane {

// What a query asks the terminal besides where its cursor stands.
struct TerminalQuestions {
  // The kitty keyboard protocol's flags (KittyKeyboardProtocol.h).
  bool keyProtocol = false;
  // Whether the terminal takes 24-bit colour: a colour of no palette is set
  // and read back (DECRQSS m); a terminal that keeps 16 or 256 colours says
  // another colour or nothing.
  bool trueColor = false;
  // The cursor's shape (DECRQSS SP q), to be given back at the end.
  bool cursorStyle = false;
  // Whether the alternate screen buffer is shown, which a full-screen command
  // may have left on: DECRQM of mode 1047, which xterm, rxvt-unicode and
  // libvterm answer (libvterm leaves 1049 unknown). Terminals that do not know
  // the question print its last byte (zutty, cool-retro-term): it is asked
  // only of terminals known to answer it.
  bool alternateScreen = false;
};

// The bytes of one query: the questions, then the cursor position (DSR 6) and
// DA1, which every VT100-class terminal answers and so marks the end. The
// colour question leaves the colours reset.
std::string QueryBytes(const TerminalQuestions& asked);

// The answers found in the bytes that arrived after a query.
struct TerminalAnswers {
  // DA1 came: whatever else the terminal answers came before it.
  bool complete = false;
  std::optional<ScreenPosition> position;
  bool keyProtocol = false;
  // The colour read back was the 24-bit colour set.
  bool trueColor = false;
  // The cursor's shape as a DECSCUSR number (0 to 6).
  std::optional<int> cursorStyle;
  // A status string came with what was asked for (the colour or the cursor's
  // shape), not the empty one of a terminal that knows the question but
  // keeps no answer to it (zutty).
  bool statusReported = false;
  // Whether the alternate screen is shown; nullopt where the terminal does
  // not say (no answer, or the mode is not known to it).
  std::optional<bool> alternateScreen;
  // Everything that is no answer, in order: keys typed meanwhile.
  std::string keys;
};

// Scans what arrived after a query that asked `asked`. Answers come in the
// order asked, DA1 last; only what comes before DA1 counts as an answer. A key
// can look like a position report (Shift+F3 is ESC [ 1 ; 2 R): the report is
// the last one before DA1, earlier ones are keys. Without DA1 (not come yet,
// or never) the last report of all is taken.
//
// DA1 ends the answers only after a position report, which comes right
// before it: a DA1 with none before it was typed meanwhile (an operator can
// type ESC [ ? 1 ; 2 c as well as a terminal can send it), with the
// terminal's own answers still to come, or is the answer of a terminal that
// does not report its cursor. Only once the wait for the answers is over
// (waitOver) is it taken for the latter; until then it is a key. Taken for the
// end of the answers at once, a typed one had the answers that follow it
// (which screen is shown, where the cursor is) count as keys.
TerminalAnswers ScanAnswers(std::string_view bytes, const TerminalQuestions& asked,
                            bool waitOver = false);

// Takes the answers to a query whose wait ended before they came out of bytes
// that are read as keys: DA1, which no key sends, and the answers right before
// it. False when DA1 is not among the bytes.
bool DropLateAnswers(std::string& bytes);

}  // namespace kelvane
