#include "console/keys/TerminalKeyboard.h"

#include <utility>

#include "common/Deadline.h"
#include "common/SignalNotes.h"
#include "console/keys/KeyDecoder.h"

namespace kelvane {
namespace {

// How long the rest of a key's sequence may take after its first byte.
constexpr int kSequenceWaitMs = 50;

}  // namespace

TerminalKeyboard::TerminalKeyboard(InputBytes& inputBytes, std::function<void()> signalAction)
    : input(inputBytes), onSignal(std::move(signalAction)) {}

bool TerminalKeyboard::TakeBreak() {
  if (TakeBreakRequest()) breakPending = true;
  if (!breakPending) return false;
  breakPending = false;
  DiscardTypeAhead();
  return true;
}

bool TerminalKeyboard::ReadByte(int timeoutMs) {
  const Deadline deadline = Deadline::After(timeoutMs);
  for (;;) {
    const InputBytes::Result result = input.Next(deadline.MillisecondsLeft());
    switch (result.status) {
      case InputBytes::Status::kByte:
        held.push_back(result.byte);
        return true;
      case InputBytes::Status::kEnded:
        ended = true;
        return false;
      case InputBytes::Status::kTimedOut:
        break;
    }
    // A wait without limit ends only for a signal; a timed wait may have been
    // cut short by one too.
    if (TakeBreakRequest()) {
      breakPending = true;
      return false;
    }
    if (onSignal) onSignal();
    if (deadline.Passed()) return false;
  }
}

bool TerminalKeyboard::DecodeHeld() {
  while (!held.empty()) {
    const KeyDialect dialect = input.Dialect();
    DecodedInput decoded = DecodeKey(held, ended, dialect, insideSequence);
    while (decoded.kind == DecodedInput::Kind::kIncomplete) {
      const bool more = ReadByte(kSequenceWaitMs);
      if (breakPending) return false;
      decoded = DecodeKey(held, !more, dialect, insideSequence);
    }
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(decoded.length));
    insideSequence = decoded.sequenceGoesOn;
    if (decoded.kind == DecodedInput::Kind::kKey) {
      ready = decoded.key;
      return true;
    }
    // The rest of an endless sequence is dropped as it comes, not held; it
    // gets the same short wait as the rest of any sequence.
    if (insideSequence && held.empty() && !ReadByte(kSequenceWaitMs)) {
      insideSequence = false;
      if (breakPending) return false;
    }
  }
  return false;
}

std::optional<Key> TerminalKeyboard::ReadKey() {
  for (;;) {
    if (TakeBreak()) return NamedKey(KeyName::kBreak);
    if (ready || DecodeHeld()) return std::exchange(ready, std::nullopt);
    if (breakPending) continue;
    if (ended) return std::nullopt;
    ReadByte(-1);
  }
}

bool TerminalKeyboard::KeyWaiting() {
  for (;;) {
    if (breakPending || ready) return true;
    if (TakeBreakRequest()) {
      breakPending = true;
      return true;
    }
    if (DecodeHeld()) return true;
    if (breakPending) return true;
    if (ended || !ReadByte(0)) return breakPending;
  }
}

void TerminalKeyboard::DiscardTypeAhead() {
  held.clear();
  insideSequence = false;
  ready.reset();
  input.Discard();
}

}  // namespace kelvane
