/*
 * Checks that ProgramOf skips leading blanks and tabs and gives the first word of a command, or no
 * value when the line is blank, the word is the interpreter's own, or quotes, expansion, an
 * assignment or a redirection take part in it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "control/CommandProgram.h"

namespace kelvane {
namespace {

TEST(ProgramOf, IsTheFirstWordWhenTheInterpreterWouldLookForIt) {
  const struct {
    std::string command;
    // ls>out gives no value although it starts with a program's name, because the redirection is
    // joined to the word.
    std::optional<std::string> program;
  } cases[] = {
      {"nano UTILS.CNF", "nano"},
      {"  \tgo NIGHTOWL", "go"},
      {"/usr/bin/vi x", "/usr/bin/vi"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"cd /tmp && ls", std::nullopt},  // the interpreter's own
      {"echo hello", std::nullopt},
      {"${EDITOR:-vi} x", std::nullopt},  // expanded first
      {"\"my editor\" x", std::nullopt},
      {"LANG=C sort", std::nullopt},
      {"ls>out", std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.command);
    EXPECT_EQ(ProgramOf(test.command), test.program);
  }
}

}  // namespace
}  // namespace kelvane
