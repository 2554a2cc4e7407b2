#include "console/text/Cp437.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "console/text/Utf8.h"

namespace kelvane {
namespace {

constexpr std::array<std::string_view, 256> kUtf8 = {
    " ", "☺", "☻",  "♥", "♦",  "♣", "♠", "•",       // 00
    "◘", "○", "◙",  "♂", "♀",  "♪", "♫", "☼",       // 08
    "►", "◄", "↕",  "‼", "¶",  "§", "▬", "↨",       // 10
    "↑", "↓", "→",  "←", "∟",  "↔", "▲", "▼",       // 18
    " ", "!", "\"", "#", "$",  "%", "&", "'",       // 20
    "(", ")", "*",  "+", ",",  "-", ".", "/",       // 28
    "0", "1", "2",  "3", "4",  "5", "6", "7",       // 30
    "8", "9", ":",  ";", "<",  "=", ">", "?",       // 38
    "@", "A", "B",  "C", "D",  "E", "F", "G",       // 40
    "H", "I", "J",  "K", "L",  "M", "N", "O",       // 48
    "P", "Q", "R",  "S", "T",  "U", "V", "W",       // 50
    "X", "Y", "Z",  "[", "\\", "]", "^", "_",       // 58
    "`", "a", "b",  "c", "d",  "e", "f", "g",       // 60
    "h", "i", "j",  "k", "l",  "m", "n", "o",       // 68
    "p", "q", "r",  "s", "t",  "u", "v", "w",       // 70
    "x", "y", "z",  "{", "|",  "}", "~", "⌂",       // 78
    "Ç", "ü", "é",  "â", "ä",  "à", "å", "ç",       // 80
    "ê", "ë", "è",  "ï", "î",  "ì", "Ä", "Å",       // 88
    "É", "æ", "Æ",  "ô", "ö",  "ò", "û", "ù",       // 90
    "ÿ", "Ö", "Ü",  "¢", "£",  "¥", "₧", "ƒ",       // 98
    "á", "í", "ó",  "ú", "ñ",  "Ñ", "ª", "º",       // A0
    "¿", "⌐", "¬",  "½", "¼",  "¡", "«", "»",       // A8
    "░", "▒", "▓",  "│", "┤",  "╡", "╢", "╖",       // B0
    "╕", "╣", "║",  "╗", "╝",  "╜", "╛", "┐",       // B8
    "└", "┴", "┬",  "├", "─",  "┼", "╞", "╟",       // C0
    "╚", "╔", "╩",  "╦", "╠",  "═", "╬", "╧",       // C8
    "╨", "╤", "╥",  "╙", "╘",  "╒", "╓", "╫",       // D0
    "╪", "┘", "┌",  "█", "▄",  "▌", "▐", "▀",       // D8
    "α", "ß", "Γ",  "π", "Σ",  "σ", "µ", "τ",       // E0
    "Φ", "Θ", "Ω",  "δ", "∞",  "φ", "ε", "∩",       // E8
    "≡", "±", "≥",  "≤", "⌠",  "⌡", "÷", "≈",       // F0
    "°", "∙", "·",  "√", "ⁿ",  "²", "■", "\u00A0",  // F8
};

// 256 characters, one per byte (question marks escaped, so that no pair of
// them reads as a trigraph).
constexpr std::string_view kAscii =
    " \?\?\?\?\?\?*#o#\?\?\?\?*><|!\?\?-|^v><L-^v"   // 00
    " !\"#$%&'()*+,-./0123456789:;<=>\?"             // 20
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"              // 40
    "`abcdefghijklmnopqrstuvwxyz{|}~\?"              // 60
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"               // 80
    "aiounNao\?--\?\?!<>###|++++++|+++++"            // A0
    "++++-++++++++-+++++++++++++#####"               // C0
    "as\?p\?sut\?\?\?d\?\?e\?=\?><\?\?/~o..\?n2# ";  // E0
static_assert(kAscii.size() == 256);

// Characters other than ASCII that have a glyph, sorted by code point for
// a binary search, with the look-alikes that stand for the same glyph.
struct Reverse {
  // The glyphs of 0x01-0x1F, 0x7F and 0x80-0xFF, and six look-alikes.
  std::array<std::pair<char32_t, std::uint8_t>, 31 + 1 + 128 + 6> entries{};
  std::size_t count = 0;
};

Reverse BuildReverse() {
  Reverse reverse;
  auto add = [&reverse](char32_t character, std::uint8_t byte) {
    reverse.entries[reverse.count++] = {character, byte};
  };
  for (int byte = 1; byte < 256; ++byte) {
    if (byte >= 0x20 && byte < 0x7F) continue;
    add(DecodeUtf8(kUtf8[static_cast<std::size_t>(byte)]).codePoint,
        static_cast<std::uint8_t>(byte));
  }
  add(U'\u03B2', 0xE1);  // Greek small beta for sharp s
  add(U'\u2211', 0xE4);  // n-ary summation for capital sigma
  add(U'\u2126', 0xEA);  // ohm sign for capital omega
  add(U'\u03D5', 0xED);  // phi symbol for small phi
  add(U'\u2205', 0xED);  // empty set for small phi
  add(U'\u2208', 0xEE);  // element of for small epsilon
  assert(reverse.count == reverse.entries.size());
  std::sort(reverse.entries.begin(), reverse.entries.end());
  return reverse;
}

}  // namespace

std::string_view Cp437ToUtf8(std::uint8_t byte) { return kUtf8[byte]; }

char Cp437ToAscii(std::uint8_t byte) { return kAscii[byte]; }

void AppendGlyph(std::string& out, std::uint8_t byte, GlyphSet glyphs) {
  switch (glyphs) {
    case GlyphSet::kUtf8:
      out += Cp437ToUtf8(byte);
      return;
    case GlyphSet::kAscii:
      out += Cp437ToAscii(byte);
      return;
    case GlyphSet::kCp437:
      out += byte < 0x20 || byte == 0x7F ? Cp437ToAscii(byte) : static_cast<char>(byte);
      return;
  }
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  static const Reverse reverse = BuildReverse();
  const auto end = reverse.entries.end();
  const auto found = std::lower_bound(reverse.entries.begin(), end,
                                      std::pair<char32_t, std::uint8_t>{character, 0});
  if (found == end || found->first != character) return std::nullopt;
  return found->second;
}

}  // namespace kelvane
