/*
 * Edits a reply line held in a ReplyState, without touching screen or keyboard: each function
 * changes the state and returns a ReplyEdit telling what to redraw, whether to beep and how to go
 * on. Typed bytes collect in typeAhead and enter the line as a group through TypeGroup, which also
 * serves Tab and Right at the end of the line. The type-ahead must be emptied before
 * ApplyKeyInPlace runs. The cursor index stays between 0 and the line's length throughout.
 */
#include "console/reply/ReplyEditing.h"

#include <algorithm>
#include <cassert>
#include <string_view>

namespace kelvane {
namespace {

constexpr std::size_t kTabWidth = 8;

bool IsWordByte(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

// Where a word-wise move from `index` ends: backwards to the start of the word
// before it, forwards past the rest of the word and the non-word bytes after it.
std::size_t WordMove(std::string_view line, std::size_t index, bool forwards) {
  // In "ab, cd" a forward move from 0 passes "ab" and then ", " to stop at 4; a backward move from
  // 4 returns to 0.
  if (forwards) {
    while (index < line.size() && IsWordByte(line[index])) ++index;
    while (index < line.size() && !IsWordByte(line[index])) ++index;
  } else {
    while (index > 0 && !IsWordByte(line[index - 1])) --index;
    while (index > 0 && IsWordByte(line[index - 1])) --index;
  }
  return index;
}

ReplyEdit TypeGroup(ReplyState& state, std::string_view bytes) {
  std::string& line = state.line;
  const std::size_t length = line.size();
  // With 10 characters, the cursor at 8 and 5 bytes to type, inserting gives 15 and overwriting
  // 13.
  const std::size_t newLength =
      state.insertMode ? length + bytes.size() : std::max(length, state.cursorIndex + bytes.size());
  ReplyEdit edit;
  // A group that does not fit is refused whole: line and cursor stay as they were, and no part of
  // it is typed.
  if (newLength > kLongestReply) {
    edit.beep = true;
    return edit;
  }
  const std::size_t from = state.cursorIndex;
  if (state.insertMode) {
    line.insert(from, bytes);
  } else {
    // Overwriting takes out only what is there: with 2 characters left and 5 bytes, 2 are replaced
    // and the line grows by 3.
    line.replace(from, std::min(bytes.size(), length - from), bytes);
  }
  state.cursorIndex += bytes.size();
  edit.redrawFrom = from;
  // Overwriting changes only the cells typed over.
  if (!state.insertMode) edit.redrawTo = state.cursorIndex;
  return edit;
}

// An edit that changed the line from `from` on, the rest moving.
ReplyEdit ChangedFrom(std::size_t from) {
  ReplyEdit edit;
  edit.redrawFrom = from;
  return edit;
}

}  // namespace

// This and the next two work on their own copy of the state and return it with the edit; the
// InPlace forms change the caller's.
ReplyStep TypeAhead(ReplyState state, std::uint8_t byte) {
  ReplyStep step{std::move(state), {}};
  step.edit = TypeAheadInPlace(step.state, byte);
  return step;
}

ReplyStep EmptyTypeAhead(ReplyState state) {
  ReplyStep step{std::move(state), {}};
  step.edit = EmptyTypeAheadInPlace(step.state);
  return step;
}

ReplyStep ApplyKey(ReplyState state, const KeyAction& key) {
  ReplyStep step{std::move(state), {}};
  step.edit = ApplyKeyInPlace(step.state, key);
  return step;
}

ReplyEdit TypeAheadInPlace(ReplyState& state, std::uint8_t byte) {
  ReplyEdit edit;
  // A full buffer goes into the line first, and the returned edit describes that group; the new
  // byte itself is not in the line yet.
  if (state.typeAhead.size() == kTypeAheadSize) edit = EmptyTypeAheadInPlace(state);
  state.typeAhead.push_back(static_cast<char>(byte));
  return edit;
}

ReplyEdit EmptyTypeAheadInPlace(ReplyState& state) {
  if (state.typeAhead.empty()) return {};
  const std::string group = std::move(state.typeAhead);
  // A moved-from string has no specified content, so it is cleared explicitly.
  state.typeAhead.clear();
  return TypeGroup(state, group);
}

ReplyEdit ApplyKeyInPlace(ReplyState& s, const KeyAction& key) {
  // Bytes still waiting belong before this key; acting first would use a cursor and line that lack
  // them.
  assert(s.typeAhead.empty());
  ReplyEdit edit;
  std::string& line = s.line;
  const std::size_t length = line.size();
  // Done before the action, so that a Tab carrying this flag already overwrites.
  if (key.insertOff) s.insertMode = false;
  switch (key.action) {
    case ReplyAction::kEnter:
      edit.outcome = ReplyEdit::Outcome::kEnter;
      break;
    case ReplyAction::kBackspace:
      if (s.cursorIndex > 0) {
        --s.cursorIndex;
        line.erase(s.cursorIndex, 1);
        edit = ChangedFrom(s.cursorIndex);
      } else if (length > 0) {
        // With the cursor at the start, the first character goes instead: "abc" becomes "bc".
        line.erase(0, 1);
        edit = ChangedFrom(0);
      }
      break;
    case ReplyAction::kDelete:
      if (s.cursorIndex < length) {
        line.erase(s.cursorIndex, 1);
        edit = ChangedFrom(s.cursorIndex);
      }
      break;
    case ReplyAction::kEraseAll:
      line.clear();
      s.cursorIndex = 0;
      edit = ChangedFrom(0);
      break;
    case ReplyAction::kEraseToEnd:
      line.resize(s.cursorIndex);
      edit = ChangedFrom(s.cursorIndex);
      break;
    case ReplyAction::kHome:
      s.cursorIndex = 0;
      break;
    case ReplyAction::kEnd:
      s.cursorIndex = length;
      break;
    case ReplyAction::kLeft:
      if (s.cursorIndex > 0) --s.cursorIndex;
      break;
    case ReplyAction::kRight:
      if (s.cursorIndex < length) {
        ++s.cursorIndex;
      } else {
        // Past the end, Right types a space and so lengthens the line, or beeps when it is full.
        edit = TypeGroup(s, " ");
      }
      break;
    case ReplyAction::kWordLeft:
    case ReplyAction::kWordRight:
      s.cursorIndex = WordMove(line, s.cursorIndex, key.action == ReplyAction::kWordRight);
      break;
    case ReplyAction::kTab:
      // Fills up to the next multiple of 8: 3 spaces from 5, a full 8 from 8. In overwrite mode
      // they replace the characters there.
      edit = TypeGroup(s, std::string(kTabWidth - s.cursorIndex % kTabWidth, ' '));
      break;
    case ReplyAction::kToggleInsert:
      s.insertMode = !s.insertMode;
      break;
    case ReplyAction::kToggleSoftKeys:
      edit.outcome = ReplyEdit::Outcome::kToggleSoftKeys;
      break;
    case ReplyAction::kBreak:
      // The break text follows the reply: the cursor goes to its end.
      s.cursorIndex = length;
      edit.outcome = ReplyEdit::Outcome::kBreak;
      break;
    case ReplyAction::kBeep:
      edit.beep = true;
      break;
    // Typed bytes go through TypeAheadInPlace, so kType changes nothing here.
    case ReplyAction::kType:
    case ReplyAction::kNothing:
      break;
  }
  return edit;
}

}  // namespace kelvane
