/*
 * Checks the byte sequences the key helpers build for control, Alt, function and modified cursor
 * keys, and that keys without such a sequence are refused with std::invalid_argument.
 */
#include <gtest/gtest.h>

#include "harness/TerminalKeys.h"

namespace kelvane::testing::keys {
namespace {

TEST(TerminalKeys, SpellsKeysAsXtermSendsThem) {
  struct Case {
    std::string made;
    std::string bytes;
  };
  // The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so Ctrl with Shift gives the 6 in
  // "\x1b[24;6~".
  const Case cases[] = {
      {Ctrl('c'), "\x03"},
      {Ctrl('Z'), "\x1a"},
      {Ctrl('['), "\x1b"},
      {Ctrl('?'), "\x7f"},
      {Alt("x"), "\x1bx"},
      {FunctionKey(1), "\x1bOP"},
      {FunctionKey(4), "\x1bOS"},
      {FunctionKey(1, kShift), "\x1b[1;2P"},
      {FunctionKey(5), "\x1b[15~"},
      {FunctionKey(10), "\x1b[21~"},
      {FunctionKey(11), "\x1b[23~"},
      {FunctionKey(12, kCtrl | kShift), "\x1b[24;6~"},
      {WithModifiers(kLeft, kCtrl), "\x1b[1;5D"},
      {WithModifiers(kHome, kAlt), "\x1b[1;3H"},
      {WithModifiers(kDelete, kShift), "\x1b[3;2~"},
      {WithModifiers(kUp, kNone), "\x1b[A"},
  };
  for (const Case& c : cases) {
    // Leaves out the leading control byte, which would garble the trace; for the Ctrl cases
    // nothing remains.
    SCOPED_TRACE(c.bytes.substr(1));
    EXPECT_EQ(c.made, c.bytes);
  }
  EXPECT_THROW(Ctrl('1'), std::invalid_argument);
  EXPECT_THROW(FunctionKey(13), std::invalid_argument);
  EXPECT_THROW(WithModifiers(kEnter, kCtrl), std::invalid_argument);
}

}  // namespace
}  // namespace kelvane::testing::keys
