/*
 * Feeds KeysAsTyped the bytes a terminal had queued together with the input modes in force, and
 * expects the bytes the keys sent before those modes changed them.
 */
#include <gtest/gtest.h>

#include "console/posix/terminal/TypedAhead.h"

namespace kelvane {
namespace {

TEST(KeysAsTyped, UndoesWhatTheCommandsInputModesTurned) {
  struct Case {
    const char* name;
    // With ICRNL set, "0\n" goes back to "0\r"; adding IGNCR leaves it alone, since no CR was let
    // through.
    tcflag_t inputModes;
    std::string_view queued;
    std::string_view typed;
  };
  const Case cases[] = {
      {"cooked: the Enter that became LF", ICRNL, "0\n", "0\r"},
      {"cooked: a Ctrl-J is taken as Enter too", ICRNL | IXON, "a\nb\n", "a\rb\r"},
      {"CR and LF swapped", ICRNL | INLCR, "\n\r", "\r\n"},
      {"LF turned into CR alone: a CR may have been typed as one", INLCR, "\r", "\r"},
      {"CR dropped: nothing to undo", ICRNL | IGNCR, "0\n", "0\n"},
      {"raw: as it came", 0, "0\r\n\x1b[A", "0\r\n\x1b[A"},
      {"nothing queued", ICRNL, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeysAsTyped(c.queued, c.inputModes), c.typed);
  }
}

}  // namespace
}  // namespace kelvane
