#include "console/keys/InputTokens.h"

#include <cassert>

#include "console/text/Utf8.h"

namespace kelvane {
namespace {

using Kind = InputToken::Kind;
using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBell = 0x07;
// Longer sequences are no key and no answer that a terminal sends (the longest,
// a device attributes answer listing every feature, stays under 64 bytes):
// the rest of one is dropped as it comes, so it cannot pile up.
constexpr std::size_t kLongestSequence = 96;
// A longer string is taken for no string at all: its Esc starts nothing.
constexpr std::size_t kLongestString = 512;

bool IsParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
// A byte that may stand inside a sequence before its final one.
bool IsInside(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }

InputToken Incomplete() { return {.kind = Kind::kIncomplete}; }
InputToken Broken(std::size_t length, bool goesOn = false) {
  return {.kind = Kind::kBroken, .length = length, .sequenceGoesOn = goesOn};
}
InputToken Byte(std::uint8_t byte) { return {.kind = Kind::kByte, .length = 1, .byte = byte}; }
// An Esc whose sequence is not one: the bytes after it are tokens of their own.
InputToken LoneEsc() { return Byte(kEsc); }

// The rest of a sequence from `from` up to and including its final byte.
InputToken SequenceRest(Bytes bytes, std::size_t from, bool timedOut) {
  std::size_t index = from;
  while (index < bytes.size() && index < kLongestSequence && IsInside(bytes[index])) ++index;
  if (index >= kLongestSequence) return Broken(index, true);
  if (index >= bytes.size()) return timedOut ? Broken(index) : Incomplete();
  return Broken(IsFinal(bytes[index]) ? index + 1 : index);
}

// ESC [ ...
InputToken Csi(Bytes bytes, bool timedOut) {
  const std::size_t size = bytes.size();
  if (size == 2) return timedOut ? LoneEsc() : Incomplete();
  if (bytes[2] == '[') {
    if (size == 3) return timedOut ? Broken(3) : Incomplete();
    if (!IsFinal(bytes[3])) return Broken(3);
    return {.kind = Kind::kLinuxConsole, .length = 4, .final = bytes[3]};
  }
  std::size_t index = 2;
  const bool marked = bytes[index] >= '<' && bytes[index] <= '?';
  if (marked) ++index;
  const std::size_t parametersStart = index;
  while (index < size && index < kLongestSequence && IsParameter(bytes[index])) ++index;
  const std::size_t parametersEnd = index;
  if (marked || index >= size || bytes[index] != '$') {
    while (index < size && index < kLongestSequence && IsIntermediate(bytes[index])) ++index;
  }
  if (index >= kLongestSequence) return Broken(index, true);
  if (index >= size) return timedOut ? Broken(size) : Incomplete();
  const std::uint8_t final = bytes[index];
  // A byte that cannot continue the sequence cuts it off: what came before it
  // is dropped, or is a lone Esc when the bracket stood alone.
  if (final < 0x20 || final > 0x7E) return index == 2 ? LoneEsc() : Broken(index);
  if (IsParameter(final)) return SequenceRest(bytes, index, timedOut);
  return {.kind = Kind::kCsi,
          .length = index + 1,
          .privateMarker = marked ? bytes[2] : std::uint8_t{0},
          .parameters = bytes.subspan(parametersStart, parametersEnd - parametersStart),
          .intermediates = bytes.subspan(parametersEnd, index - parametersEnd),
          .final = final};
}

// ESC O ...
InputToken Ss3(Bytes bytes, bool timedOut) {
  const std::size_t size = bytes.size();
  if (size == 2) return timedOut ? LoneEsc() : Incomplete();
  std::size_t index = 2;
  while (index < size && index < kLongestSequence &&
         ((bytes[index] >= '0' && bytes[index] <= '9') || bytes[index] == ';')) {
    ++index;
  }
  if (index >= kLongestSequence) return Broken(index, true);
  if (index >= size) return timedOut ? Broken(size) : Incomplete();
  if (!IsFinal(bytes[index])) return Broken(index);
  return {.kind = Kind::kSs3,
          .length = index + 1,
          .parameters = bytes.subspan(2, index - 2),
          .final = bytes[index]};
}

// ESC P, ESC ] or ESC _ ..., up to its terminator.
InputToken String(Bytes bytes, bool timedOut) {
  const std::uint8_t introducer = bytes[1];
  for (std::size_t index = 2; index < bytes.size() && index < kLongestString; ++index) {
    const std::uint8_t byte = bytes[index];
    const bool bell = byte == kBell && introducer == ']';
    if (!bell && byte != kEsc) continue;
    if (byte == kEsc) {
      if (index + 1 >= bytes.size()) break;
      if (bytes[index + 1] != '\\') return LoneEsc();
    }
    return {.kind = Kind::kString,
            .length = index + (bell ? 1 : 2),
            .introducer = introducer,
            .text = bytes.subspan(2, index - 2)};
  }
  if (bytes.size() >= kLongestString || timedOut) return LoneEsc();
  return Incomplete();
}

InputToken Character(Bytes bytes, bool timedOut) {
  const Utf8Character character = DecodeUtf8(bytes);
  switch (character.status) {
    case Utf8Character::Status::kComplete:
      return {
          .kind = Kind::kCharacter, .length = character.length, .codePoint = character.codePoint};
    case Utf8Character::Status::kIncomplete:
      return timedOut ? Broken(character.length) : Incomplete();
    case Utf8Character::Status::kBroken:
      break;
  }
  return Broken(character.length);
}

}  // namespace

InputToken NextInputToken(std::span<const std::uint8_t> bytes, bool timedOut, bool insideSequence) {
  assert(!bytes.empty());
  if (insideSequence) {
    std::size_t index = 0;
    while (index < bytes.size() && IsInside(bytes[index])) ++index;
    if (index >= bytes.size()) return Broken(index, !timedOut);
    if (IsFinal(bytes[index])) return Broken(index + 1);
    if (index > 0) return Broken(index);
  }
  const std::uint8_t first = bytes[0];
  if (first >= 0x80) return Character(bytes, timedOut);
  if (first != kEsc) return Byte(first);
  if (bytes.size() == 1) return timedOut ? LoneEsc() : Incomplete();
  switch (bytes[1]) {
    case '[':
      return Csi(bytes, timedOut);
    case 'O':
      return Ss3(bytes, timedOut);
    case 'P':
    case ']':
    case '_':
      return String(bytes, timedOut);
    default:
      return LoneEsc();
  }
}

}  // namespace kelvane
