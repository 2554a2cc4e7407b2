// The kelvane binary given options: what it writes where, its exit status, and
// that a refused command line or board directory leaves the terminal as it was.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "harness/PtyProgram.h"
#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/StartableByAnyone.h"
#include "support/TempDirectory.h"
#include "support/WithoutRoot.h"

namespace kelvane::testing {
namespace {

// Starts the built program as a child process and compares its streams and exit status with the
// expected text. RunWith puts the program's path before the arguments and hands over the input,
// the working directory and the environment; the tests that need plain redirected streams go
// through it, and the last one starts the program in a pseudo-terminal instead. A BoardFixture
// supplies the board directory and the environment, and its record of interpreter calls shows
// whether a command ran. Refusals are expected to end with status 2, and normal ends, where
// checked, with 0.
RedirectedRun RunWith(const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory,
                      const std::vector<std::string>& environment, std::string_view input = "",
                      const std::string& program = KELVANE_BINARY) {
  std::vector<std::string> command{program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunRedirected(command, input, directory, environment, [](pid_t) {});
}

TEST(Options, HelpAndVersionGoToStandardOutputAndEndWithZero) {
  const BoardFixture board;
  const RedirectedRun help = RunWith({"--help"}, board.Path(), board.Environment());
  EXPECT_EQ(help.output, UsageText());
  EXPECT_EQ(help.errors, "");
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(RunWith({"-h"}, board.Path(), board.Environment()).output, UsageText());
  // As GNU programs end it: where to report bugs, on the last line.
  const std::size_t lastLine = help.output.rfind('\n', help.output.size() - 2) + 1;
  // The search starts at size - 2 to pass over the final newline: in "a\nb\n" it starts at index
  // 2, finds the newline at 1, and the last line begins at 2. Without any earlier newline, npos +
  // 1 wraps to 0 and the whole text is taken.
  EXPECT_TRUE(help.output.substr(lastLine).starts_with("Report bugs to: ")) << help.output;

  // The version is the build's one definition, the one the package gets too,
  // followed by the copyright and the licence in the GNU form.
  for (const char* option : {"--version", "-V"}) {
    SCOPED_TRACE(option);
    const RedirectedRun version = RunWith({option}, board.Path(), board.Environment());
    // The version macro is a string literal joined to its neighbours at compile time, so the
    // comparison covers the whole output, the last newline included.
    EXPECT_EQ(version.output, "kelvane " KELVANE_PROJECT_VERSION
                              "\n"
                              "Copyright (C) 2026 The Kelvane authors.\n"
                              "License MIT: MIT License <https://spdx.org/licenses/MIT.html>.\n"
                              "This is free software: you are free to change and redistribute it.\n"
                              "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(version.exitStatus, 0);
  }
  // Nothing ran: the board's interpreter was never called.
  EXPECT_TRUE(board.RecordedCalls().empty());
}

TEST(Options, TheBannerShowsTheSameVersion) {
  const BoardFixture board;
  // With no options the console itself starts, and the q typed at its prompt ends it. The banner's
  // lines end in CR LF even into a redirected output, unlike the plain newlines of --version.
  const RedirectedRun run = RunWith({}, board.Path(), board.Environment(), "q\r");
  EXPECT_TRUE(run.output.starts_with("Kelvane " KELVANE_PROJECT_VERSION "\r\n")) << run.output;
}

TEST(Options, AWrongCommandLineIsNamedOnStandardErrorWithStatusTwo) {
  const BoardFixture board;
  const struct {
    std::vector<std::string> arguments;
    std::string complaint;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"board"}, "unexpected argument 'board'"},
      {{"--board"}, "option '--board' needs a directory"},
      {{"--version=2"}, "option '--version' takes no value"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.complaint);
    // The q lets the program end by itself should a case be accepted after all; the checks below
    // then fail on the output and the status.
    const RedirectedRun run = RunWith(test.arguments, board.Path(), board.Environment(), "q\r");
    EXPECT_EQ(run.errors, "kelvane: " + test.complaint + "\nTry 'kelvane --help'.\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exitStatus, 2);
  }
  // The cases share one board, so this one check after the loop covers them all.
  EXPECT_TRUE(board.RecordedCalls().empty());
}

TEST(Options, TheBoardDirectoryHoldsTheFilesAndIsWhereCommandsRun) {
  BoardFiles files;
  // The file name is relative, so where.txt appears in whatever directory the command runs in.
  files.extfiles = "pwd > where.txt\r\n";
  const BoardFixture board(files);
  const TempDirectory elsewhere;
  const std::string boardPath = board.Path().string();
  // Both spellings must act alike: the short option with its value as the next argument, and the
  // long one with the value after an equals sign. The first element names its type because the
  // loop's list takes its element type from it.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-d", boardPath}, {"--board=" + boardPath}}) {
    SCOPED_TRACE(arguments.front());
    // The program starts in another directory, so a where.txt in the board can come from the
    // option alone. The keys open the utility menu, run utility 1, leave the menu with 0 and quit.
    const RedirectedRun run =
        RunWith(arguments, elsewhere.Path(), board.Environment({"KELVANE_TEST_RUN_COMMANDS=1"}),
                "e\r1\r0\rq\r");
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find(":Night Owl>"), std::string::npos) << run.output;
    // The expected path is resolved because a temporary directory reached through a symbolic link
    // can have another name than the one pwd prints.
    EXPECT_EQ(board.ReadFile("where.txt"),
              std::filesystem::canonical(board.Path()).string() + "\n");
    // Otherwise the second spelling could pass on the file the first one left.
    board.RemoveFile("where.txt");
  }
}

// No byte of the command line or the environment reaches standard error or
// the check's report raw: each is written as GNU tools quote names.
TEST(Options, BytesFromOutsideAreShownInAFormThatCannotActOnTheTerminal) {
  const BoardFixture board;
  // This is the sequence that sets a terminal's title: ESC ] 0 ; then the text, ended by BEL.
  // Written raw, it would act on the terminal instead of being shown.
  const std::string title = "\x1b]0;T\a";
  // The doubled backslashes make this visible text: ESC as a backslash and three octal digits, BEL
  // as a backslash and the letter a.
  const std::string escaped = "\\033]0;T\\a";
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string said;  // on standard error, or in the check's report
  } cases[] = {
      {{"-d", "/x" + title}, {}, "cannot enter the board directory '/x" + escaped + "'"},
      {{"--log", "/nodir/" + title}, {}, "cannot open the log '/nodir/" + escaped + "'"},
      {{"--bogus" + title}, {}, "unknown option '--bogus" + escaped + "'"},
      {{"-\x1b"}, {}, "unknown option '-\\033'"},
      {{"stray" + title}, {}, "unexpected argument 'stray" + escaped + "'"},
      {{"--charset", title}, {}, "unknown character set '" + escaped + "'"},
      {{"--check"}, {"COMSPEC=" + title}, "the interpreter '" + escaped + "'"},
      {{"--check"}, {"SHELL=/no/" + title}, "the interpreter '/no/" + escaped + "'"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.said);
    // The interpreter is the case's, not the board's.
    std::vector<std::string> environment = board.Environment(test.environment);
    if (!test.environment.empty()) {
      // Both names go, whichever one the case sets: a COMSPEC left from the board could otherwise
      // stand in for the SHELL under test. This also drops the case's own entry, which is why it
      // is added again afterwards.
      std::erase_if(environment, [](const std::string& entry) {
        return entry.starts_with("COMSPEC=") || entry.starts_with("SHELL=");
      });
      environment.insert(environment.end(), test.environment.begin(), test.environment.end());
    }
    const RedirectedRun run = RunWith(test.arguments, board.Path(), environment, "q\r");
    // Refusals go to standard error and the check's report may go to standard output, so the text
    // is looked for in both joined together.
    EXPECT_NE((run.errors + run.output).find(test.said), std::string::npos)
        << run.errors << run.output;
    // Finding the escaped form does not rule out a raw copy elsewhere, so each stream is also
    // searched for a bare ESC or BEL.
    for (const std::string* written : {&run.errors, &run.output}) {
      EXPECT_EQ(written->find_first_of("\x1b\a"), std::string::npos) << *written;
    }
  }
}

