#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Case as the system's names, modes and number texts know it: only the ASCII
// letters have a case. a to z and A to Z change, every other byte stays, the
// letters of code page 437 above 127 among them, whatever the locale says.
constexpr char UpperCaseLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char LowerCaseLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A text with every letter in upper case, and one with every letter in lower case.
std::string UpperCaseSpelling(std::string_view text);
std::string LowerCaseSpelling(std::string_view text);

}  // namespace kelvane
