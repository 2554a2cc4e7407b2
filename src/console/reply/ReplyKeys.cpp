/*
 * Maps one key to what it does to the reply: an action, whether insert mode ends before it, and
 * the byte when a character is typed. ActionOf chooses by the key's name; a plain byte below 32 is
 * looked up in a table built at compile time, and the other names are settled in the switch from
 * the modifiers. No state is kept and the reply is not touched, so the answer depends on the key
 * alone.
 */
#include "console/reply/ReplyKeys.h"

#include <array>

namespace kelvane {
namespace {

constexpr KeyAction Off(ReplyAction action) { return {action, true, 0}; }
constexpr KeyAction Keep(ReplyAction action) { return {action, false, 0}; }
constexpr KeyAction Typed(std::uint8_t byte) { return {ReplyAction::kType, false, byte}; }

// The control bytes 0 to 31 as keys: Ctrl with a letter, Enter, Tab, Esc, ...
// The ones that are no editing key are typed as characters, or beep.
constexpr std::array<KeyAction, 32> kControlBytes = [] {
  // Value-initialised entries mean kNothing with insert mode kept. Byte 0 is the one entry that
  // nothing below sets.
  std::array<KeyAction, 32> table{};
  for (const int byte : {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26}) {
    table[static_cast<std::size_t>(byte)] = Typed(static_cast<std::uint8_t>(byte));
  }
  for (const int byte : {7, 12, 30, 31})
    table[static_cast<std::size_t>(byte)] = Keep(ReplyAction::kBeep);
  table[2] = Off(ReplyAction::kWordLeft);
  table[3] = Off(ReplyAction::kBreak);
  table[5] = Off(ReplyAction::kEraseToEnd);
  table[6] = Off(ReplyAction::kWordRight);
  table[8] = Keep(ReplyAction::kBackspace);
  table[9] = Keep(ReplyAction::kTab);
  // Line feed leaves the text alone but still ends insert mode, unlike the kNothing that Keep
  // gives.
  table[10] = Off(ReplyAction::kNothing);
  table[11] = Off(ReplyAction::kHome);
  table[13] = Off(ReplyAction::kEnter);
  table[14] = Off(ReplyAction::kEnd);
  table[18] = Keep(ReplyAction::kToggleInsert);
  table[20] = Keep(ReplyAction::kToggleSoftKeys);
  table[21] = Off(ReplyAction::kEraseAll);
  table[27] = Off(ReplyAction::kEraseAll);
  table[28] = Off(ReplyAction::kRight);
  table[29] = Off(ReplyAction::kLeft);
  return table;
}();

constexpr bool IsAsciiLetterOrDigit(std::uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

// A cursor key: Alt means nothing, Ctrl gives the second action.
KeyAction CursorKey(const Modifiers& modifiers, KeyAction plain, KeyAction withCtrl) {
  // Alt is tested before Ctrl, so Ctrl+Alt+Left does nothing instead of moving by a word, and
  // insert mode stays as it was.
  if (modifiers.alt) return Keep(ReplyAction::kNothing);
  return modifiers.ctrl ? withCtrl : plain;
}

}  // namespace

KeyAction ActionOf(const Key& key) {
  const Modifiers modifiers = key.modifiers;
  switch (key.name) {
    case KeyName::kByte:
      // Alt is settled before the table is reached: Alt with byte 13 does nothing rather than
      // enter the reply. Alt with "a" or "-" beeps, Alt with "+" is silent.
      if (modifiers.alt) {
        return IsAsciiLetterOrDigit(key.byte) || key.byte == '-' || key.byte == '='
                   ? Keep(ReplyAction::kBeep)
                   : Keep(ReplyAction::kNothing);
      }
      // The size check keeps the index inside the 32 entries: byte 13 gives kEnter from the table,
      // while byte 65 is typed as it is.
      return key.byte < kControlBytes.size() ? kControlBytes[key.byte] : Typed(key.byte);
    case KeyName::kGlyph:
      // A glyph key bypasses the control table, so its byte is typed even below 32, whatever the
      // modifiers.
      return Typed(key.byte);
    case KeyName::kNoGlyph:
    case KeyName::kShiftTab:
    case KeyName::kCtrl2:
      return Keep(ReplyAction::kBeep);
    case KeyName::kUp:
    case KeyName::kDown:
      return modifiers.ctrl || modifiers.alt ? Keep(ReplyAction::kNothing)
                                             : Keep(ReplyAction::kBeep);
    case KeyName::kPageUp:
    case KeyName::kPageDown:
      return modifiers.alt ? Keep(ReplyAction::kNothing) : Keep(ReplyAction::kBeep);
    case KeyName::kHome:
      // Plain Home ends insert mode; Ctrl+Home only beeps and keeps it.
      return CursorKey(modifiers, Off(ReplyAction::kHome), Keep(ReplyAction::kBeep));
    case KeyName::kEnd:
      return CursorKey(modifiers, Off(ReplyAction::kEnd), Off(ReplyAction::kEraseToEnd));
    case KeyName::kLeft:
      return CursorKey(modifiers, Off(ReplyAction::kLeft), Off(ReplyAction::kWordLeft));
    case KeyName::kRight:
      return CursorKey(modifiers, Off(ReplyAction::kRight), Off(ReplyAction::kWordRight));
    case KeyName::kInsert:
      return modifiers.ctrl || modifiers.alt ? Keep(ReplyAction::kNothing)
                                             : Keep(ReplyAction::kToggleInsert);
    case KeyName::kDelete:
      return modifiers.ctrl || modifiers.alt ? Keep(ReplyAction::kNothing)
                                             : Keep(ReplyAction::kDelete);
    case KeyName::kFunction:
      return modifiers.shift || modifiers.ctrl || modifiers.alt ? Keep(ReplyAction::kBeep)
                                                                : Keep(ReplyAction::kNothing);
    case KeyName::kBreak:
      return Off(ReplyAction::kBreak);
    default:
      return Keep(ReplyAction::kNothing);
  }
}

}  // namespace kelvane
