#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "console/keys/Key.h"

namespace kelvane {

// The key of a typed character: its code page 437 byte, a glyph key for the
// bytes below 32 (typed as that byte, never acting as a control key), or
// kNoGlyph for a character that code page 437 lacks.
Key CharacterKey(char32_t character);

// The key that a key report of the kitty keyboard protocol stands for,
// CSI code[:shifted[:base]] [; modifiers[:event] [; text]] u, given the bytes
// between CSI and the final u. The keys come out as the PC keyboard has them:
//   Esc, Enter, Tab and Backspace with their Shift, Ctrl and Alt forms (Ctrl+
//   Enter is line feed, Ctrl+Backspace 127, Shift+Tab the back tab);
//   Ctrl with a letter its control byte, and Ctrl with 2 6 - [ \ ] and the
//   space bar the PC's Ctrl-2, 30, 31, 27, 28, 29 and blank;
//   Alt with a key that key with Alt (Alt+Shift with a letter the capital);
//   the keypad's digits and signs as typed characters, its cursor and editing
//   keys as those keys;
//   Caps Lock, Num Lock, Scroll Lock, Print Screen and Pause with their
//   modifiers, Ctrl+Pause and Ctrl+Scroll Lock being the break key (kBreak with
//   Ctrl, as the PC's Break is Ctrl with the Scroll Lock key);
//   any other character as typed text (its shifted form when the report gives one).
// Shift, Alt and Ctrl are the protocol's bits 1, 2 (or Meta, 32) and 4; Super,
// Hyper and the lock states do not count. nullopt, so the report is dropped:
// a key release, a modifier key on its own, a key the PC keyboard does not
// have (F13 and beyond, media keys, Menu, Ctrl with a key that gives no byte),
// or a report that names no key.
std::optional<Key> DecodeKittyKey(std::span<const std::uint8_t> parameters);

}  // namespace kelvane
