#include "console/keys/KeySequences.h"

#include <algorithm>
#include <array>

namespace kelvane {
namespace {

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kCtrlShift{.shift = true, .ctrl = true};

constexpr Dialects kEvery = kEveryDialect;
constexpr ModifierForms kNone = ModifierForms::kNone;
constexpr ModifierForms kXterm = ModifierForms::kXterm;
constexpr ModifierForms kIgnored = ModifierForms::kParametersIgnored;

constexpr Key Named(KeyName name, Modifiers modifiers = {}) { return NamedKey(name, modifiers); }

// The keys as the terminals send them in the modes the program keeps them in:
// normal cursor keys, either keypad mode. A comment names who sends a row;
// where rows clash, the one that differs stands first and names its dialects.
// DecodeKey.KeysAsEachTerminalSendsThem holds what each terminal was seen to
// send.
constexpr KeySequence kRows[] = {
    // A terminal that runs no sequences sends LF for Enter (Emacs's M-x shell
    // ends each line it sends with it); elsewhere LF is Ctrl-J.
    {"\n", ByteKey('\r'), Only(SequenceDialect::kPlainText), kNone},

    // st in its normal keypad mode sends editing functions for some keys:
    // delete a character for Delete (with the key protocol that is F1), ...
    {"\x1b[P", Named(KeyName::kDelete), AllBut(SequenceDialect::kKeyProtocol), kNone},
    // ... insert mode for Insert, erase to the end of the screen or line for
    // Ctrl+End and Shift+End, erase the screen or line for Shift+Home and
    // Shift+Delete.
    {"\x1b[4h", Named(KeyName::kInsert), kEvery, kNone},
    {"\x1b[J", Named(KeyName::kEnd, kCtrl), kEvery, kNone},
    {"\x1b[K", Named(KeyName::kEnd, kShift), kEvery, kNone},
    {"\x1b[2J", Named(KeyName::kHome, kShift), kEvery, kNone},
    {"\x1b[2K", Named(KeyName::kDelete, kShift), kEvery, kNone},

    // xterm and nearly every terminal: the cursor keys, Home and End in normal
    // cursor-key mode, the back tab; F1 to F4 in the CSI form that xterm
    // sends with modifiers and kitty's key protocol sends without (F3's, CSI
    // 1 ; m R, is a cursor position report and never a key).
    {"\x1b[A", Named(KeyName::kUp), kEvery, kXterm},
    {"\x1b[B", Named(KeyName::kDown), kEvery, kXterm},
    {"\x1b[C", Named(KeyName::kRight), kEvery, kXterm},
    {"\x1b[D", Named(KeyName::kLeft), kEvery, kXterm},
    {"\x1b[H", Named(KeyName::kHome), kEvery, kXterm},
    {"\x1b[F", Named(KeyName::kEnd), kEvery, kXterm},
    {"\x1b[Z", Named(KeyName::kShiftTab), kEvery, kXterm},
    {"\x1b[P", FunctionKey(1), kEvery, kXterm},
    {"\x1b[Q", FunctionKey(2), kEvery, kXterm},
    {"\x1b[S", FunctionKey(4), kEvery, kXterm},

    // rxvt: Shift with an arrow.
    {"\x1b[a", Named(KeyName::kUp, kShift), kEvery, kNone},
    {"\x1b[b", Named(KeyName::kDown, kShift), kEvery, kNone},
    {"\x1b[c", Named(KeyName::kRight, kShift), kEvery, kNone},
    {"\x1b[d", Named(KeyName::kLeft, kShift), kEvery, kNone},

    // The VT220 editing keypad (xterm, VTE, Konsole, PuTTY, the Linux console),
    // with rxvt's Home and End.
    {"\x1b[1~", Named(KeyName::kHome), kEvery, kXterm},
    {"\x1b[2~", Named(KeyName::kInsert), kEvery, kXterm},
    {"\x1b[3~", Named(KeyName::kDelete), kEvery, kXterm},
    {"\x1b[4~", Named(KeyName::kEnd), kEvery, kXterm},
    {"\x1b[5~", Named(KeyName::kPageUp), kEvery, kXterm},
    {"\x1b[6~", Named(KeyName::kPageDown), kEvery, kXterm},
    {"\x1b[7~", Named(KeyName::kHome), kEvery, kXterm},
    {"\x1b[8~", Named(KeyName::kEnd), kEvery, kXterm},

    // The VT220 function keys: F1 to F5 as rxvt and PuTTY send them, F5 to
    // F12 as nearly every terminal does.
    {"\x1b[11~", FunctionKey(1), kEvery, kXterm},
    {"\x1b[12~", FunctionKey(2), kEvery, kXterm},
    {"\x1b[13~", FunctionKey(3), kEvery, kXterm},
    {"\x1b[14~", FunctionKey(4), kEvery, kXterm},
    {"\x1b[15~", FunctionKey(5), kEvery, kXterm},
    {"\x1b[17~", FunctionKey(6), kEvery, kXterm},
    {"\x1b[18~", FunctionKey(7), kEvery, kXterm},
    {"\x1b[19~", FunctionKey(8), kEvery, kXterm},
    {"\x1b[20~", FunctionKey(9), kEvery, kXterm},
    {"\x1b[21~", FunctionKey(10), kEvery, kXterm},
    {"\x1b[23~", FunctionKey(11), kEvery, kXterm},
    {"\x1b[24~", FunctionKey(12), kEvery, kXterm},
    // F13 to F20, which rxvt and the Linux console send for Shift+F3 to
    // Shift+F10.
    {"\x1b[25~", FunctionKey(3, kShift), kEvery, kXterm},
    {"\x1b[26~", FunctionKey(4, kShift), kEvery, kXterm},
    {"\x1b[28~", FunctionKey(5, kShift), kEvery, kXterm},
    {"\x1b[29~", FunctionKey(6, kShift), kEvery, kXterm},
    {"\x1b[31~", FunctionKey(7, kShift), kEvery, kXterm},
    {"\x1b[32~", FunctionKey(8, kShift), kEvery, kXterm},
    {"\x1b[33~", FunctionKey(9, kShift), kEvery, kXterm},
    {"\x1b[34~", FunctionKey(10, kShift), kEvery, kXterm},

    // rxvt: Ctrl with an arrow.
    {"\x1bOa", Named(KeyName::kUp, kCtrl), kEvery, kIgnored},
    {"\x1bOb", Named(KeyName::kDown, kCtrl), kEvery, kIgnored},
    {"\x1bOc", Named(KeyName::kRight, kCtrl), kEvery, kIgnored},
    {"\x1bOd", Named(KeyName::kLeft, kCtrl), kEvery, kIgnored},
    // PuTTY: Ctrl with an arrow in normal cursor-key mode (in application
    // mode these are the plain arrows, a mode the program never sets). Emacs's
    // terminal sends them for the plain arrows, whatever the mode: the rows
    // below.
    {"\x1bOA", Named(KeyName::kUp, kCtrl), AllBut(SequenceDialect::kEmacsTerm), kNone},
    {"\x1bOB", Named(KeyName::kDown, kCtrl), AllBut(SequenceDialect::kEmacsTerm), kNone},
    {"\x1bOC", Named(KeyName::kRight, kCtrl), AllBut(SequenceDialect::kEmacsTerm), kNone},
    {"\x1bOD", Named(KeyName::kLeft, kCtrl), AllBut(SequenceDialect::kEmacsTerm), kNone},
    // xterm and most others: F1 to F4, Home and End in application mode, and
    // Konsole's arrows and F1 to F4 with a modifier (ESC O 5 C); Emacs's
    // terminal: the plain arrows.
    {"\x1bOA", Named(KeyName::kUp), kEvery, kXterm},
    {"\x1bOB", Named(KeyName::kDown), kEvery, kXterm},
    {"\x1bOC", Named(KeyName::kRight), kEvery, kXterm},
    {"\x1bOD", Named(KeyName::kLeft), kEvery, kXterm},
    {"\x1bOH", Named(KeyName::kHome), kEvery, kXterm},
    {"\x1bOF", Named(KeyName::kEnd), kEvery, kXterm},
    {"\x1bOZ", Named(KeyName::kShiftTab), kEvery, kXterm},
    {"\x1bOP", FunctionKey(1), kEvery, kXterm},
    {"\x1bOQ", FunctionKey(2), kEvery, kXterm},
    {"\x1bOR", FunctionKey(3), kEvery, kXterm},
    {"\x1bOS", FunctionKey(4), kEvery, kXterm},
    // The keypad in application mode (xterm, rxvt, st): Enter, the digits and
    // signs as typed.
    {"\x1bOM", ByteKey('\r'), kEvery, kIgnored},
    {"\x1bOX", ByteKey('='), kEvery, kIgnored},
    {"\x1bOj", ByteKey('*'), kEvery, kIgnored},
    {"\x1bOk", ByteKey('+'), kEvery, kIgnored},
    {"\x1bOl", ByteKey(','), kEvery, kIgnored},
    {"\x1bOm", ByteKey('-'), kEvery, kIgnored},
    {"\x1bOn", ByteKey('.'), kEvery, kIgnored},
    {"\x1bOo", ByteKey('/'), kEvery, kIgnored},
    {"\x1bOp", ByteKey('0'), kEvery, kIgnored},
    {"\x1bOq", ByteKey('1'), kEvery, kIgnored},
    {"\x1bOr", ByteKey('2'), kEvery, kIgnored},
    {"\x1bOs", ByteKey('3'), kEvery, kIgnored},
    {"\x1bOt", ByteKey('4'), kEvery, kIgnored},
    {"\x1bOu", ByteKey('5'), kEvery, kIgnored},
    {"\x1bOv", ByteKey('6'), kEvery, kIgnored},
    {"\x1bOw", ByteKey('7'), kEvery, kIgnored},
    {"\x1bOx", ByteKey('8'), kEvery, kIgnored},
    {"\x1bOy", ByteKey('9'), kEvery, kIgnored},

    // The Linux console: F1 to F5.
    {"\x1b[[A", FunctionKey(1), kEvery, kNone},
    {"\x1b[[B", FunctionKey(2), kEvery, kNone},
    {"\x1b[[C", FunctionKey(3), kEvery, kNone},
    {"\x1b[[D", FunctionKey(4), kEvery, kNone},
    {"\x1b[[E", FunctionKey(5), kEvery, kNone},
};

}  // namespace

std::span<const KeySequence> KeySequences() { return kRows; }

const KeySequence* FindKeySequence(std::string_view bytes, SequenceDialect dialect,
                                   bool asWritten) {
  const auto found = std::find_if(std::begin(kRows), std::end(kRows), [&](const KeySequence& row) {
    return row.bytes == bytes && Holds(row.dialects, dialect) &&
           (asWritten || row.forms != ModifierForms::kNone);
  });
  return found != std::end(kRows) ? &*found : nullptr;
}

}  // namespace kelvane
