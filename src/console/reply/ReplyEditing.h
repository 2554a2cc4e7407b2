#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/reply/ReplyKeys.h"

namespace kelvane {

// The reply being typed, as plain data: the line, the cursor in it, insert
// mode and the characters typed ahead that are not in the line yet.
struct ReplyState {
  std::string line;
  std::size_t cursorIndex = 0;
  bool insertMode = false;
  std::string typeAhead;
  bool operator==(const ReplyState&) const = default;
};

// What one step of editing asks of the screen.
struct ReplyEdit {
  enum class Outcome : std::uint8_t { kGoOn, kEnter, kBreak, kToggleSoftKeys };
  Outcome outcome = Outcome::kGoOn;
  bool beep = false;
  // The first byte of the line that may show differently; nullopt: none.
  std::optional<std::size_t> redrawFrom;
  // Where that drawing may stop: nullopt for the end of the line and over
  // what is left of a longer earlier version (the rest of the line moved);
  // otherwise the end of the bytes typed over, the rest being unchanged.
  std::optional<std::size_t> redrawTo;
  bool operator==(const ReplyEdit&) const = default;
};

struct ReplyStep {
  ReplyState state;
  ReplyEdit edit;
  bool operator==(const ReplyStep&) const = default;
};

inline constexpr std::size_t kLongestReply = 255;
inline constexpr std::size_t kTypeAheadSize = 16;

// A typed character goes into the type-ahead; a full type-ahead is emptied
// into the line first.
ReplyStep TypeAhead(ReplyState state, std::uint8_t byte);
// The characters typed ahead go into the line in one group at the cursor:
// inserted in insert mode, else over the bytes under the cursor, extending the
// line past its end; a group that would make the line longer than 255 bytes
// is dropped with a beep.
ReplyStep EmptyTypeAhead(ReplyState state);
// Any other key, once the type-ahead is empty: switches insert mode off first
// for the keys that do, then acts as the key table says.
ReplyStep ApplyKey(ReplyState state, const KeyAction& key);

// The same three on a state in place, for the line editor, which keeps one
// state for the whole reply; each gives what its step asks of the screen.
ReplyEdit TypeAheadInPlace(ReplyState& state, std::uint8_t byte);
ReplyEdit EmptyTypeAheadInPlace(ReplyState& state);
ReplyEdit ApplyKeyInPlace(ReplyState& state, const KeyAction& key);

}  // namespace kelvane
