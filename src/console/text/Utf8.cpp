/*
 * Decodes the first UTF-8 character of some bytes strictly; the lead byte fixes the length and the
 * lowest value allowed, and the text form hands its bytes to the other.
 */
#include "console/text/Utf8.h"

#include <cassert>

namespace kelvane {

Utf8Character DecodeUtf8(std::span<const std::uint8_t> bytes) {
  assert(!bytes.empty());
  using Status = Utf8Character::Status;
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return {Status::kComplete, lead, 1};
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1Fu, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0Fu, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07u, lowest = 0x10000;
  } else {
    return {Status::kBroken, 0, 1};
  }
  for (std::size_t index = 1; index < length; ++index) {
    if (index >= bytes.size()) return {Status::kIncomplete, 0, index};
    const std::uint8_t byte = bytes[index];
    // The length given is index, so the byte that breaks the sequence is left over to start the
    // next character.
    if ((byte & 0xC0u) != 0x80) return {Status::kBroken, 0, index};
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
    if (index == 1) {
      // least and most bound what the bytes still to come can make of it: E0 80 spans 0 to 0x3F,
      // below 0x800, so it is overlong; ED A0 starts at 0xD800, a surrogate.
      const char32_t least = codePoint << (6 * (length - 2));
      const char32_t most = least | ((char32_t{1} << (6 * (length - 2))) - 1);
      if (most < lowest || least > 0x10FFFF || (least >= 0xD800 && least <= 0xDFFF)) {
        return {Status::kBroken, 0, 1};
      }
    }
  }
  return {Status::kComplete, codePoint, length};
}

Utf8Character DecodeUtf8(std::string_view text) {
  return DecodeUtf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace kelvane
