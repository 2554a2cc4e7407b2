#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kelvane {

// The first UTF-8 character of some bytes, or why there is none yet.
struct Utf8Character {
  enum class Status : std::uint8_t {
    kComplete,    // codePoint, in `length` bytes
    kIncomplete,  // the `length` bytes there are start a character, more must come
    kBroken,      // the first `length` bytes (at least one) belong to no character
  };
  Status status = Status::kBroken;
  char32_t codePoint = 0;
  std::size_t length = 1;
};

// Decodes strictly: overlong forms, surrogates and values past U+10FFFF are
// no characters, and a sequence is known to be broken as soon as its second
// byte is in. bytes must not be empty.
Utf8Character DecodeUtf8(std::span<const std::uint8_t> bytes);
Utf8Character DecodeUtf8(std::string_view text);

}  // namespace kelvane
