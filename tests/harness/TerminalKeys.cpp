/*
 * Builds the byte strings that a terminal sends for keys held with Ctrl, Alt or Shift. The
 * functions share no state, and FunctionKey makes the plain form of F5 to F12 and leaves the
 * modifiers to WithModifiers.
 */
#include "harness/TerminalKeys.h"

#include <array>
#include <cctype>
#include <stdexcept>

namespace kelvane::testing::keys {

std::string Ctrl(char key) {
  if (key == '?') return "\x7f";
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  if (upper < '@' || upper > '_') throw std::invalid_argument("no Ctrl form for this key");
  // Keeping the low five bits gives the control code: 'C' is 0x43 and becomes 0x03.
  return std::string(1, static_cast<char>(upper & 0x1F));
}

std::string Alt(std::string_view key) { return "\x1b" + std::string(key); }

std::string WithModifiers(std::string_view key, int modifiers) {
  if (modifiers == kNone) return std::string(key);
  // Enter or Tab with a modifier throws here, since neither starts with Esc [.
  if (key.size() < 3 || key.substr(0, 2) != "\x1b[") {
    throw std::invalid_argument("not a cursor or editing key");
  }
  const std::string parameter = std::to_string(1 + modifiers);
  const char final = key.back();
  if (final == '~') {
    // Esc [ n ~ becomes Esc [ n ; m ~.
    return std::string(key.substr(0, key.size() - 1)) + ";" + parameter + "~";
  }
  // Esc [ X becomes Esc [ 1 ; m X.
  return "\x1b[1;" + parameter + final;
}

std::string FunctionKey(int number, int modifiers) {
  if (number < 1 || number > 12) throw std::invalid_argument("function keys are F1 to F12");
  if (number <= 4) {
    const char final = static_cast<char>('P' + number - 1);
    if (modifiers == kNone) return std::string("\x1bO") + final;
    return "\x1b[1;" + std::to_string(1 + modifiers) + final;
  }
  // The codes skip 16 and 22, so they need a table: F6 takes index 1, which is 17.
  constexpr std::array<int, 8> kCodes = {15, 17, 18, 19, 20, 21, 23, 24};
  const std::string key =
      "\x1b[" + std::to_string(kCodes[static_cast<std::size_t>(number - 5)]) + "~";
  return WithModifiers(key, modifiers);
}

}  // namespace kelvane::testing::keys
