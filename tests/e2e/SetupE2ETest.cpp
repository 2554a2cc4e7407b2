// kelvane --setup DIR --set KEY=VALUE for scripts, as a script sees it: the
// exit status, what is said on standard output and error, and the board's
// files byte for byte.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <thread>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "harness/PcColors.h"
#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "support/BoardFixture.h"
#include "support/HeldCall.h"
#include "support/RunRedirected.h"
#include "support/StartableByAnyone.h"
#include "support/TempDirectory.h"
#include "support/WithoutRoot.h"

namespace kelvane::testing {
namespace {

namespace fs = std::filesystem;

// Every program of the sample board's commands, as a stand-in on PATH.
void AddPrograms(const fs::path& directory) {
  for (const char* name : {"go", "cal", "edit"}) {
    const fs::path program = directory / name;
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
  }
}

struct KelvaneIn {
  const fs::path& directory;
  std::vector<std::string> environment;
  // StartableByAnyone's copy for a run that has given root up.
  std::string program = KELVANE_BINARY;

  RedirectedRun Run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunRedirected(command, "", directory, environment, [](pid_t) {});
  }
};

// The four files of a board, by name, as they are on disk.
std::vector<std::string> FilesOf(const BoardFixture& board) {
  return {board.ReadFile("extfiles.cnf"), board.ReadFile("kelvane.cnf"),
          board.ReadFile("COLORS.CHG"), board.ReadFile("UTILS.CNF")};
}

TEST(SetupScript, SetsTheValuesAndARunShowsThem) {
  const BoardFixture board;
  const KelvaneIn setup{board.Path(), board.Environment()};
  const RedirectedRun run =
      setup.Run({"--setup", ".", "--set", "title=Owl, Night", "--set", "color.prompt=12",
                 "--set", "utility.2=echo \"two\""});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.output.find("title=\"Owl, Night\"\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("wrote extfiles.cnf\nwrote COLORS.CHG\nwrote UTILS.CNF\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(board.ReadFile("UTILS.CNF"), "\"Owl, Night\"\r\n");
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), " 12 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
  EXPECT_EQ(board.ReadFile("extfiles.cnf"), "echo one\r\necho \"two\"\r\necho three\r\n");
  const RedirectedRun kelvane = setup.Run({});
  EXPECT_NE(kelvane.output.find(":Owl, Night>"), std::string::npos) << kelvane.output;
}

// Of a key given twice the last value counts, and is the one reported.
TEST(SetupScript, TheLastValueOfAKeyGivenTwiceCounts) {
  const BoardFixture board;
  const KelvaneIn setup{board.Path(), board.Environment()};
  const RedirectedRun run =
      setup.Run({"--setup", "--set", "title=First", "--set", "title=Second"});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_NE(run.output.find("\ntitle=\"Second\"\nwrote UTILS.CNF\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("First"), std::string::npos) << run.output;
  EXPECT_EQ(board.ReadFile("UTILS.CNF"), "Second\r\n");
}

// A board the user may not write to: refused with the file layer's error,
// every file as it was.
TEST(SetupScript, ARefusedWriteInAReadOnlyBoardChangesNothing) {
  const BoardFixture board;
  const std::vector<std::string> before = FilesOf(board);
  const std::string program = StartableByAnyone(KELVANE_BINARY);
  RunWithoutRoot(board.Path(), [&] {
    fs::permissions(board.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    const KelvaneIn setup{board.Path(), board.Environment(), program};
    const RedirectedRun run = setup.Run({"--setup", "--set", "title=New", "--set", "utility.1=x"});
    fs::permissions(board.Path(), fs::perms::owner_all);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors,
              "kelvane: extfiles.cnf: error 75 \"Path/File access error\"; nothing was written\n");
    EXPECT_EQ(FilesOf(board), before);
  });
}

// In a UTF-8 locale a value is taken to code page 437, the files' own.
TEST(SetupScript, TakesUtf8ValuesToCodePage437) {
  const BoardFixture board;
  const KelvaneIn setup{board.Path(), board.Environment({"LC_ALL=C.UTF-8"})};
  const RedirectedRun run = setup.Run({"--setup", "--set", "title=Caf\u00e9 \u2591\u2588"});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(board.ReadFile("UTILS.CNF"), "Caf\x82 \xB0\xDB\r\n");
  EXPECT_NE(run.output.find("title=\"Caf\u00e9 \u2591\u2588\"\n"), std::string::npos) << run.output;

  const RedirectedRun refused = setup.Run({"--setup", "--set", "title=5 \u20ac"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.errors,
            "kelvane: title: its character \u20ac has no glyph in code page 437, the board files' "
            "character set; nothing was written\n");
  EXPECT_EQ(board.ReadFile("UTILS.CNF"), "Caf\x82 \xB0\xDB\r\n");
}

TEST(SetupScript, RefusesAndWritesNothing) {
  const struct {
    std::string name;
    std::vector<std::string> arguments;
    int status;
    std::string error;
  } cases[] = {
      {"an unknown key",
       {"--set", "title=x", "--set", "colour.prompt=1"},
       1,
       "kelvane: unknown key 'colour.prompt' for --set; the keys are utility.1 utility.2"},
      {"a value that cannot be written",
       {"--set", "title=x", "--set", "utility.1=\"a,b\" c"},
       1,
       "kelvane: utility.1: it begins with a double quote"},
      {"a colour that is not a number",
       {"--set", "color.text=grey"},
       1,
       "kelvane: color.text: it is not a number; nothing was written\n"},
      {"a value a run would stop at",
       {"--set", "title=x", "--set", "color.border=16"},
       1,
       "kelvane: color.border: the border is outside the 0 to 15 that the screen takes, at every "
       "start; a run stops here: error 5 \"Illegal function call\"; nothing was written\n"},
      {"the colour switch in lower case",
       {"--set", "setting.1=yes"},
       1,
       "kelvane: setting.1: the colour switch is \"yes\", neither YES nor NO"},
      {"a pair without =", {"--set", "title"}, 2, "kelvane: option '--set' needs KEY=VALUE"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const BoardFixture board;
    const std::vector<std::string> before = FilesOf(board);
    const KelvaneIn setup{board.Path(), board.Environment()};
    std::vector<std::string> arguments{"--setup"};
    arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
    const RedirectedRun run = setup.Run(arguments);
    EXPECT_EQ(run.exitStatus, test.status);
    EXPECT_EQ(run.errors.substr(0, test.error.size()), test.error) << run.errors;
    EXPECT_EQ(FilesOf(board), before);
  }
}

// A board directory that is not there is made, and removed again when the
// values are refused.
TEST(SetupScript, MakesANewBoardThatChecksWithoutAStop) {
  const TempDirectory scratch;
  const BoardFixture programs;
  AddPrograms(programs.Path());
  const KelvaneIn setup{scratch.Path(),
                    programs.Environment({"PATH=" + programs.Path().string() + ":/usr/bin:/bin"})};
  const RedirectedRun refused =
      setup.Run({"--setup", "board", "--set", "title=My Board", "--set", "color.text=x"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_FALSE(fs::exists(scratch.Path() / "board"));
  // Where no go is on PATH --repair would write one: a value a run would stop
  // at is refused before that.
  const KelvaneIn withoutGo{scratch.Path(), programs.Environment({"PATH=/nonexistent"})};
  const RedirectedRun stops =
      withoutGo.Run({"--setup", "board", "--repair", "--set", "color.border=16"});
  EXPECT_EQ(stops.exitStatus, 1);
  EXPECT_NE(stops.errors.find("kelvane: color.border: the border is outside"), std::string::npos)
      << stops.errors;
  EXPECT_FALSE(fs::exists(scratch.Path() / "board"));

  const RedirectedRun made = setup.Run({"--setup", "board", "--set", "title=My Board"});
  EXPECT_EQ(made.exitStatus, 0) << made.errors;
  EXPECT_EQ(scratch.ReadFile("board/UTILS.CNF"), "My Board\r\n");
  EXPECT_EQ(scratch.ReadFile("board/COLORS.CHG"), " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
  const RedirectedRun check = setup.Run({"--check", "board"});
  EXPECT_EQ(check.exitStatus, 0) << check.output;
  EXPECT_NE(check.output.find("Problems:\n  none\n"), std::string::npos) << check.output;
}

TEST(SetupScript, RepairsLineEndsOnlyWithRepair) {
  BoardFiles files;
  files.kelvane = "YES\nCOM1\n38400\nNIGHTOWL\nANSI\necho after\nedit UTILS.CNF\n";
  const BoardFixture board(files);
  const KelvaneIn setup{board.Path(), board.Environment()};
  const RedirectedRun listed = setup.Run({"--setup"});
  EXPECT_EQ(listed.exitStatus, 0);
  EXPECT_EQ(listed.errors, "");
  EXPECT_NE(listed.output.find("can be repaired with --repair: kelvane.cnf:1: this line ends "
                               "with LF alone, not CR LF (7 lines do)"),
            std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("Nothing was written"), std::string::npos) << listed.output;
  EXPECT_EQ(board.ReadFile("kelvane.cnf"), files.kelvane);
  // A value set in a file whose lines a run misreads is refused.
  const RedirectedRun refused = setup.Run({"--setup", "--set", "setting.4=OWL"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.errors.find("kelvane.cnf: its lines do not all end in CR LF"),
            std::string::npos)
      << refused.errors;
  EXPECT_EQ(board.ReadFile("kelvane.cnf"), files.kelvane);

  const RedirectedRun repaired = setup.Run({"--setup", "--repair", "--set", "setting.4=OWL"});
  EXPECT_EQ(repaired.exitStatus, 0) << repaired.errors;
  EXPECT_NE(repaired.output.find("repaired: kelvane.cnf:1"), std::string::npos);
  EXPECT_EQ(board.ReadFile("kelvane.cnf"),
            "YES\r\nCOM1\r\n38400\r\nOWL\r\nANSI\r\necho after\r\nedit UTILS.CNF\r\n");
}


// A SIGTERM while strace holds one system call of a setup that writes two
// files: the held call is the first lock of a new file (nothing is in place
// yet) or the first rename (the first file is in place). The setup ends with
// 128 + 15, each file whole, the old or the new, and no new file left.
// Runs the program with `arguments` under strace, its first `heldCall` held
// for a second, and sends it SIGTERM as soon as `reached` says the held call
// has come; `signalled` tells whether it was sent.
RedirectedRun RunHeldAndTerminated(const std::string& strace, const std::string& heldCall,
                                   const std::vector<std::string>& arguments,
                                   const fs::path& directory,
                                   const std::vector<std::string>& environment,
                                   const std::function<bool()>& reached, bool& signalled) {
  using namespace std::chrono_literals;
  std::vector<std::string> command{strace, "-o", "/dev/null", "-e",
                                   "inject=" + heldCall + ":delay_exit=1000000:when=1",
                                   KELVANE_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunRedirected(command, "", directory, environment, [&](pid_t tracer) {
    const auto giveUp = std::chrono::steady_clock::now() + 8s;
    while (StillRunning(tracer) && std::chrono::steady_clock::now() < giveUp) {
      if (reached()) {
        const pid_t kelvane = TracedChild(tracer);
        signalled = kelvane > 0 && kill(kelvane, SIGTERM) == 0;
        return;
      }
      std::this_thread::sleep_for(2ms);
    }
  });
}

TEST(SetupScript, ATerminationWhileWritingLeavesEachFileOldOrNewWhole) {
  const std::string strace = StraceProgram();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed; the held setup is not tested";
  const std::string newList = "changed\r\necho two\r\necho three\r\n";
  const struct {
    std::string heldCall;
    bool listInPlace;
  } cases[] = {{"flock", false}, {"rename", true}};
  for (const auto& test : cases) {
    SCOPED_TRACE("held at " + test.heldCall);
    const BoardFixture board;
    const std::string oldList = board.ReadFile("extfiles.cnf");
    const std::string oldTitle = board.ReadFile("UTILS.CNF");
    const std::vector<std::string> before = EntriesOf(board.Path());
    // Held at its first call, which the state of the board shows has come.
    const auto reached = [&] {
      if (test.listInPlace) return board.ReadFile("extfiles.cnf") == newList;
      for (const std::string& name : EntriesOf(board.Path())) {
        if (name.starts_with(".extfiles.cnf.")) return true;
      }
      return false;
    };
    bool signalled = false;
    const RedirectedRun run = RunHeldAndTerminated(
        strace, test.heldCall,
        {"--setup", "--set", "utility.1=changed", "--set", "title=Changed"}, board.Path(),
        board.Environment({"LSAN_OPTIONS=detect_leaks=0"}), reached, signalled);
    ASSERT_TRUE(signalled) << run.output << run.errors;
    EXPECT_EQ(run.exitStatus, 128 + SIGTERM) << run.errors;
    EXPECT_EQ(board.ReadFile("extfiles.cnf"), test.listInPlace ? newList : oldList);
    EXPECT_EQ(board.ReadFile("UTILS.CNF"), oldTitle);
    EXPECT_EQ(EntriesOf(board.Path()), before);
  }
}

// A termination before the new board's first file is in place leaves no
// board directory behind: the run made it, and it is as empty as it was.
TEST(SetupScript, ATerminationBeforeANewBoardHasAFileRemovesTheDirectoryItMade) {
  const std::string strace = StraceProgram();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed; the held setup is not tested";
  const TempDirectory scratch;
  const fs::path newBoard = scratch.Path() / "board";
  // Held at its first lock, while the first new file is still a hidden one beside its name.
  const auto reached = [&] {
    if (!fs::exists(newBoard)) return false;
    for (const std::string& name : EntriesOf(newBoard)) {
      if (name.starts_with(".")) return true;
    }
    return false;
  };
  bool signalled = false;
  const RedirectedRun run =
      RunHeldAndTerminated(strace, "flock", {"--setup", "board", "--set", "title=Fresh Board"},
                           scratch.Path(), {"PATH=/usr/bin:/bin", "LSAN_OPTIONS=detect_leaks=0"},
                           reached, signalled);
  ASSERT_TRUE(signalled) << run.output << run.errors;
  EXPECT_EQ(run.exitStatus, 128 + SIGTERM) << run.errors;
  EXPECT_FALSE(fs::exists(newBoard)) << "the directory made for the board is left behind";
}

// A board made by the setup, run in a terminal as the sysop would.
PtyOptions RunOn(const fs::path& board, const std::vector<std::string>& environment) {
  PtyOptions options;
  options.arguments = {KELVANE_BINARY};
  options.workingDirectory = board;
  for (const std::string& entry : environment) {
    const std::size_t equals = entry.find('=');
    options.environment[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return options;
}

void Reply(PtyProgram& program, std::string_view text) {
  program.Type(text);
  program.Type(keys::kEnter);
}

bool ScreenShows(PtyProgram& program, std::string_view text) {
  return program.WaitFor(
      [&] {
        for (int row = 1; row <= program.Screen().Rows(); ++row) {
          if (program.Screen().RowText(row).find(text) != std::string::npos) return true;
        }
        return false;
      },
      kDefaultTimeout, std::string(text));
}

// From nothing to a running console without an editor: the setup makes the
// board, the check finds nothing, and the prompt, the help, a utility and the
// colour editor work on it.
TEST(SetupScript, ABoardMadeFromNothingRuns) {
  const TempDirectory scratch;
  const fs::path programs = scratch.Path() / "bin";
  fs::create_directory(programs);
  AddPrograms(programs);
  const std::vector<std::string> environment{
      "PATH=" + programs.string() + ":/usr/bin:/bin", "HOME=" + scratch.Path().string(),
      "TERM=xterm", "LANG=C.UTF-8"};
  const KelvaneIn setup{scratch.Path(), environment};
  const RedirectedRun made = setup.Run({"--setup", "board", "--set", "title=Fresh Board"});
  ASSERT_EQ(made.exitStatus, 0) << made.errors;
  const RedirectedRun check = setup.Run({"--check", "board"});
  EXPECT_EQ(check.exitStatus, 0);
  EXPECT_NE(check.output.find("Problems:\n  none\n"), std::string::npos) << check.output;

  PtyProgram program(RunOn(scratch.Path() / "board", environment));
  ASSERT_TRUE(ScreenShows(program, ":Fresh Board>")) << program.Describe();
  EXPECT_EQ(program.Screen().CellAt(1, 1).foreground, PcColorRgb(14));
  Reply(program, "?");
  ASSERT_TRUE(ScreenShows(program, "T-Text editor")) << program.Describe();
  Reply(program, "e");
  ASSERT_TRUE(ScreenShows(program, "5:ls -l")) << program.Describe();
  Reply(program, "5");
  ASSERT_TRUE(ScreenShows(program, "extfiles.cnf")) << program.Describe();
  Reply(program, "0");
  Reply(program, "c");
  ASSERT_TRUE(ScreenShows(program, "Enter letter to change:")) << program.Describe();
  Reply(program, "p");
  ASSERT_TRUE(ScreenShows(program, "Enter color number:")) << program.Describe();
  Reply(program, "12");
  Reply(program, "s");
  ASSERT_TRUE(program.WaitFor([&] {
    return program.Screen().RowText(1).find(":Fresh Board>") != std::string::npos &&
           program.Screen().CellAt(1, 1).foreground == PcColorRgb(12);
  })) << program.Describe();
  Reply(program, "q");
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  EXPECT_EQ(scratch.ReadFile("board/COLORS.CHG"), " 12 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
}

// Files from a DOS machine copied as text: LF line ends, names in upper case.
// A run stops at once; the setup's repairs make it run.
TEST(SetupScript, ADosBoardWithLfEndsIsRepairedAndRuns) {
  const TempDirectory scratch;
  const fs::path programs = scratch.Path() / "bin";
  fs::create_directory(programs);
  AddPrograms(programs);
  fs::create_directory(scratch.Path() / "board");
  scratch.WriteFile("board/EXTFILES.CNF", "echo one\necho two\n");
  scratch.WriteFile("board/KELVANE.CNF",
                    "YES\nCOM1\n38400\nNIGHTOWL\nANSI\necho after\nedit UTILS.CNF\n");
  scratch.WriteFile("board/COLORS.CHG", "14\n15\n7\n1\n1\n");
  scratch.WriteFile("board/UTILS.CNF", "From DOS\n");
  const std::vector<std::string> environment{"PATH=" + programs.string() + ":/usr/bin:/bin",
                                             "TERM=xterm", "LANG=C.UTF-8"};
  const KelvaneIn setup{scratch.Path(), environment};
  const RedirectedRun broken = setup.Run({"-d", "board"});
  EXPECT_EQ(broken.exitStatus, 62) << broken.output;

  const RedirectedRun repaired = setup.Run({"--setup", "board", "--repair"});
  ASSERT_EQ(repaired.exitStatus, 0) << repaired.errors;
  EXPECT_NE(repaired.output.find("repaired: EXTFILES.CNF:1: this line ends with LF alone"),
            std::string::npos)
      << repaired.output;
  EXPECT_EQ(scratch.ReadFile("board/EXTFILES.CNF"), "echo one\r\necho two\r\n");
  EXPECT_EQ(scratch.ReadFile("board/COLORS.CHG"), "14\r\n15\r\n7\r\n1\r\n1\r\n");
  const RedirectedRun check = setup.Run({"--check", "board"});
  EXPECT_EQ(check.exitStatus, 0);
  EXPECT_NE(check.output.find("Problems:\n  none\n"), std::string::npos) << check.output;

  PtyProgram program(RunOn(scratch.Path() / "board", environment));
  ASSERT_TRUE(ScreenShows(program, ":From DOS>")) << program.Describe();
  Reply(program, "e");
  ASSERT_TRUE(ScreenShows(program, "2:echo two")) << program.Describe();
  Reply(program, "0");
  Reply(program, "q");
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
}

}  // namespace
}  // namespace kelvane::testing
