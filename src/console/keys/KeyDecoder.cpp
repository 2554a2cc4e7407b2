#include "console/keys/KeyDecoder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>
#include <string_view>

#include "console/keys/InputTokens.h"
#include "console/keys/KittyKeys.h"

namespace kelvane {
namespace {

using Kind = DecodedInput::Kind;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;
constexpr std::uint8_t kBackspace = 8;
constexpr int kLargestParameter = 9999;
constexpr std::size_t kMostParameters = 4;

DecodedInput KeyOf(Key key, std::size_t length) { return {Kind::kKey, key, length}; }
DecodedInput Ignored(std::size_t length) { return {Kind::kIgnored, Key{}, length}; }
DecodedInput Incomplete() { return {Kind::kIncomplete, Key{}, 0}; }

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as Alt).
Modifiers XtermModifiers(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 10) != 0};
}

// The VT220 codes of CSI code ~ (and rxvt's $ ^ @ endings). F13 to F20, as
// rxvt and the Linux console send them for Shift-F3 to Shift-F10.
std::optional<Key> TildeKey(int code, Modifiers modifiers) {
  Modifiers shifted = modifiers;
  shifted.shift = true;
  switch (code) {
    case 1:
    case 7:
      return NamedKey(KeyName::kHome, modifiers);
    case 2:
      return NamedKey(KeyName::kInsert, modifiers);
    case 3:
      return NamedKey(KeyName::kDelete, modifiers);
    case 4:
    case 8:
      return NamedKey(KeyName::kEnd, modifiers);
    case 5:
      return NamedKey(KeyName::kPageUp, modifiers);
    case 6:
      return NamedKey(KeyName::kPageDown, modifiers);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(static_cast<std::uint8_t>(code - 10), modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(static_cast<std::uint8_t>(code - 11), modifiers);
    case 23:
    case 24:
      return FunctionKey(static_cast<std::uint8_t>(code - 12), modifiers);
    case 25:
    case 26:
      return FunctionKey(static_cast<std::uint8_t>(code - 22), shifted);
    case 28:
    case 29:
      return FunctionKey(static_cast<std::uint8_t>(code - 23), shifted);
    case 31:
    case 32:
    case 33:
    case 34:
      return FunctionKey(static_cast<std::uint8_t>(code - 24), shifted);
    default:
      return std::nullopt;
  }
}

// The final letters shared by CSI and SS3 forms.
std::optional<Key> LetterKey(std::uint8_t final, Modifiers modifiers) {
  switch (final) {
    case 'A':
      return NamedKey(KeyName::kUp, modifiers);
    case 'B':
      return NamedKey(KeyName::kDown, modifiers);
    case 'C':
      return NamedKey(KeyName::kRight, modifiers);
    case 'D':
      return NamedKey(KeyName::kLeft, modifiers);
    case 'H':
      return NamedKey(KeyName::kHome, modifiers);
    case 'F':
      return NamedKey(KeyName::kEnd, modifiers);
    case 'P':
      return FunctionKey(1, modifiers);
    case 'Q':
      return FunctionKey(2, modifiers);
    case 'S':
      return FunctionKey(4, modifiers);
    case 'Z':
      return NamedKey(KeyName::kShiftTab, {.ctrl = modifiers.ctrl, .alt = modifiers.alt});
    default:
      return std::nullopt;
  }
}

// rxvt's lower-case arrows: Shift after CSI, Ctrl after SS3.
std::optional<Key> RxvtArrow(std::uint8_t final, Modifiers modifiers) {
  if (final < 'a' || final > 'd') return std::nullopt;
  return LetterKey(static_cast<std::uint8_t>(final - 'a' + 'A'), modifiers);
}

// The keypad in application mode (SS3 forms): Enter and the digits and signs.
std::optional<Key> KeypadKey(std::uint8_t final) {
  if (final == 'M') return ByteKey('\r');
  if (final == 'X') return ByteKey('=');
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y') return ByteKey(static_cast<std::uint8_t>(kKeypad[final - 'j']));
  return std::nullopt;
}

struct Parameters {
  std::array<int, kMostParameters> values{};
  std::size_t count = 0;
  int At(std::size_t index, int otherwise) const {
    return index < count ? values[index] : otherwise;
  }
};

// Digits separated by ; or : (sub-parameters count as parameters).
Parameters ParseParameters(std::span<const std::uint8_t> text) {
  Parameters parameters;
  if (text.empty()) return parameters;
  parameters.count = 1;
  for (std::uint8_t byte : text) {
    if (byte == ';' || byte == ':') {
      if (parameters.count < kMostParameters) ++parameters.count;
      continue;
    }
    int& value = parameters.values[parameters.count - 1];
    value = std::min(kLargestParameter, value * 10 + (byte - '0'));
  }
  return parameters;
}

bool IsDigitsAndSeparators(std::span<const std::uint8_t> text) {
  return std::all_of(text.begin(), text.end(), [](std::uint8_t byte) {
    return (byte >= '0' && byte <= '9') || byte == ';' || byte == ':';
  });
}

// st's keys in its normal keypad mode, which are the editing functions
// themselves: CSI 4 h (insert mode) for Insert, CSI P (delete a character) for
// Delete, CSI J and CSI K (erase to the end of the screen or line) for Ctrl+End
// and Shift+End, CSI 2 J and CSI 2 K (erase the screen or line) for Shift+Home
// and Shift+Delete. With the kitty keyboard protocol CSI P is F1.
std::optional<Key> StEditingKey(const Parameters& parameters, std::uint8_t final,
                                bool keyProtocol) {
  const bool none = parameters.count == 0;
  const bool two = parameters.count == 1 && parameters.values[0] == 2;
  switch (final) {
    case 'h':
      if (parameters.count == 1 && parameters.values[0] == 4) return NamedKey(KeyName::kInsert);
      break;
    case 'P':
      if (none && !keyProtocol) return NamedKey(KeyName::kDelete);
      break;
    case 'J':
      if (none) return NamedKey(KeyName::kEnd, {.ctrl = true});
      if (two) return NamedKey(KeyName::kHome, {.shift = true});
      break;
    case 'K':
      if (none) return NamedKey(KeyName::kEnd, {.shift = true});
      if (two) return NamedKey(KeyName::kDelete, {.shift = true});
      break;
    default:
      break;
  }
  return std::nullopt;
}

// The modifiers of ESC [ 1 ; m A and of the shorter ESC [ m A.
Modifiers LetterModifiers(const Parameters& parameters) {
  if (parameters.count >= 2) return XtermModifiers(parameters.values[1]);
  return XtermModifiers(parameters.At(0, 1));
}

DecodedInput DecodeCsiFinal(std::span<const std::uint8_t> parameterBytes, std::uint8_t final,
                            std::size_t length, bool keyProtocol) {
  if (!IsDigitsAndSeparators(parameterBytes)) return Ignored(length);
  const Parameters parameters = ParseParameters(parameterBytes);
  std::optional<Key> key;
  switch (final) {
    case '~':
      key = TildeKey(parameters.At(0, 0), XtermModifiers(parameters.At(1, 1)));
      break;
    case '$':
      key = TildeKey(parameters.At(0, 0), {.shift = true});
      break;
    case '^':
      key = TildeKey(parameters.At(0, 0), {.ctrl = true});
      break;
    case '@':
      key = TildeKey(parameters.At(0, 0), {.shift = true, .ctrl = true});
      break;
    case 'R':
      break;  // a cursor position report
    case 'u':
      key = DecodeKittyKey(parameterBytes);
      break;
    default:
      key = StEditingKey(parameters, final, keyProtocol);
      if (!key && parameters.count == 0) key = RxvtArrow(final, {.shift = true});
      if (!key) key = LetterKey(final, LetterModifiers(parameters));
  }
  return key ? KeyOf(*key, length) : Ignored(length);
}

// A CSI sequence: the forms of xterm, VT220, rxvt, st and the kitty protocol;
// one with a private marker or intermediates is no key (an answer, a mouse
// report).
DecodedInput DecodeCsi(const InputToken& token, bool keyProtocol) {
  if (token.privateMarker != 0 || !token.intermediates.empty()) return Ignored(token.length);
  return DecodeCsiFinal(token.parameters, token.final, token.length, keyProtocol);
}

// SS3, with an optional modifier number before the final letter.
DecodedInput DecodeSs3(const InputToken& token) {
  const std::uint8_t final = token.final;
  const Parameters parameters = ParseParameters(token.parameters);
  // In normal cursor-key mode a bare SS3 arrow is PuTTY's Ctrl with that arrow.
  const bool puttyCtrl = parameters.count == 0 && final >= 'A' && final <= 'D';
  Modifiers modifiers = XtermModifiers(parameters.At(parameters.count - 1, 1));
  modifiers.ctrl = modifiers.ctrl || puttyCtrl;
  std::optional<Key> key = RxvtArrow(final, {.ctrl = true});
  if (!key) key = KeypadKey(final);
  if (!key && final == 'R') key = FunctionKey(3, modifiers);
  if (!key) key = LetterKey(final, modifiers);
  return key ? KeyOf(*key, token.length) : Ignored(token.length);
}

// A byte that is a key of its own (not an Esc).
DecodedInput DecodeByte(std::uint8_t byte, std::uint8_t eraseCharacter) {
  if (byte == 0) return KeyOf(NamedKey(KeyName::kCtrl2), 1);
  const bool eraseIsControl = eraseCharacter < 0x20 || eraseCharacter == kDel;
  if (eraseIsControl && byte == eraseCharacter) return KeyOf(ByteKey(kBackspace), 1);
  return KeyOf(ByteKey(byte), 1);
}

DecodedInput DecodeToken(const InputToken& token, const KeyDialect& dialect) {
  switch (token.kind) {
    case InputToken::Kind::kIncomplete:
      return Incomplete();
    case InputToken::Kind::kByte:
      return DecodeByte(token.byte, dialect.eraseCharacter);
    case InputToken::Kind::kCharacter:
      return KeyOf(CharacterKey(token.codePoint), token.length);
    case InputToken::Kind::kCsi:
      return DecodeCsi(token, dialect.keyProtocol);
    case InputToken::Kind::kSs3:
      return DecodeSs3(token);
    case InputToken::Kind::kLinuxConsole:
      // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
      if (token.final >= 'A' && token.final <= 'E') {
        return KeyOf(FunctionKey(static_cast<std::uint8_t>(token.final - 'A' + 1)), token.length);
      }
      return Ignored(token.length);
    case InputToken::Kind::kString:
      return Ignored(token.length);
    case InputToken::Kind::kBroken:
      break;
  }
  DecodedInput dropped = Ignored(token.length);
  dropped.sequenceGoesOn = token.sequenceGoesOn;
  return dropped;
}

DecodedInput WithAlt(DecodedInput inner) {
  inner.key.modifiers.alt = true;
  inner.length += 1;
  return inner;
}

// An Esc that starts no sequence: the Esc key, or Alt with the key after it.
DecodedInput DecodeEsc(std::span<const std::uint8_t> bytes, bool timedOut,
                       const KeyDialect& dialect) {
  const DecodedInput loneEsc = KeyOf(ByteKey(kEsc), 1);
  if (bytes.size() == 1) return loneEsc;
  // Alt as an Esc prefix: Esc and the key that follows it (rxvt sends Alt with
  // a cursor key as Esc and the key's own sequence). When what follows is no
  // key of its own (two Esc presses, Esc before a broken sequence), the first
  // Esc is the Esc key.
  DecodedInput inner;
  if (bytes[1] == kEsc) {
    if (bytes.size() == 2) return timedOut ? loneEsc : Incomplete();
    if (bytes[2] != '[' && bytes[2] != 'O') return loneEsc;
    inner = DecodeKey(bytes.subspan(1), timedOut, dialect);
  } else {
    inner = DecodeToken(NextInputToken(bytes.subspan(1), timedOut), dialect);
  }
  if (inner.kind == Kind::kIncomplete) return inner;
  if (inner.kind == Kind::kIgnored || inner.key.modifiers.alt ||
      inner.key.name == KeyName::kNoGlyph) {
    return loneEsc;
  }
  // The Linux console sends Esc Tab for Shift+Tab.
  if (inner.key == ByteKey('\t')) return KeyOf(NamedKey(KeyName::kShiftTab), 2);
  return WithAlt(inner);
}

}  // namespace

DecodedInput DecodeKey(std::span<const std::uint8_t> bytes, bool timedOut, KeyDialect dialect,
                       bool insideSequence) {
  assert(!bytes.empty());
  const InputToken token = NextInputToken(bytes, timedOut, insideSequence);
  if (token.kind == InputToken::Kind::kByte && token.byte == kEsc) {
    return DecodeEsc(bytes, timedOut, dialect);
  }
  return DecodeToken(token, dialect);
}

}  // namespace kelvane