TEST(Options, ABoardDirectoryThatCannotBeEnteredIsNamedWithTheReason) {
  const BoardFixture board;
  const std::string missing = (board.Path() / "no-such-board").string();
  // A regular file exists but is no directory, which gives another system error than a missing
  // path.
  const std::string file = (board.Path() / "UTILS.CNF").string();
  const struct {
    std::string directory;
    std::string reason;
  } cases[] = {{missing, "No such file or directory"}, {file, "Not a directory"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.directory);
    const RedirectedRun run = RunWith({"-d", test.directory}, board.Path(), board.Environment());
    EXPECT_EQ(run.errors, "kelvane: cannot enter the board directory '" + test.directory +
                              "': " + test.reason + "\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exitStatus, 2);
  }
}

// Also where the temporary folder is writable by its owner alone: the run as
// an ordinary user makes its scratch files where that user may write them.
TEST(Options, ABoardDirectoryWithoutTheRightToEnterItIsRefused) {
  const TempDirectory ownersAlone;
  // Mode 0711: others may pass through to what lies below, which the run as an ordinary user
  // needs, but may not create anything here.
  std::filesystem::permissions(ownersAlone.Path(), std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_exec);
  const char* const systems = getenv("TMPDIR");
  // Copied into a string at once, since the setenv calls below may invalidate what getenv
  // returned. The pointer itself is later just compared with null.
  const std::string systemsTemporary = systems == nullptr ? "/tmp" : systems;
  for (const std::string& temporary : {systemsTemporary, ownersAlone.Path().string()}) {
    SCOPED_TRACE("TMPDIR=" + temporary);
    // Set before the directory, the program's startable copy and the run, so that whatever
    // consults TMPDIR in this round gets the same answer.
    setenv("TMPDIR", temporary.c_str(), 1);
    const TempDirectory directory;
    std::filesystem::create_directory(directory.Path() / "locked");
    // Entering a directory takes the execute right; with the read right alone, even its owner gets
    // "Permission denied".
    std::filesystem::permissions(directory.Path() / "locked", std::filesystem::perms::owner_read);
    const std::string locked = (directory.Path() / "locked").string();
    const std::string program = StartableByAnyone(KELVANE_BINARY);
    // Root passes over permission bits and could enter the locked directory, so the refusal can be
    // seen only as an ordinary user.
    RunWithoutRoot(directory.Path(), [&] {
      const RedirectedRun run = RunWith({"--board", locked}, directory.Path(), {}, "", program);
      EXPECT_EQ(run.errors,
                "kelvane: cannot enter the board directory '" + locked + "': Permission denied\n");
      EXPECT_EQ(run.exitStatus, 2);
    });
  }
  // The environment belongs to the whole test process and outlives this test. A variable that was
  // unset is removed again, not set to the /tmp used in its place.
  if (systems == nullptr)
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", systemsTemporary.c_str(), 1);
}

// On a terminal, a refusal is the one line of standard error and nothing else:
// no control sequence, the settings as they were.
TEST(Options, ARefusalLeavesTheTerminalUntouched) {
  const BoardFixture board;
  // The lines end in CR LF here, where the redirected runs above expect a bare newline: the
  // terminal's output processing adds the CR.
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"-d", "/no/such/board"},
       "kelvane: cannot enter the board directory '/no/such/board': No such file or directory\r\n"},
      {{"--bogus"}, "kelvane: unknown option '--bogus'\r\nTry 'kelvane --help'.\r\n"},
      {{"--log", "/no/such/dir/console.log"},
       "kelvane: cannot open the log '/no/such/dir/console.log': No such file or directory\r\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.line);
    PtyOptions options;
    options.arguments = {KELVANE_BINARY};
    options.arguments.insert(options.arguments.end(), test.arguments.begin(), test.arguments.end());
    options.workingDirectory = board.Path();
    PtyProgram program(options);
    const std::optional<ExitStatus> status = program.WaitForExit();
    // Stops the test when the program has not ended, since the status is dereferenced next.
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_EQ(*status, ExitStatus::Code(2));
    // Equality, not a search: a single control sequence before or after the message would make it
    // fail.
    EXPECT_EQ(program.Output(), test.line);
    EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
  }
}

}  // namespace
}  // namespace kelvane::testing
