/*
 * Checks the editing rules of a reply as plain functions from one state to the next, with no
 * screen or keyboard. ApplyKey, EmptyTypeAhead and TypeAhead each take a ReplyState and return a
 * step: the new state, and an edit saying what to redraw, whether to beep and whether the caller
 * has something else to do. Typed characters wait in the state until a group is emptied into the
 * line. Tests compare the state and the edit in full, so an unneeded redraw fails just as a wrong
 * line does.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/reply/ReplyEditing.h"

namespace kelvane {
namespace {

// The second field makes the key end insert mode: a case that starts with insert on and uses Off
// expects it off afterwards.
constexpr KeyAction Off(ReplyAction action) { return {action, true, 0}; }
// Leaves insert mode as it was. Keys that edit in either mode use this, and so does kToggleInsert,
// which changes the mode itself.
constexpr KeyAction Keep(ReplyAction action) { return {action, false, 0}; }

// A state with nothing typed ahead. The cursor is a byte index from 0 up to the length of the
// line, where the length means behind the last byte.
ReplyState State(std::string line, std::size_t cursor, bool insert = false) {
  return ReplyState{std::move(line), cursor, insert, ""};
}

// The range runs from the first index up to, but not including, the second: From(2, 3) is the
// single cell 2. With no end given, everything from the start on is shown again, which is needed
// when the rest of the line moves or gets shorter.
ReplyEdit From(std::size_t from, std::optional<std::size_t> to = std::nullopt) {
  ReplyEdit edit;
  edit.redrawFrom = from;
  edit.redrawTo = to;
  return edit;
}

// An edit that redraws nothing and passes a result on to the caller.
ReplyEdit Outcome(ReplyEdit::Outcome outcome) {
  ReplyEdit edit;
  edit.outcome = outcome;
  return edit;
}

ReplyEdit Beep() {
  ReplyEdit edit;
  edit.beep = true;
  return edit;
}

// Every editing key: the state before, the key, the state after and what the
// screen must show of it.
TEST(ApplyKey, ActsAsTheKeyTableSays) {
  // An empty edit in a case means that the text on the screen is already right, as when only the
  // cursor or the mode changes.
  struct Case {
    const char* name;
    ReplyState before;
    KeyAction key;
    ReplyState after;
    ReplyEdit edit;
  };
  const std::string full(kLongestReply, 'x');
  // Tab from index 3 goes to the stop at 8. When overwriting, it replaces the five bytes d to h
  // and leaves i and j, so only cells 3 to 7 are redrawn; in insert mode at index 0 it puts in
  // eight blanks and the rest moves. Word left from the t of "one, two" skips the comma and the
  // blank and stops at 0, the start of the word before.
  const Case cases[] = {
      {"Enter ends insert mode", State("ab", 1, true), Off(ReplyAction::kEnter), State("ab", 1),
       Outcome(ReplyEdit::Outcome::kEnter)},
      {"Backspace", State("abc", 2), Keep(ReplyAction::kBackspace), State("ac", 1), From(1)},
      {"Backspace at the start deletes under the cursor", State("abc", 0),
       Keep(ReplyAction::kBackspace), State("bc", 0), From(0)},
      {"Backspace on an empty line", State("", 0), Keep(ReplyAction::kBackspace), State("", 0), {}},
      {"Backspace keeps insert mode", State("ab", 2, true), Keep(ReplyAction::kBackspace),
       State("a", 1, true), From(1)},
      {"Delete", State("abc", 1), Keep(ReplyAction::kDelete), State("ac", 1), From(1)},
      {"Delete at the end", State("abc", 3), Keep(ReplyAction::kDelete), State("abc", 3), {}},
      {"Erase all", State("abc", 2, true), Off(ReplyAction::kEraseAll), State("", 0), From(0)},
      {"Erase to the end", State("abcd", 1), Off(ReplyAction::kEraseToEnd), State("a", 1), From(1)},
      {"Home", State("abc", 2), Off(ReplyAction::kHome), State("abc", 0), {}},
      {"End", State("abc", 0), Off(ReplyAction::kEnd), State("abc", 3), {}},
      {"Left at the start", State("ab", 0), Off(ReplyAction::kLeft), State("ab", 0), {}},
      {"Right", State("ab", 0), Off(ReplyAction::kRight), State("ab", 1), {}},
      {"Right at the end types a blank", State("ab", 2), Off(ReplyAction::kRight), State("ab ", 3),
       From(2, 3)},
      {"Right at the end of a full line beeps", State(full, kLongestReply),
       Off(ReplyAction::kRight), State(full, kLongestReply), Beep()},
      {"word left over separators",
       State("one, two", 5),
       Off(ReplyAction::kWordLeft),
       State("one, two", 0),
       {}},
      {"word left with none before",
       State("  x", 2),
       Off(ReplyAction::kWordLeft),
       State("  x", 0),
       {}},
      {"word right to the next word",
       State("one two three", 1),
       Off(ReplyAction::kWordRight),
       State("one two three", 4),
       {}},
      {"word right to the end",
       State("one two", 5),
       Off(ReplyAction::kWordRight),
       State("one two", 7),
       {}},
      {"Tab overwrites to the next stop", State("abcdefghij", 3), Keep(ReplyAction::kTab),
       State("abc     ij", 8), From(3, 8)},
      {"Tab inserts in insert mode", State("ab", 0, true), Keep(ReplyAction::kTab),
       State("        ab", 8, true), From(0)},
      {"Insert switches the mode",
       State("a", 0),
       Keep(ReplyAction::kToggleInsert),
       State("a", 0, true),
       {}},
      {"the soft-key line", State("a", 1, true), Keep(ReplyAction::kToggleSoftKeys),
       State("a", 1, true), Outcome(ReplyEdit::Outcome::kToggleSoftKeys)},
      {"break goes to the end", State("abc", 1, true), Off(ReplyAction::kBreak), State("abc", 3),
       Outcome(ReplyEdit::Outcome::kBreak)},
      {"a beeping key keeps insert mode", State("a", 1, true), Keep(ReplyAction::kBeep),
       State("a", 1, true), Beep()},
      {"nothing ends insert mode",
       State("a", 1, true),
       Off(ReplyAction::kNothing),
       State("a", 1),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReplyStep step = ApplyKey(c.before, c.key);
    EXPECT_EQ(step.state, c.after);
    EXPECT_EQ(step.edit, c.edit);
  }
}

TEST(TypeAhead, GroupsGoInWholeAtTheCursorOrNotAtAll) {
  struct Case {
    const char* name;
    ReplyState before;
    ReplyState after;
    ReplyEdit edit;
  };
  // Two bytes short of the limit, so a group of two just fits and a group of three does not.
  const std::string almost(kLongestReply - 2, 'x');
  // Overwriting "XYZ" at index 1 of "ab" replaces b and adds two bytes, so the redraw ends at 4.
  // When inserting, b moves as well, and the redraw has no end. A group that is refused is also
  // removed from the waiting characters, so it cannot come back with the next key.
  const Case cases[] = {
      {"nothing typed ahead", State("ab", 1), State("ab", 1), {}},
      {"overwriting changes the bytes typed over",
       {"abcd", 1, false, "XY"},
       State("aXYd", 3),
       From(1, 3)},
      {"overwriting extends the line", {"ab", 1, false, "XYZ"}, State("aXYZ", 4), From(1, 4)},
      {"inserting moves the rest", {"ab", 1, true, "XY"}, State("aXYb", 3, true), From(1)},
      {"a group that would pass 255 bytes is dropped",
       {almost, almost.size(), false, "abc"},
       State(almost, almost.size()),
       Beep()},
      {"a group that just fits",
       {almost, almost.size(), false, "ab"},
       State(almost + "ab", kLongestReply),
       From(almost.size(), kLongestReply)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReplyStep step = EmptyTypeAhead(c.before);
    EXPECT_EQ(step.state, c.after);
    EXPECT_EQ(step.edit, c.edit);
  }

  // Sixteen characters wait; the seventeenth empties them into the line first.
  ReplyState state;
  // Each state is moved into the call and then replaced by the one returned, so the moved-from
  // object is not read. The empty edit shows that a waiting character needs no redraw yet.
  for (int typed = 0; typed < 16; ++typed) {
    const ReplyStep step = TypeAhead(std::move(state), 'a');
    EXPECT_EQ(step.edit, ReplyEdit{});
    state = step.state;
  }
  EXPECT_EQ(state.line, "");
  // The sixteen a's go in as one group at index 0, which moves the cursor to 16 and redraws cells
  // 0 to 15. The b is not in the line yet: it starts the next group.
  const ReplyStep seventeenth = TypeAhead(std::move(state), 'b');
  EXPECT_EQ(seventeenth.state, (ReplyState{std::string(16, 'a'), 16, false, "b"}));
  EXPECT_EQ(seventeenth.edit, From(0, 16));
}

}  // namespace
}  // namespace kelvane
