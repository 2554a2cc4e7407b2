/*
 * Checks ActionOf as a plain lookup from one key press to one KeyAction, with no state carried
 * between presses. Keys come from the helper builders, with or without a modifier, and each row
 * compares the complete action, so a change to any of its members shows.
 */
#include <gtest/gtest.h>

#include "console/reply/ReplyKeys.h"

namespace kelvane {
namespace {

// The flags are positional: shift, control, alt. Reordering the members of Modifiers would still
// compile here but give these constants other meanings.
constexpr Modifiers kCtrl{false, true, false};
constexpr Modifiers kAlt{false, false, true};
constexpr Modifiers kShift{true, false, false};

TEST(ActionOf, LooksEveryKeyUpOnce) {
  struct Case {
    const char* name;
    Key key;
    KeyAction action;
  };
  // The last member of an action carries a byte only for kType and is 0 otherwise. The same number
  // can mean two things: 13 as a byte key is Enter, while 13 as a kGlyph key is typed.
  const Case cases[] = {
      {"a character", ByteKey('a'), {ReplyAction::kType, false, 'a'}},
      {"a high byte", ByteKey(0xDB), {ReplyAction::kType, false, 0xDB}},
      {"NUL means nothing", ByteKey(0), {ReplyAction::kNothing, false, 0}},
      {"Ctrl-A is typed", ByteKey(1), {ReplyAction::kType, false, 1}},
      {"Ctrl-B", ByteKey(2), {ReplyAction::kWordLeft, true, 0}},
      {"Ctrl-C", ByteKey(3), {ReplyAction::kBreak, true, 0}},
      {"Ctrl-G beeps", ByteKey(7), {ReplyAction::kBeep, false, 0}},
      {"Backspace", ByteKey(8), {ReplyAction::kBackspace, false, 0}},
      {"Ctrl-J", ByteKey(10), {ReplyAction::kNothing, true, 0}},
      {"Enter", ByteKey(13), {ReplyAction::kEnter, true, 0}},
      {"Ctrl-T", ByteKey(20), {ReplyAction::kToggleSoftKeys, false, 0}},
      {"Esc", ByteKey(27), {ReplyAction::kEraseAll, true, 0}},
      {"Ctrl-\\", ByteKey(28), {ReplyAction::kRight, true, 0}},
      {"Alt with a letter beeps", ByteKey('q', kAlt), {ReplyAction::kBeep, false, 0}},
      {"Alt with a comma means nothing", ByteKey(',', kAlt), {ReplyAction::kNothing, false, 0}},
      {"a control byte's glyph is typed",
       Key{KeyName::kGlyph, 13, 0, {}},
       {ReplyAction::kType, false, 13}},
      {"Shift-Left is Left", NamedKey(KeyName::kLeft, kShift), {ReplyAction::kLeft, true, 0}},
      {"Ctrl-Left", NamedKey(KeyName::kLeft, kCtrl), {ReplyAction::kWordLeft, true, 0}},
      {"Ctrl-Right", NamedKey(KeyName::kRight, kCtrl), {ReplyAction::kWordRight, true, 0}},
      {"Alt-Right", NamedKey(KeyName::kRight, kAlt), {ReplyAction::kNothing, false, 0}},
      {"Ctrl-End", NamedKey(KeyName::kEnd, kCtrl), {ReplyAction::kEraseToEnd, true, 0}},
      {"Ctrl-Home beeps", NamedKey(KeyName::kHome, kCtrl), {ReplyAction::kBeep, false, 0}},
      {"Insert", NamedKey(KeyName::kInsert), {ReplyAction::kToggleInsert, false, 0}},
      {"F1", FunctionKey(1), {ReplyAction::kNothing, false, 0}},
      {"Shift-F1 beeps", FunctionKey(1, kShift), {ReplyAction::kBeep, false, 0}},
      {"the break key", NamedKey(KeyName::kBreak), {ReplyAction::kBreak, true, 0}},
  };
  for (const Case& c : cases) {
    // Without the name, a failure would show only two actions, not the row they belong to.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ActionOf(c.key), c.action);
  }
}

}  // namespace
}  // namespace kelvane
