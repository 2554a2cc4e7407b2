/*
 * Tests what CheckCommands says of the command interpreter and of the command lines a board holds.
 * It works on what CheckUtilityList and CheckSettings have read, so CommandProblems runs those two
 * first and then returns the problems of CheckCommands alone. The cases vary the environment, the
 * colour switch and the command lines; the switch matters because NO runs the editor command at
 * the start, which turns a later stop into one met at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BoardCheckFixture.h"

namespace kelvane::testing {
namespace {

// The commands are checked after the files, on what the run read from them:
// the problems CheckCommands adds, a line each.
std::vector<std::string> CommandProblems(BoardCheckFixture& f) {
  // These two have to come before CheckCommands: they read the command lines that it judges and
  // leave them in the check.
  CheckUtilityList(f.check);
  CheckSettings(f.check);
  // Drops what the two file checks reported, but not what they read. Without this their problems
  // and listings would mix with those of CheckCommands.
  f.check.problems.clear();
  f.check.text.clear();
  CheckCommands(f.check);
  return f.ProblemLines();
}

std::string Settings(const std::string& colorSwitch, const std::string& bbsArgument,
                     const std::string& afterBbs, const std::string& editor) {
  return colorSwitch + "\r\n\r\n\r\n" + bbsArgument + "\r\n\r\n" + afterBbs + "\r\n" + editor +
         "\r\n";
}

// A COMSPEC that cannot be started is kept and reported as a stop, while a SHELL that is not found
// gives way to /bin/sh with just a remark in the text.
TEST(CheckCommands, SaysWhichInterpreterRunsTheCommandsAndWhetherItCanStart) {
  const struct {
    std::string name;
    std::vector<std::string> environment;
    std::string colorSwitch;
    std::string text;
    std::vector<std::string> problems;
  } cases[] = {
      {"COMSPEC with a path",
       {"COMSPEC=/bin/sh"},
       "YES",
       "Commands run through the interpreter /bin/sh\n",
       {}},
      {"SHELL not on PATH",
       {"SHELL=zsh"},
       "YES",
       "Commands run through the interpreter /bin/sh (SHELL names \"zsh\", which is not found on "
       "PATH)\n",
       {}},
      {"a COMSPEC that is no program",
       {"COMSPEC=/opt/none/sh"},
       "YES",
       "Commands run through the interpreter /opt/none/sh\n",
       {"kelvane: the command interpreter \"/opt/none/sh\" is no program that can be started; a "
        "run stops when it runs a command: error 5 \"Illegal function call\""}},
      {"the same when NO runs the editor first",
       {"COMSPEC=/opt/none/sh"},
       "NO",
       "Commands run through the interpreter /opt/none/sh\n",
       {"kelvane: the command interpreter \"/opt/none/sh\" is no program that can be started; a "
        "run stops here: error 5 \"Illegal function call\""}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    files.kelvane = Settings(test.colorSwitch, "NIGHTOWL", "echo after", "edit");
    BoardCheckFixture f(files);
    f.host.environment = test.environment;
    // This comparison has to stay first, since the call to CommandProblems also fills the text
    // compared below it.
    EXPECT_EQ(CommandProblems(f), test.problems);
    EXPECT_EQ(f.check.text, test.text);
  }
}

// Each command line of the utility list and the settings, at its line: what B
// runs first ("go " and the BBS argument), the after-BBS command and the editor
// command; "go kelvane" is the program's own.
TEST(CheckCommands, ChecksEachCommandLineOfTheBoardAtItsLine) {
  // "echo " and 125 letters make 130 characters, 6 over the limit of 124.
  const std::string longEditor = "echo " + std::string(125, 'x');
  // Only the first word of a line is looked up on PATH, so "none1 a b" is reported as "none1". In
  // the last case "go " and the argument make 3 + 32766 = 32769 bytes, over 32767; B stops there,
  // so "none2" gets no warning although it is not on PATH.
  const struct {
    std::string name;
    std::string extfiles;
    std::string kelvane;
    std::vector<std::string> problems;
  } cases[] = {
      {"every program found",
       "echo one\r\n\r\n",
       Settings("YES", "NIGHTOWL", "echo after", "edit"),
       {}},
      {"programs not on PATH",
       "echo one\r\nnone1 a b\r\n",
       Settings("YES", "NIGHTOWL", "none2 x", "none3"),
       {"extfiles.cnf:2: warning: \"none1\", the program of utility 2, is not found on PATH; the "
        "interpreter may still run it",
        "kelvane.cnf:6: warning: \"none2\", the program of the after-BBS command, is not found on "
        "PATH; the interpreter may still run it",
        "kelvane.cnf:7: warning: \"none3\", the program of the editor command, is not found on "
        "PATH; the interpreter may still run it"}},
      {"an editor command over 124 characters",
       "",
       Settings("YES", "NIGHTOWL", "echo after", longEditor),
       {"kelvane.cnf:7: the editor command is 130 characters, over the 124 of a command line; a "
        "run stops when it runs it: error 5 \"Illegal function call\""}},
      {"the same run first after NO",
       "",
       Settings("NO", "NIGHTOWL", "echo after", longEditor),
       {"kelvane.cnf:7: the editor command is 130 characters, over the 124 of a command line; a "
        "run stops here: error 5 \"Illegal function call\""}},
      {"a BBS argument too long to make B's first line: none of B's lines runs",
       "",
       Settings("YES", std::string(32766, 'x'), "none2", "edit"),
       {"kelvane.cnf:4: the BBS command would pass the 32,767 bytes of a text; a run stops when "
        "it runs it: error 5 \"Illegal function call\""}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    files.extfiles = test.extfiles;
    files.kelvane = test.kelvane;
    BoardCheckFixture f(files);
    EXPECT_EQ(CommandProblems(f), test.problems);
  }
}

// A run stops at the short file before its first prompt: none of its commands
// runs, so none is checked.
TEST(CheckCommands, ChecksNoSettingsOfAFileThatWasNotReadWhole) {
  BoardFiles files;
  // Six settings, with the editor command missing. "none2 x" would bring a warning if it were
  // checked, so the empty result shows that it was not; the problem of the short file itself is
  // cleared by CommandProblems.
  files.kelvane = "YES\r\n\r\n\r\nNIGHTOWL\r\n\r\nnone2 x\r\n";
  BoardCheckFixture f(files);
  EXPECT_EQ(CommandProblems(f), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvane::testing
