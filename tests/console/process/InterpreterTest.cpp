/*
 * Checks how the command interpreter is chosen from the environment. FindInterpreter picks a name
 * by looking at the entries alone; ChooseInterpreter takes that name, looks it up through the
 * given function if it has no slash, and reports both the resulting path and how it was reached.
 * The second test compares the two functions on each case, so a change to the naming rules shows
 * up in both.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/process/Interpreter.h"

namespace kelvane {
namespace {

// COMSPEC is searched for in the whole list before SHELL is considered, so it wins even where
// SHELL stands earlier. The value starts after the first equals sign and keeps later ones:
// "COMSPEC=/a b=c" gives "/a b=c".
TEST(FindInterpreter, TakesTheFirstExactComspecThenShellThenBinSh) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::string interpreter;
  };
  const Case cases[] = {
      {"COMSPEC wins over SHELL",
       {"HOME=/root", "SHELL=/bin/bash", "COMSPEC=/opt/cmd", "COMSPEC=/other"},
       "/opt/cmd"},
      {"lower case comspec does not count", {"comspec=/opt/cmd", "SHELL=/bin/bash"}, "/bin/bash"},
      {"a longer name does not count", {"COMSPECX=/opt/cmd", "XSHELL=/x"}, "/bin/sh"},
      {"an entry must start with the name", {"MY_COMSPEC=/opt/cmd"}, "/bin/sh"},
      {"an empty value is taken as it is", {"COMSPEC=", "SHELL=/bin/bash"}, ""},
      {"the value runs to the end of the entry", {"COMSPEC=/a b=c"}, "/a b=c"},
      {"no entry at all", {}, "/bin/sh"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(FindInterpreter(testCase.environment), testCase.interpreter);
  }
}

// A name without a slash is looked up on PATH; where PATH has none, COMSPEC
// stays as named (so a missing one fails, error 5, as COMSPEC always has) and
// SHELL gives way to /bin/sh.
TEST(ChooseInterpreter, LooksABareNameUpOnPathAndFallsBackForShellAlone) {
  // Knows just bash and cmd, so names such as nosuchsh and -bash come out as not found.
  const ProgramLookup lookUp = [](std::string_view name) -> std::optional<std::string> {
    if (name == "bash" || name == "cmd") return "/usr/bin/" + std::string(name);
    return std::nullopt;
  };
  using Source = Interpreter::Source;
  const struct {
    const char* name;
    std::vector<std::string> environment;
    std::string path;
    // Tells apart results with the same path: /bin/sh is kAsNamed when neither variable is set,
    // but kShellFallback when SHELL's name was not found.
    Source source;
  } cases[] = {
      {"SHELL with a slash", {"SHELL=/bin/bash"}, "/bin/bash", Source::kAsNamed},
      {"SHELL with a slash that is not there", {"SHELL=/no/sh"}, "/no/sh", Source::kAsNamed},
      {"SHELL bare, on PATH (GNU screen's shell bash)",
       {"SHELL=bash"},
       "/usr/bin/bash",
       Source::kFoundOnPath},
      {"SHELL bare, nowhere", {"SHELL=nosuchsh"}, "/bin/sh", Source::kShellFallback},
      {"SHELL empty", {"SHELL="}, "/bin/sh", Source::kShellFallback},
      {"SHELL as a login shell's -bash", {"SHELL=-bash"}, "/bin/sh", Source::kShellFallback},
      {"COMSPEC with a slash that is not there",
       {"COMSPEC=/no/cmd", "SHELL=bash"},
       "/no/cmd",
       Source::kAsNamed},
      {"COMSPEC bare, on PATH",
       {"COMSPEC=cmd", "SHELL=/bin/bash"},
       "/usr/bin/cmd",
       Source::kFoundOnPath},
      {"COMSPEC bare, nowhere: as named",
       {"COMSPEC=nosuchcmd", "SHELL=/bin/bash"},
       "nosuchcmd",
       Source::kComspecAsIs},
      {"COMSPEC empty: as named", {"COMSPEC=", "SHELL=/bin/bash"}, "", Source::kComspecAsIs},
      {"neither", {"HOME=/"}, "/bin/sh", Source::kAsNamed},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const Interpreter interpreter = ChooseInterpreter(test.environment, lookUp);
    EXPECT_EQ(interpreter.path, test.path);
    EXPECT_EQ(interpreter.source, test.source);
    // The name stays as found even when the path differs: SHELL=nosuchsh keeps nosuchsh beside the
    // path /bin/sh.
    EXPECT_EQ(interpreter.name, FindInterpreter(test.environment));
  }
}

}  // namespace
}  // namespace kelvane
