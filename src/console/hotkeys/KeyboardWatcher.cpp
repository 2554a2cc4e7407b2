/*
 * Sorts key strokes into those withheld and those left for the program, for which WatchKeyStroke
 * returns false. Requests are only queued in the caller's state, to be acted on later. Each stroke
 * is therefore judged by the pause that the queue leads to.
 */
#include "console/hotkeys/KeyboardWatcher.h"

#include <algorithm>

namespace kelvane {
namespace {

void Note(WatcherState& state, HotKeyRequest request) {
  state.requests.push_back(request);
  state.requestNoted = true;
}

bool IsPauseKey(const Key& key) {
  return (key.name == KeyName::kNumLock && key.modifiers.ctrl) || key.name == KeyName::kPause;
}

// The keys that neither end a pause nor reach the program during it.
bool ChangesNothingDuringPause(const Key& key) {
  switch (key.name) {
    case KeyName::kInsert:
    case KeyName::kCapsLock:
    case KeyName::kNumLock:
    case KeyName::kScrollLock:
      return true;
    case KeyName::kBreak:
      return key.modifiers.ctrl;
    default:
      return false;
  }
}

}  // namespace

// With paused false and kPause, kPrinterEcho queued, the echo is skipped and the result is true,
// so a letter typed next already ends that pause.
bool PauseAhead(const WatcherState& state) {
  const auto last = std::find_if(state.requests.rbegin(), state.requests.rend(), [](auto request) {
    return request != HotKeyRequest::kPrinterEcho;
  });
  return last == state.requests.rend() ? state.paused : *last == HotKeyRequest::kPause;
}

bool IsHotKeyStroke(const Key& key) {
  WatcherState outsideAPause;
  // Ctrl+PrintScreen returns false here yet notes a request, so the note is tested too, after the
  // call.
  return WatchKeyStroke(outsideAPause, key) || outsideAPause.requestNoted;
}

bool WatchKeyStroke(WatcherState& state, const Key& key) {
  const Modifiers modifiers = key.modifiers;
  const bool paused = PauseAhead(state);
  if (IsPauseKey(key)) {
    if (!modifiers.alt && !paused) Note(state, HotKeyRequest::kPause);
    return true;
  }
  if (key.name == KeyName::kBreak && modifiers.ctrl && modifiers.alt) return true;
  if (key.name == KeyName::kPrintScreen && modifiers.ctrl) {
    Note(state, HotKeyRequest::kPrinterEcho);
    return paused;
  }
  if (!paused) return false;
  if (ChangesNothingDuringPause(key)) return true;
  // This break reaches the program and leaves the pause on.
  if (key.name == KeyName::kBreak) return false;
  Note(state, HotKeyRequest::kEndPause);
  return true;
}

}  // namespace kelvane
