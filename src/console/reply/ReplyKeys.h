#pragma once

#include <cstdint>

#include "console/keys/Key.h"

namespace kelvane {

// What a key does to the reply being typed.
enum class ReplyAction : std::uint8_t {
  kType,  // the key's byte is a typed character
  kEnter,
  kBackspace,
  kDelete,
  kEraseAll,
  kEraseToEnd,
  kHome,
  kEnd,
  kLeft,
  kRight,
  kWordLeft,
  kWordRight,
  kTab,
  kToggleInsert,
  kToggleSoftKeys,
  kBreak,
  kBeep,
  kNothing,
};

struct KeyAction {
  ReplyAction action = ReplyAction::kNothing;
  // Keys that end insert mode before they act.
  bool insertOff = false;
  // kType: the byte typed.
  std::uint8_t byte = 0;
  bool operator==(const KeyAction&) const = default;
};

// The line editor's key table. Shift does not change a cursor key; Alt with a
// cursor or editing key means nothing.
KeyAction ActionOf(const Key& key);

}  // namespace kelvane
