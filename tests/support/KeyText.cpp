/*
 * Translates between keys and a text notation in which a printable byte stands for itself and
 * other keys are names in angle brackets, such as <esc>, <f10> or <a-x>. ParseKeys cuts the text
 * into pieces and gives each bracketed name to KeyNamed; KeyText goes the other way. Both
 * directions use NameOf and ByteName, so a spelling changed there changes for reading and writing
 * alike.
 */
#include "support/KeyText.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace kelvane {
namespace testing {
namespace {

// "f" and "glyph" are only the beginnings of names: KeyText adds the number or byte itself, and
// KeyNamed parses these two kinds separately.
std::string_view NameOf(KeyName name) {
  switch (name) {
    case KeyName::kByte:
      return "byte";
    case KeyName::kUp:
      return "up";
    case KeyName::kDown:
      return "down";
    case KeyName::kLeft:
      return "left";
    case KeyName::kRight:
      return "right";
    case KeyName::kHome:
      return "home";
    case KeyName::kEnd:
      return "end";
    case KeyName::kPageUp:
      return "pageup";
    case KeyName::kPageDown:
      return "pagedown";
    case KeyName::kInsert:
      return "ins";
    case KeyName::kDelete:
      return "del";
    case KeyName::kFunction:
      return "f";
    case KeyName::kShiftTab:
      return "backtab";
    case KeyName::kCtrl2:
      return "nul";
    case KeyName::kBreak:
      return "break";
    case KeyName::kNumLock:
      return "numlock";
    case KeyName::kScrollLock:
      return "scrolllock";
    case KeyName::kCapsLock:
      return "capslock";
    case KeyName::kPrintScreen:
      return "printscreen";
    case KeyName::kPause:
      return "pause";
    case KeyName::kGlyph:
      return "glyph";
    case KeyName::kNoGlyph:
      return "noglyph";
  }
  return "?";
}

std::string Hex(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", unsigned{byte});
  return text;
}

// The name of a byte key without its modifiers; empty for a printable byte.
std::string ByteName(std::uint8_t byte) {
  // These four come before the control range below because 8, 9 and 13 would otherwise be named
  // c-h, c-i and c-m.
  switch (byte) {
    case 8:
      return "backspace";
    case 9:
      return "tab";
    case 13:
      return "ret";
    case 27:
      return "esc";
    default:
      break;
  }
  // Byte 1 is c-a and byte 26 is c-z. Byte 0, 28 to 31 and everything from 0x7F up get a hex name
  // such as 0x1C.
  if (byte >= 1 && byte <= 26) return std::string("c-") + static_cast<char>('a' + byte - 1);
  if (byte < 0x20 || byte >= 0x7F) return Hex(byte);
  return {};
}

// The byte whose name (without modifiers) this is, or nullopt.
std::optional<std::uint8_t> ByteNamed(std::string_view name) {
  // Searching through ByteName keeps the two directions in step without a second table. The name
  // must not be empty, since printable bytes have an empty name and the first of them, 0x20, would
  // match.
  for (int byte = 0; byte < 256; ++byte) {
    const auto value = static_cast<std::uint8_t>(byte);
    if (ByteName(value) == name) return value;
  }
  return std::nullopt;
}

// The key of a name between < and >, modifiers included, or nullopt. A name
// that is a byte's own ("c-a", "ret") is that byte before any modifier is
// taken off it.
std::optional<Key> KeyNamed(std::string_view name) {
  // So <c-a> is the byte 1 without modifiers, while <c-h>, which is no byte's name, goes on to
  // become the letter h with ctrl.
  if (const auto byte = ByteNamed(name)) return ByteKey(*byte);
  Modifiers modifiers;
  // Prefixes may come in any order, and at least one character is always left as the key: "s-a-f5"
  // leaves "f5" with shift and alt, and "a--" leaves "-" with alt.
  for (; name.size() > 2 && name[1] == '-'; name.remove_prefix(2)) {
    if (name[0] == 's') {
      modifiers.shift = true;
    } else if (name[0] == 'c') {
      modifiers.ctrl = true;
    } else if (name[0] == 'a') {
      modifiers.alt = true;
    } else {
      break;
    }
  }
  if (name.size() == 1) return ByteKey(static_cast<std::uint8_t>(name[0]), modifiers);
  if (const auto byte = ByteNamed(name)) return ByteKey(*byte, modifiers);
  if (name.starts_with("glyph 0x")) {
    const int glyph = std::stoi(std::string(name.substr(8)), nullptr, 16);
    return Key{KeyName::kGlyph, static_cast<std::uint8_t>(glyph), 0, modifiers};
  }
  if (name.size() > 1 && name[0] == 'f' &&
      name.find_first_not_of("0123456789", 1) == std::string_view::npos) {
    return FunctionKey(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1)))),
                       modifiers);
  }
  // Runs by enum value up to kNoGlyph, so a name placed after it in KeyName would not be found
  // here. Function and glyph keys are skipped because their bare names lack the number or byte.
  for (int index = 1; index <= static_cast<int>(KeyName::kNoGlyph); ++index) {
    const auto keyName = static_cast<KeyName>(index);
    if (keyName != KeyName::kFunction && keyName != KeyName::kGlyph && NameOf(keyName) == name) {
      return NamedKey(keyName, modifiers);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<Key> ParseKeys(std::string_view text) {
  std::vector<Key> keys;
  while (!text.empty()) {
    const std::size_t close = text.find('>');
    // A < with no > after it, or directly followed by one, is an ordinary typed byte. To type <
    // where a > follows later, write <<>, whose one-character name is that byte.
    if (text[0] == '<' && close != std::string_view::npos && close > 1) {
      const std::optional<Key> key = KeyNamed(text.substr(1, close - 1));
      // An unknown name throws, so a misspelt key in a test does not turn into typed letters.
      if (!key)
        throw std::invalid_argument("no key is named " + std::string(text.substr(0, close + 1)));
      keys.push_back(*key);
      text.remove_prefix(close + 1);
    } else {
      keys.push_back(ByteKey(static_cast<std::uint8_t>(text[0])));
      text.remove_prefix(1);
    }
  }
  return keys;
}

std::string KeyText(const Key& key) {
  std::string modifiers;
  if (key.modifiers.shift) modifiers += "s-";
  if (key.modifiers.ctrl) modifiers += "c-";
  if (key.modifiers.alt) modifiers += "a-";
  std::string name;
  switch (key.name) {
    case KeyName::kByte:
      name = ByteName(key.byte);
      // A printable byte stays bare only without modifiers: x is "x", but x with alt is "<a-x>".
      // Modifiers come out in the fixed order shift, ctrl, alt.
      if (name.empty() && modifiers.empty()) return std::string(1, static_cast<char>(key.byte));
      if (name.empty()) name = std::string(1, static_cast<char>(key.byte));
      break;
    case KeyName::kFunction:
      name = "f" + std::to_string(key.number);
      break;
    case KeyName::kGlyph:
      name = "glyph " + Hex(key.byte);
      break;
    default:
      name = NameOf(key.name);
      break;
  }
  return "<" + modifiers + name + ">";
}

}  // namespace testing

// GoogleTest finds this printer by argument-dependent lookup, which is why it stands outside the
// testing namespace; failure messages then show keys in this notation.
void PrintTo(const Key& key, std::ostream* out) { *out << testing::KeyText(key); }

}  // namespace kelvane
