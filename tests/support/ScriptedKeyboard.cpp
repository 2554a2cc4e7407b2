#include "support/ScriptedKeyboard.h"

#include <utility>

namespace kelvane {

namespace {

const char* NameOf(KeyName name) {
  switch (name) {
    case KeyName::kByte:
      return "Byte";
    case KeyName::kUp:
      return "Up";
    case KeyName::kDown:
      return "Down";
    case KeyName::kLeft:
      return "Left";
    case KeyName::kRight:
      return "Right";
    case KeyName::kHome:
      return "Home";
    case KeyName::kEnd:
      return "End";
    case KeyName::kPageUp:
      return "PageUp";
    case KeyName::kPageDown:
      return "PageDown";
    case KeyName::kInsert:
      return "Insert";
    case KeyName::kDelete:
      return "Delete";
    case KeyName::kFunction:
      return "F";
    case KeyName::kShiftTab:
      return "ShiftTab";
    case KeyName::kCtrl2:
      return "Ctrl2";
    case KeyName::kBreak:
      return "Break";
    case KeyName::kNumLock:
      return "NumLock";
    case KeyName::kScrollLock:
      return "ScrollLock";
    case KeyName::kCapsLock:
      return "CapsLock";
    case KeyName::kPrintScreen:
      return "PrintScreen";
    case KeyName::kPause:
      return "Pause";
    case KeyName::kGlyph:
      return "Glyph";
    case KeyName::kNoGlyph:
      return "NoGlyph";
  }
  return "?";
}

}  // namespace

void PrintTo(const Key& key, std::ostream* out) {
  if (key.modifiers.shift) *out << "Shift-";
  if (key.modifiers.ctrl) *out << "Ctrl-";
  if (key.modifiers.alt) *out << "Alt-";
  *out << NameOf(key.name);
  if (key.name == KeyName::kFunction) *out << int{key.number};
  if (key.name == KeyName::kByte || key.name == KeyName::kGlyph)
    *out << "(" << int{key.byte} << ")";
}

namespace testing {

ScriptedKeyboard& ScriptedKeyboard::Press(Key key) {
  script.push_back({key, false});
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Type(std::string_view bytes) {
  for (char byte : bytes) Press(ByteKey(static_cast<std::uint8_t>(byte)));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Pause() {
  if (!script.empty()) script.back().endsBurst = true;
  return *this;
}

std::optional<Key> ScriptedKeyboard::ReadKey() {
  if (waitingForOperator || script.empty()) {
    ++waits;
    if (onWait) onWait();
  }
  if (script.empty()) return std::nullopt;
  const Entry entry = script.front();
  script.pop_front();
  waitingForOperator = entry.endsBurst;
  return entry.key;
}

bool ScriptedKeyboard::KeyWaiting() { return !waitingForOperator && !script.empty(); }

void ScriptedKeyboard::DiscardTypeAhead() {
  ++discards;
  if (waitingForOperator) return;
  while (!script.empty()) {
    const bool last = script.front().endsBurst;
    script.pop_front();
    if (last) break;
  }
  waitingForOperator = true;
}

}  // namespace testing
}  // namespace kelvane
