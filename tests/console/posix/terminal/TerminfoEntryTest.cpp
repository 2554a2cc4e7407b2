#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/posix/terminal/TerminfoEntry.h"

namespace kelvane {
namespace {

// The entries of Debian's ncurses-base and ncurses-term.
TEST(TerminfoBackColorErase, SaysWhatTheEntryOfTheTypeSays) {
  struct Case {
    std::string term;
    std::optional<bool> bce;
  };
  const Case cases[] = {
      {"xterm-256color", true},
      {"linux", true},
      {"screen", false},
      {"dvtm-256color", false},
      {"eterm-color", false},
      {"vt100", false},
      {"no-such-terminal", std::nullopt},
      {"", std::nullopt},
      // Never a path: the name is only looked up as an entry's name.
      {"/usr/share/terminfo/x/xterm", std::nullopt},
      {"../x/xterm", std::nullopt},
      {"x/xterm", std::nullopt},
      {std::string(200, 'x'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(TerminfoBackColorErase(c.term), c.bce);
  }
}

TEST(ErasesInBackground, FollowsTheEntryExceptForTmuxAndKitty) {
  struct Case {
    std::string term;
    std::optional<bool> entry;
    bool insideTmux;
    bool erases;
  };
  const Case cases[] = {
      {"xterm-256color", true, false, true},
      {"dvtm-256color", false, false, false},
      // A type the database does not know, or none: as most terminals do.
      {"no-such-terminal", std::nullopt, false, true},
      {"", std::nullopt, false, true},
      {"tmux-256color", false, false, true},
      {"screen", false, true, true},
      {"screen", false, false, false},
      {"xterm-kitty", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(ErasesInBackground(c.term, c.entry, c.insideTmux), c.erases);
  }
}

}  // namespace
}  // namespace kelvane
