/*
 * Turns the parameter bytes of a key report into a key, keeping nothing between calls.
 * DecodeKittyKey has ParseFields split the bytes into numbers, drops releases and reports without
 * a code, and hands the rest to KeyOfCode. That picks named keys in a switch and keypad keys by
 * range, and leaves other codes to CharacterReport, which treats Ctrl, then Alt, then Shift. A
 * nullopt from a step is passed up unchanged. Plain text ends in CharacterKey, which turns a
 * character into its code page 437 byte.
 */
#include "console/keys/KittyKeys.h"

#include <algorithm>
#include <array>

#include "console/text/Cp437.h"

namespace kelvane {
namespace {

constexpr int kLargestNumber = 0x10FFFF;
constexpr std::size_t kFields = 3;
constexpr std::size_t kSubfields = 3;

// The protocol's numbers for keys without a character of their own.
enum KittyCode : int {
  kTab = 9,
  kEnter = 13,
  kEscape = 27,
  kBackspace = 127,
  kCapsLock = 57358,
  kScrollLock = 57359,
  kNumLock = 57360,
  kPrintScreen = 57361,
  kPause = 57362,
  kKeypadZero = 57399,
  kKeypadNine = 57408,
  kKeypadDecimal = 57409,
  kKeypadEnter = 57414,
  kKeypadSeparator = 57416,
  kKeypadLeft = 57417,
  kKeypadDelete = 57426,
  // The first of the code points the protocol keeps for such keys.
  kFirstPrivate = 57344,
};

constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 32;
constexpr int kReleaseEvent = 3;

// Fields separated by ';', each of subfields separated by ':'; an empty or
// missing number is nullopt.
using Field = std::array<std::optional<int>, kSubfields>;
using Fields = std::array<Field, kFields>;

// Empty input is valid and leaves each number unset; a byte other than a digit, ';' or ':' rejects
// the whole report.
std::optional<Fields> ParseFields(std::span<const std::uint8_t> parameters) {
  Fields fields{};
  std::size_t field = 0;
  std::size_t subfield = 0;
  for (const std::uint8_t byte : parameters) {
    if (byte == ';') {
      ++field;
      subfield = 0;
    } else if (byte == ':') {
      ++subfield;
    } else if (byte >= '0' && byte <= '9') {
      // Digits beyond the third field or subfield are skipped before the array is indexed, so a
      // long text field does no harm.
      if (field >= kFields || subfield >= kSubfields) continue;
      std::optional<int>& number = fields[field][subfield];
      // The clamp to one past the largest code point keeps the next step within int: 1114112 * 10
      // + 9 still fits. CharacterReport later refuses the clamped value as a code.
      number = std::min(kLargestNumber + 1, number.value_or(0) * 10 + (byte - '0'));
    } else {
      return std::nullopt;
    }
  }
  return fields;
}

Modifiers ModifiersOf(int parameter) {
  // The parameter is the bit mask plus one: 6 gives bits 5, Shift and Ctrl. Zero and one both mean
  // no modifier.
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {.shift = (bits & kShiftBit) != 0,
          .ctrl = (bits & kCtrlBit) != 0,
          .alt = (bits & (kAltBit | kMetaBit)) != 0};
}

bool IsLowerLetter(int code) { return code >= 'a' && code <= 'z'; }

// Ctrl with a key of the main block: the letters' control bytes and the few
// other keys that give one on the PC.
std::optional<Key> WithCtrl(int code, bool alt) {
  const Modifiers altOnly{.alt = alt};
  // CharacterReport has already lowered capitals, so 'c' gives 99 - 97 + 1 = 3. Shift is lost
  // here; only Alt is carried along.
  if (IsLowerLetter(code)) return ByteKey(static_cast<std::uint8_t>(code - 'a' + 1), altOnly);
  switch (code) {
    case '2':
    case '@':
      return NamedKey(KeyName::kCtrl2, altOnly);
    case '6':
    case '^':
      return ByteKey(30, altOnly);
    case '-':
    case '_':
      return ByteKey(31, altOnly);
    case '[':
      return ByteKey(27, altOnly);
    case '\\':
      return ByteKey(28, altOnly);
    case ']':
      return ByteKey(29, altOnly);
    case ' ':
      return ByteKey(' ', altOnly);
    default:
      return std::nullopt;
  }
}

// A key that types a character, with its modifiers.
std::optional<Key> CharacterReport(int code, std::optional<int> shifted, Modifiers modifiers) {
  // Refuses control codes, the private range, where keys without a character have their numbers,
  // and the clamped value of ParseFields.
  if (code < ' ' || (code >= kFirstPrivate && code <= 0xF8FF) || code > kLargestNumber) {
    return std::nullopt;
  }
  if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
  if (modifiers.ctrl) return WithCtrl(code, modifiers.alt);
  if (modifiers.alt) {
    // Alt takes the key, not the character: Alt+Shift+1 is Alt+1, as on the PC.
    if (modifiers.shift && IsLowerLetter(code)) code -= 'a' - 'A';
    // A character whose byte is below 32 is refused with Alt, since ByteKey would be given a
    // control byte.
    const std::optional<std::uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(code));
    if (!byte || *byte < ' ') return std::nullopt;
    return ByteKey(*byte, {.alt = true});
  }
  if (modifiers.shift) {
    // Without a shifted form only the letters a to z can be raised; a shifted '1' stays '1', as
    // the keyboard layout is not known here.
    if (shifted) {
      code = *shifted;
    } else if (IsLowerLetter(code)) {
      code -= 'a' - 'A';
    }
  }
  return CharacterKey(static_cast<char32_t>(code));
}

// The keypad's digits and signs type their characters; with Ctrl or Alt they
// give nothing the program knows.
std::optional<Key> KeypadCharacter(int code, Modifiers modifiers) {
  // Indexed by code minus kKeypadDecimal, so the order must follow the protocol's numbers: 57414,
  // keypad Enter, is entry 5, byte 13.
  static constexpr std::array<std::uint8_t, 8> kSigns = {'.', '/', '*', '-', '+', 13, '=', ','};
  if (modifiers.ctrl || modifiers.alt) {
    if (code == kKeypadEnter && modifiers.ctrl && !modifiers.alt) return ByteKey(10);
    return std::nullopt;
  }
  if (code <= kKeypadNine) return ByteKey(static_cast<std::uint8_t>('0' + code - kKeypadZero));
  return ByteKey(kSigns[static_cast<std::size_t>(code - kKeypadDecimal)]);
}

std::optional<Key> KeypadNamedKey(int code, Modifiers modifiers) {
  // The order follows the codes from kKeypadLeft to kKeypadDelete; 57423 is entry 6, Home. The
  // caller's range check keeps the index within the ten entries.
  static constexpr std::array<KeyName, 10> kNames = {
      KeyName::kLeft,     KeyName::kRight, KeyName::kUp,  KeyName::kDown,   KeyName::kPageUp,
      KeyName::kPageDown, KeyName::kHome,  KeyName::kEnd, KeyName::kInsert, KeyName::kDelete};
  return NamedKey(kNames[static_cast<std::size_t>(code - kKeypadLeft)], modifiers);
}

std::optional<Key> KeyOfCode(int code, std::optional<int> shifted, Modifiers modifiers) {
  // Where Ctrl already chooses another byte, as 10 for 13, only Alt is passed on as a modifier.
  const Modifiers altOnly{.alt = modifiers.alt};
  switch (code) {
    case kEscape:
      return ByteKey(27, altOnly);
    case kEnter:
      return modifiers.ctrl ? ByteKey(10, altOnly) : ByteKey(13, altOnly);
    case kTab:
      // Shift is tested first, so Ctrl+Shift+Tab is still the back tab, while Ctrl+Tab and Alt+Tab
      // give no key.
      if (modifiers.shift)
        return NamedKey(KeyName::kShiftTab, {.ctrl = modifiers.ctrl, .alt = modifiers.alt});
      if (modifiers.ctrl || modifiers.alt) return std::nullopt;
      return ByteKey(9);
    case kBackspace:
      return modifiers.ctrl ? ByteKey(127, altOnly) : ByteKey(8, altOnly);
    case kCapsLock:
      return NamedKey(KeyName::kCapsLock, modifiers);
    case kNumLock:
      return NamedKey(KeyName::kNumLock, modifiers);
    case kPrintScreen:
      return NamedKey(KeyName::kPrintScreen, modifiers);
    case kScrollLock:
      return NamedKey(modifiers.ctrl ? KeyName::kBreak : KeyName::kScrollLock, modifiers);
    case kPause:
      return NamedKey(modifiers.ctrl ? KeyName::kBreak : KeyName::kPause, modifiers);
    default:
      break;
  }
  // Both keypad ranges must be tested before CharacterReport, which refuses codes in the private
  // range.
  if (code >= kKeypadZero && code <= kKeypadSeparator) return KeypadCharacter(code, modifiers);
  if (code >= kKeypadLeft && code <= kKeypadDelete) return KeypadNamedKey(code, modifiers);
  return CharacterReport(code, shifted, modifiers);
}

}  // namespace

Key CharacterKey(char32_t character) {
  const std::optional<std::uint8_t> byte = UnicodeToCp437(character);
  if (!byte || *byte == 0) return NamedKey(KeyName::kNoGlyph);
  // Built directly rather than through ByteKey, so that U+263A, byte 1, does not become Ctrl-A.
  if (*byte < 0x20) return Key{KeyName::kGlyph, *byte, 0, {}};
  return ByteKey(*byte);
}

std::optional<Key> DecodeKittyKey(std::span<const std::uint8_t> parameters) {
  const std::optional<Fields> fields = ParseFields(parameters);
  if (!fields) return std::nullopt;
  const Field& key = (*fields)[0];
  const Field& modifierField = (*fields)[1];
  if (!key[0] || *key[0] == 0) return std::nullopt;
  // A missing event counts as 1, a press. Repeats, event 2, pass as further presses.
  if (modifierField[1].value_or(1) == kReleaseEvent) return std::nullopt;
  // For "97:65;2" the code is 97, the shifted form 65 and the modifier Shift, which gives 'A'.
  return KeyOfCode(*key[0], key[1], ModifiersOf(modifierField[0].value_or(1)));
}

}  // namespace kelvane
