// Feeds arbitrary terminal input to the key decoder. Checks that every answer
// takes between one byte and all of them, that only an unfinished sequence
// asks for more and never once the wait is over, that keys are well formed,
// and that an answer does not change when more bytes follow, so the way the
// input is cut into reads cannot change the keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/keys/KeyDecoder.h"

namespace {

using kelvane::DecodedInput;
using kelvane::DecodeKey;
using kelvane::KeyName;

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckWellFormed(const DecodedInput& decoded, std::size_t size) {
  if (decoded.kind == DecodedInput::Kind::kIncomplete) return;
  Require(decoded.length >= 1 && decoded.length <= size);
  if (decoded.kind != DecodedInput::Kind::kKey) return;
  const kelvane::Key& key = decoded.key;
  if (key.name == KeyName::kByte) Require(key.byte != 0);
  if (key.name == KeyName::kGlyph) Require(key.byte >= 1 && key.byte < 32);
  if (key.name == KeyName::kFunction) Require(key.number >= 1 && key.number <= 12);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the terminal's erase character and whether the kitty
  // keyboard protocol is on.
  static constexpr std::uint8_t kErase[] = {0x7F, 0x08, 0x00, 0x15};
  const kelvane::KeyDialect dialect{kErase[data[0] % 4],
                                    (data[0] & 4) != 0 ? kelvane::SequenceDialect::kKeyProtocol
                                                       : kelvane::SequenceDialect::kCommon};
  std::span<const std::uint8_t> input(data + 1, size - 1);
  bool insideSequence = false;
  while (!input.empty()) {
    const DecodedInput waiting = DecodeKey(input, false, dialect, insideSequence);
    CheckWellFormed(waiting, input.size());
    const DecodedInput timedOut = DecodeKey(input, true, dialect, insideSequence);
    Require(timedOut.kind != DecodedInput::Kind::kIncomplete);
    CheckWellFormed(timedOut, input.size());
    if (waiting.kind != DecodedInput::Kind::kIncomplete) {
      // The same answer from every shorter piece that already gave one.
      for (std::size_t cut = 1; cut < input.size() && cut < 40; ++cut) {
        const DecodedInput piece = DecodeKey(input.first(cut), false, dialect, insideSequence);
        if (piece.kind == DecodedInput::Kind::kIncomplete) continue;
        // The rest of an endless sequence is dropped as far as it has come.
        if (insideSequence && piece.sequenceGoesOn && piece.length == cut) continue;
        Require(piece.kind == waiting.kind && piece.length == waiting.length &&
                piece.key == waiting.key);
      }
      insideSequence = waiting.sequenceGoesOn;
      input = input.subspan(waiting.length);
    } else {
      insideSequence = timedOut.sequenceGoesOn;
      input = input.subspan(timedOut.length);
    }
  }
  return 0;
}
