#include "console/keys/KeyDecoder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>
#include <string_view>

#include "console/keys/InputTokens.h"
#include "console/keys/KeySequences.h"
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

struct Parameters {
  std::array<int, kMostParameters> values{};
  std::size_t count = 0;
  int At(std::size_t index, int otherwise) const {
    return index < count ? values[index] : otherwise;
  }
  int Last(int otherwise) const { return count > 0 ? values[count - 1] : otherwise; }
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

// A sequence's bytes as the key sequence rows write them, built from what a
// token holds: at most four parameters of at most four digits each.
class SequenceText {
 public:
  explicit SequenceText(std::string_view introducer) { Add(introducer); }
  void Add(std::string_view text) {
    for (const char c : text) Add(c);
  }
  void Add(char c) {
    assert(size < bytes.size());
    bytes[size++] = c;
  }
  void AddNumber(int number) {
    if (number >= 10) AddNumber(number / 10);
    Add(static_cast<char>('0' + number % 10));
  }
  void AddParameters(const Parameters& parameters) {
    for (std::size_t index = 0; index < parameters.count; ++index) {
      if (index > 0) Add(';');
      AddNumber(parameters.values[index]);
    }
  }
  std::string_view View() const { return {bytes.data(), size}; }

 private:
  std::array<char, 32> bytes{};
  std::size_t size = 0;
};

// The key of the first row for the bytes in the dialect, with the modifiers
// that came in the sequence where the row takes them. The back tab is Shift
// with Tab already: a Shift among the modifiers adds nothing to it.
std::optional<Key> LookUp(const SequenceText& bytes, bool asWritten, Modifiers modifiers,
                          SequenceDialect dialect) {
  const KeySequence* row = FindKeySequence(bytes.View(), dialect, asWritten);
  if (row == nullptr) return std::nullopt;
  Key key = row->key;
  if (row->forms != ModifierForms::kXterm) return key;
  key.modifiers.shift = key.modifiers.shift || (modifiers.shift && key.name != KeyName::kShiftTab);
  key.modifiers.ctrl = key.modifiers.ctrl || modifiers.ctrl;
  key.modifiers.alt = key.modifiers.alt || modifiers.alt;
  return key;
}

// CSI code ~ (the VT220 codes) with xterm's modifier parameter after the
// code, or with rxvt's endings $ ^ @ for Shift, Ctrl and both.
std::optional<Key> CodeKey(const Parameters& parameters, std::uint8_t final,
                           SequenceDialect dialect) {
  SequenceText bytes("\x1b[");
  bytes.AddNumber(parameters.At(0, 0));
  bytes.Add('~');
  Modifiers modifiers;
  switch (final) {
    case '~':
      modifiers = XtermModifiers(parameters.At(1, 1));
      break;
    case '$':
      modifiers = {.shift = true};
      break;
    case '^':
      modifiers = {.ctrl = true};
      break;
    default:
      modifiers = {.shift = true, .ctrl = true};
      break;
  }
  return LookUp(bytes, final == '~' && parameters.count <= 1, modifiers, dialect);
}

// CSI with any other final: the sequence as written (st's editing functions
// with their parameters), else ESC [ final with xterm's modifier parameter,
// ESC [ 1 ; m A or the shorter ESC [ m A.
std::optional<Key> FinalKey(const Parameters& parameters, std::uint8_t final,
                            SequenceDialect dialect) {
  SequenceText written("\x1b[");
  written.AddParameters(parameters);
  written.Add(static_cast<char>(final));
  if (const std::optional<Key> key = LookUp(written, true, {}, dialect)) return key;
  if (parameters.count == 0) return std::nullopt;
  SequenceText bare("\x1b[");
  bare.Add(static_cast<char>(final));
  const int modifier = parameters.count >= 2 ? parameters.values[1] : parameters.values[0];
  return LookUp(bare, false, XtermModifiers(modifier), dialect);
}

// A CSI sequence: the forms of xterm, VT220, rxvt, st and the kitty protocol;
// one with a private marker or intermediates is no key (an answer, a mouse
// report), nor is one ending in R (a cursor position report).
DecodedInput DecodeCsi(const InputToken& token, SequenceDialect dialect) {
  if (token.privateMarker != 0 || !token.intermediates.empty()) return Ignored(token.length);
  if (!IsDigitsAndSeparators(token.parameters) || token.final == 'R') {
    return Ignored(token.length);
  }
  std::optional<Key> key;
  const Parameters parameters = ParseParameters(token.parameters);
  switch (token.final) {
    case 'u':
      key = DecodeKittyKey(token.parameters);
      break;
    case '~':
    case '$':
    case '^':
    case '@':
      key = CodeKey(parameters, token.final, dialect);
      break;
    default:
      key = FinalKey(parameters, token.final, dialect);
      break;
  }
  return key ? KeyOf(*key, token.length) : Ignored(token.length);
}

// SS3 and its final letter, with xterm's modifier number before the letter.
DecodedInput DecodeSs3(const InputToken& token, SequenceDialect dialect) {
  const Parameters parameters = ParseParameters(token.parameters);
  SequenceText bytes("\x1bO");
  bytes.Add(static_cast<char>(token.final));
  const std::optional<Key> key =
      LookUp(bytes, parameters.count == 0, XtermModifiers(parameters.Last(1)), dialect);
  return key ? KeyOf(*key, token.length) : Ignored(token.length);
}

// ESC [ [ and a letter: the Linux console's function keys.
DecodedInput DecodeLinuxConsole(const InputToken& token, SequenceDialect dialect) {
  SequenceText bytes("\x1b[[");
  bytes.Add(static_cast<char>(token.final));
  const std::optional<Key> key = LookUp(bytes, true, {}, dialect);
  return key ? KeyOf(*key, token.length) : Ignored(token.length);
}

// A byte that is a key of its own (not an Esc): the key a row of the dialect
// names for it, else the byte's own.
DecodedInput DecodeByte(std::uint8_t byte, const KeyDialect& dialect) {
  const char text = static_cast<char>(byte);
  const KeySequence* row = FindKeySequence({&text, 1}, dialect.sequences, true);
  if (row != nullptr) return KeyOf(row->key, 1);
  const std::uint8_t eraseCharacter = dialect.eraseCharacter;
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
      return DecodeByte(token.byte, dialect);
    case InputToken::Kind::kCharacter:
      return KeyOf(CharacterKey(token.codePoint), token.length);
    case InputToken::Kind::kCsi:
      return DecodeCsi(token, dialect.sequences);
    case InputToken::Kind::kSs3:
      return DecodeSs3(token, dialect.sequences);
    case InputToken::Kind::kLinuxConsole:
      return DecodeLinuxConsole(token, dialect.sequences);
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
