#include "support/KeyText.h"

#include <cstdio>
#include <string_view>

namespace kelvane {
namespace testing {
namespace {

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
      return "s-tab";
    case KeyName::kCtrl2:
      return "c-2";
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
  if (byte >= 1 && byte <= 26) return std::string("c-") + static_cast<char>('a' + byte - 1);
  if (byte < 0x20 || byte >= 0x7F) return Hex(byte);
  return {};
}

}  // namespace

std::string KeyText(const Key& key) {
  std::string modifiers;
  if (key.modifiers.shift) modifiers += "s-";
  if (key.modifiers.ctrl) modifiers += "c-";
  if (key.modifiers.alt) modifiers += "a-";
  std::string name;
  switch (key.name) {
    case KeyName::kByte:
      name = ByteName(key.byte);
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

void PrintTo(const Key& key, std::ostream* out) { *out << testing::KeyText(key); }

}  // namespace kelvane
