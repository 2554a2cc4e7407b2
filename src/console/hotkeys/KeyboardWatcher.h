#pragma once

#include "console/hotkeys/WatcherState.h"
#include "console/keys/Key.h"

namespace kelvane {

// The keyboard watcher's rules for one key stroke, as the PC keyboard has them.
// Returns true when the key is withheld from the program's keyboard; requests
// are noted in `state` (setting requestNoted).
//   The pause key: Ctrl+Num Lock, or Pause (which on the PC's enhanced keyboard
//   sends Ctrl+Num Lock), without Alt: withheld; notes a pause unless one is
//   in force. With Alt: withheld, nothing else.
//   Ctrl+Alt+Scroll Lock (the break key with Alt): withheld, nothing else.
//   Ctrl+PrtSc: notes a printer-echo request; withheld during a pause, else
//   passed on.
//   During a pause: Ins, Caps Lock, Num Lock, Scroll Lock and the break key
//   (Ctrl with the Scroll Lock key) are withheld and change nothing; a break
//   request sent from outside (SIGINT, the break key without Ctrl) is passed
//   on, to act at the next reply; every other key is withheld and notes the
//   request that ends the pause.
//   Every other key stroke is passed on unchanged.
// A pause counts as in force from the moment its request is noted, so keys
// that arrive together with the pause key are judged as during the pause.
// Shift, Ctrl and Alt pressed alone reach the program as no key at all, as
// the PC's keyboard puts none in its buffer for them: Ctrl and Shift pass and
// Alt is withheld without any key.
bool WatchKeyStroke(WatcherState& state, const Key& key);

// Whether the watcher, outside a pause, would take the key stroke for itself:
// it notes a request or is withheld.
bool IsHotKeyStroke(const Key& key);

// Whether a pause is in force or noted and not yet ended.
bool PauseAhead(const WatcherState& state);

}  // namespace kelvane
