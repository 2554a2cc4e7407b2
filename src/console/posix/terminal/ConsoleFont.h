#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kelvane {

// What the font loaded on a Linux virtual console can show: its Unicode map,
// each entry a character and the position of the glyph that draws it. A
// character without an entry is drawn as the font's replacement glyph (often
// a diamond), so it is not to be sent as itself.
struct ConsoleFontMap {
  std::vector<std::pair<char32_t, std::uint16_t>> entries;

  bool Has(char32_t character) const;
  // Whether the glyph at font position `position` draws `character`.
  bool DrawsAt(char32_t character, std::uint16_t position) const;
};

// The map of the font of the virtual console on fd, as the kernel has it
// (GIO_UNIMAP); nullopt where fd is no virtual console (a terminal emulator,
// a serial line, ssh) or the kernel does not tell.
std::optional<ConsoleFontMap> ReadConsoleFontMap(int fd);

}  // namespace kelvane
