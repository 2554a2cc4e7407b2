#pragma once

#include <cstdint>

namespace kelvane {

// The keys of the PC keyboard that the program tells apart. A key that types a
// byte (printable characters, and Enter 13, Esc 27, Backspace 8, Tab 9 and the
// Ctrl letters 1 to 26 as the bytes they send) is kByte with that byte; the
// others are the PC's extended keys, with their modifiers.
enum class KeyName : std::uint8_t {
  kByte,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kFunction,  // F1 to F12, `number` says which
  kShiftTab,
  kCtrl2,  // Ctrl-2 (and Ctrl-@), which sends NUL
  kBreak,  // Ctrl-Break, or SIGINT sent from outside: the break mark
  kNumLock,
  kScrollLock,
  kCapsLock,
  kPrintScreen,
  kPause,
  // A character that arrived as text (UTF-8) and whose code page 437 byte is a
  // control byte (1 to 31): typed as that byte, never acting as the control key,
  // so a pasted arrow glyph cannot end or erase a reply. `byte` holds it.
  kGlyph,
  // A character that arrived as text but has no code page 437 byte: nothing can
  // be typed for it; the line input beeps.
  kNoGlyph,
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool operator==(const Modifiers&) const = default;
};

struct Key {
  KeyName name = KeyName::kByte;
  std::uint8_t byte = 0;    // kByte: the byte typed (1 to 255)
  std::uint8_t number = 0;  // kFunction: 1 to 12
  Modifiers modifiers;      // Alt with a byte key is Alt with that letter or digit
  bool operator==(const Key&) const = default;
};

constexpr Key ByteKey(std::uint8_t byte, Modifiers modifiers = {}) {
  return Key{KeyName::kByte, byte, 0, modifiers};
}
constexpr Key NamedKey(KeyName name, Modifiers modifiers = {}) {
  return Key{name, 0, 0, modifiers};
}
constexpr Key FunctionKey(std::uint8_t number, Modifiers modifiers = {}) {
  return Key{KeyName::kFunction, 0, number, modifiers};
}

}  // namespace kelvane
