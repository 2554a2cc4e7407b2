/*
 * Builds the quoted text in one pass over the bytes, from front to back. A byte below 0x80 is
 * looked up in the escape table first, and only a control byte without an entry there falls to
 * octal. Higher bytes are decoded as UTF-8, then copied as a character or written in octal.
 * StandsForItself uses the same table.
 */
#include "console/text/QuotedText.h"

#include <cstdint>
#include <span>

#include "console/text/Utf8.h"

namespace kelvane {
namespace {

constexpr char32_t kLastC1Control = 0x9F;

// Writes three digits even for small values, so a digit that follows in the text is not read into
// the escape: 0x1B gives \033.
void AppendOctal(std::string& quoted, std::uint8_t byte) {
  quoted += '\\';
  quoted += static_cast<char>('0' + (byte >> 6));
  quoted += static_cast<char>('0' + ((byte >> 3) & 7));
  quoted += static_cast<char>('0' + (byte & 7));
}

struct Escape {
  char byte;
  const char* written;
};
constexpr Escape kEscapes[] = {{'\a', "\\a"}, {'\b', "\\b"},  {'\t', "\\t"},
                               {'\n', "\\n"}, {'\v', "\\v"},  {'\f', "\\f"},
                               {'\r', "\\r"}, {'\\', "\\\\"}, {'\'', "\\'"}};

// The escape of a byte below 0x80, or none where it stands for itself.
const char* EscapeOf(std::uint8_t byte) {
  for (const Escape& escape : kEscapes) {
    if (static_cast<std::uint8_t>(escape.byte) == byte) return escape.written;
  }
  return nullptr;
}

}  // namespace

std::string QuotedForTerminal(std::string_view bytes, bool utf8) {
  std::string quoted = "'";
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  std::size_t at = 0;
  while (at < data.size()) {
    const std::uint8_t byte = data[at];
    if (byte >= 0x80) {
      const Utf8Character character = DecodeUtf8(data.subspan(at));
      // U+0085 arrives as C2 85 and decodes completely, yet becomes \302\205 because its code
      // point is not above 0x9F.
      if (utf8 && character.status == Utf8Character::Status::kComplete &&
          character.codePoint > kLastC1Control) {
        quoted.append(bytes.substr(at, character.length));
        at += character.length;
      } else {
        AppendOctal(quoted, byte);
        // Steps one byte only, so a good character right after a broken byte is still found.
        ++at;
      }
      continue;
    }
    if (const char* escape = EscapeOf(byte)) {
      quoted += escape;
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendOctal(quoted, byte);
    } else {
      quoted += static_cast<char>(byte);
    }
    ++at;
  }
  quoted += '\'';
  return quoted;
}

bool StandsForItself(std::string_view bytes) {
  for (const char byte : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (byte < 0x20 || byte > 0x7E || EscapeOf(static_cast<std::uint8_t>(byte)) != nullptr) {
      return false;
    }
  }
  return true;
}

}  // namespace kelvane
