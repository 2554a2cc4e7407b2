// Feeds arbitrary terminal input to the tokenizer of terminal input, token by
// token as the key decoder and the answer scanner walk it. Checks that every
// token takes between one byte and all of them, that only bytes that may go on
// ask for more and never once the wait is over, that a token's parts lie
// inside the bytes it took and are of the bytes the grammar allows, and that a
// token does not change when more bytes follow, so the way the input is cut
// into reads cannot change the tokens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/keys/InputTokens.h"

namespace {

using kelvane::InputToken;
using kelvane::NextInputToken;
using Kind = InputToken::Kind;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Within(std::span<const std::uint8_t> part, std::span<const std::uint8_t> taken) {
  return part.empty() ||
         (part.data() >= taken.data() && part.data() + part.size() <= taken.data() + taken.size());
}

template <typename Predicate>
bool All(std::span<const std::uint8_t> part, Predicate predicate) {
  for (const std::uint8_t byte : part) {
    if (!predicate(byte)) return false;
  }
  return true;
}

void CheckWellFormed(const InputToken& token, std::span<const std::uint8_t> bytes) {
  if (token.kind == Kind::kIncomplete) {
    Require(token.length == 0);
    return;
  }
  Require(token.length >= 1 && token.length <= bytes.size());
  const std::span<const std::uint8_t> taken = bytes.first(token.length);
  Require(Within(token.parameters, taken) && Within(token.intermediates, taken) &&
          Within(token.text, taken));
  switch (token.kind) {
    case Kind::kByte:
      Require(token.length == 1 && token.byte == bytes[0] && token.byte < 0x80);
      break;
    case Kind::kCharacter:
      Require(token.length >= 2 && token.length <= 4 && token.codePoint >= 0x80);
      break;
    case Kind::kCsi:
      Require(All(token.parameters, [](std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }));
      Require(All(token.intermediates, [](std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }));
      Require((token.final >= 0x40 && token.final <= 0x7E) || token.final == '$');
      Require(bytes[token.length - 1] == token.final);
      break;
    case Kind::kSs3:
    case Kind::kLinuxConsole:
      Require(token.final >= 0x40 && token.final <= 0x7E);
      Require(bytes[token.length - 1] == token.final);
      break;
    case Kind::kString:
      Require(token.introducer == 'P' || token.introducer == ']');
      break;
    default:
      break;
  }
}

bool Same(const InputToken& a, const InputToken& b) {
  return a.kind == b.kind && a.length == b.length && a.byte == b.byte &&
         a.codePoint == b.codePoint && a.privateMarker == b.privateMarker &&
         a.parameters.size() == b.parameters.size() &&
         a.intermediates.size() == b.intermediates.size() && a.final == b.final &&
         a.introducer == b.introducer && a.text.size() == b.text.size() &&
         a.sequenceGoesOn == b.sequenceGoesOn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  bool insideSequence = false;
  while (!input.empty()) {
    const InputToken waiting = NextInputToken(input, false, insideSequence);
    CheckWellFormed(waiting, input);
    const InputToken timedOut = NextInputToken(input, true, insideSequence);
    Require(timedOut.kind != Kind::kIncomplete);
    CheckWellFormed(timedOut, input);
    const InputToken& taken = waiting.kind == Kind::kIncomplete ? timedOut : waiting;
    if (waiting.kind != Kind::kIncomplete) {
      // The same token from every shorter piece that already gave one.
      for (std::size_t cut = 1; cut < input.size() && cut < 100; ++cut) {
        const InputToken piece = NextInputToken(input.first(cut), false, insideSequence);
        if (piece.kind == Kind::kIncomplete) continue;
        Require(Same(piece, waiting) || (piece.kind == Kind::kBroken && piece.sequenceGoesOn &&
                                         piece.length == cut && waiting.kind == Kind::kBroken));
      }
    }
    insideSequence = taken.sequenceGoesOn;
    input = input.subspan(taken.length);
  }
  return 0;
}
