#include "console/posix/terminal/ConsoleFont.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>

namespace kelvane {

bool ConsoleFontMap::Has(char32_t character) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const auto& entry) { return entry.first == character; });
}

bool ConsoleFontMap::DrawsAt(char32_t character, std::uint16_t position) const {
  return std::find(entries.begin(), entries.end(), std::pair{character, position}) != entries.end();
}

namespace {

// How many glyphs the font has: 256 unless the kernel tells of more. A map
// entry past them is drawn as the replacement (a console that takes fonts of
// 256 glyphs only keeps such entries of a font of 512).
unsigned GlyphCount(int fd) {
  console_font_op font{};
  font.op = KD_FONT_OP_GET;
  font.width = 32;
  font.height = 32;
  font.charcount = 512;
  font.data = nullptr;
  return ioctl(fd, KDFONTOP, &font) == 0 && font.charcount > 256 ? font.charcount : 256;
}

}  // namespace

std::optional<ConsoleFontMap> ReadConsoleFontMap(int fd) {
  const unsigned glyphs = GlyphCount(fd);
  // The kernel says how many entries there are when the room given is too small.
  std::vector<unipair> pairs(1024);
  for (int attempt = 0; attempt < 3; ++attempt) {
    unimapdesc map{static_cast<unsigned short>(pairs.size()), pairs.data()};
    if (ioctl(fd, GIO_UNIMAP, &map) == 0) {
      ConsoleFontMap font;
      font.entries.reserve(map.entry_ct);
      for (std::size_t entry = 0; entry < map.entry_ct; ++entry) {
        if (pairs[entry].fontpos < glyphs) {
          font.entries.emplace_back(pairs[entry].unicode, pairs[entry].fontpos);
        }
      }
      return font;
    }
    if (errno != ENOMEM || map.entry_ct <= pairs.size()) return std::nullopt;
    pairs.resize(map.entry_ct);
  }
  return std::nullopt;
}

}  // namespace kelvane
