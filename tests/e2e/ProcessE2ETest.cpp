// The process layer end to end: the process driver (RunKelvane around a small
// scripted control program) in a pseudo-terminal shown by libvterm, and with
// redirected standard input and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "support/CommandRecord.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;

const std::string kDriver = KELVANE_DRIVER_DIR "/process_driver";
const std::string kRecorder = KELVANE_DRIVER_DIR "/command_recorder";
const std::string kFileNotFoundReport =
    "\r\nFile not found in module KELVANE  at address 0040:0101\r\n";

PtyOptions Driver(std::vector<std::string> arguments) {
  PtyOptions options;
  options.arguments = {kDriver};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  return options;
}

// A row of the emulated screen without its trailing blanks.
std::string Row(PtyProgram& program, int row) {
  std::string text = program.Screen().RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool SomeRowIs(PtyProgram& program, std::string_view text) {
  for (int row = 1; row <= program.Screen().Rows(); ++row) {
    if (Row(program, row) == text) return true;
  }
  return false;
}

// Answers the hit-any-key prompt. Keys typed during its short pause are
// discarded, so a key goes in every little while until the program has ended.
void AnswerThePrompt(PtyProgram& program) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (program.Running() && std::chrono::steady_clock::now() < deadline) {
    program.Type("k");
    program.WaitFor([&] { return !program.Running(); }, 300ms);
  }
}

// The terminal's whole screen scrolls again, as before the program started.
bool WholeScreenScrolls(PtyProgram& program) {
  const auto region = program.Screen().ScrollRegion();
  return !region || *region == std::make_pair(1, program.Screen().Rows());
}

struct DetachedRun {
  int exitCode = -1;
  std::string output;
};

// Runs the driver in a session of its own, so that it has no terminal at all,
// with standard input from /dev/null and standard output into a pipe.
DetachedRun RunWithoutTerminal(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kDriver);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int output[2];
  EXPECT_EQ(pipe(output), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = -1;
  EXPECT_EQ(posix_spawn(&child, kDriver.c_str(), &actions, &attributes, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(output[1]);

  DetachedRun run;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(output[0], chunk, sizeof chunk)) > 0) {
    run.output.append(chunk, static_cast<std::size_t>(got));
  }
  close(output[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  return run;
}

// Waits for the end and checks that the terminal's settings are as they were.
void ExpectEnd(PtyProgram& program, ExitStatus expected) {
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, expected) << program.Describe();
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

TEST(ErrorStop, ReportAfterAClearedScreenThenThePromptTakesOneKey) {
  PtyProgram program(Driver({"missing-file"}));
  ASSERT_TRUE(program.WaitForRowText(4, "Hit any key to return to system")) << program.Describe();
  EXPECT_EQ(Row(program, 1), "");
  EXPECT_EQ(Row(program, 2), "File not found in module KELVANE  at address 0040:0101");
  EXPECT_EQ(Row(program, 3), "");
  program.PumpFor(300ms);
  EXPECT_TRUE(program.Running()) << "the prompt must wait for a key";
  AnswerThePrompt(program);
  ExpectEnd(program, ExitStatus::Code(53));
  EXPECT_EQ(program.Screen().CursorPosition().column, 1);
  EXPECT_TRUE(program.Screen().CursorVisible());
  // Below the prompt, once the terminal is given back: after it nothing more
  // comes from the program.
  EXPECT_EQ(Row(program, 5).substr(0, 50), "kelvane: error 53 (File not found) at 0040:0101 in");
  const std::string line = "kelvane: error 53 (File not found) at 0040:0101 in '" +
                           std::filesystem::current_path().string() +
                           "/NOSUCH.CHG'; kelvane --check says more\r\n";
  ASSERT_GE(program.Output().size(), line.size());
  EXPECT_EQ(program.Output().substr(program.Output().size() - line.size()), line);
}

TEST(ErrorStop, RedirectedOutputTakesTheReportAndNoKeyIsAwaited) {
  PtyOptions options = Driver({"missing-file"});
  options.captureStandardOutput = true;
  PtyProgram program(options);
  ExpectEnd(program, ExitStatus::Code(53));
  EXPECT_EQ(Printable(program.StandardOutput()), Printable(kFileNotFoundReport));
  // The terminal shows the line of standard error alone.
  EXPECT_EQ(Row(program, 1).substr(0, 50), "kelvane: error 53 (File not found) at 0040:0101 in");
}

TEST(ProcessEnds, RedirectedInputAndOutputGiveTheReportBytesAndTheStatus) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {{"normal", "0"}, "", "", 0},
      {{"normal", "1"}, "", "", 1},
      {{"missing-file"}, "", kFileNotFoundReport, 53},
      {{"fault"}, "", "\r\nrun-time error R6003\r\n- integer divide by 0\r\n", 255},
      {{"reply"},
       "",
       "waiting\r\n\r\nInput past end of file in module KELVANE  at address 0040:0101\r\n",
       62},
      {{"reply"}, "abc\r", "waiting\r\nabc\r\ngot abc\r\n", 0},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.arguments[0] + " with input \"" + Printable(testCase.input) + "\"");
    PtyOptions options = Driver(testCase.arguments);
    options.standardInput = StandardInput::kBytes;
    options.standardInputBytes = testCase.input;
    options.captureStandardOutput = true;
    PtyProgram program(options);
    ExpectEnd(program, ExitStatus::Code(testCase.status));
    EXPECT_EQ(Printable(program.StandardOutput()), Printable(testCase.output));
  }
}

// The driver hands the process layer a close that writes (CloseChannels), so
// this shows that the close-down runs the close it was given at an error stop.
// kelvane itself gives ReleaseChannels, which puts nothing of a broken-off
// output channel in place (ColorSaveE2ETest).
TEST(ErrorStop, TheCloseDownWritesTheDataOfTheOpenChannels) {
  TempDirectory directory;
  PtyOptions options = Driver({"written-then-error"});
  options.workingDirectory = directory.Path();
  options.standardInput = StandardInput::kBytes;
  options.captureStandardOutput = true;
  PtyProgram program(options);
  ExpectEnd(program, ExitStatus::Code(53));
  EXPECT_EQ(directory.ReadFile("OUT.TXT"), " 42 \r\n");
}

TEST(ProcessEnds, WithoutAnyTerminalTheBytesAndStatusesAreTheSame) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    int exitCode;
  };
  const Case cases[] = {
      {{"normal", "1"}, "", 1},
      {{"missing-file"}, kFileNotFoundReport, 53},
      {{"reply"},
       "waiting\r\n\r\nInput past end of file in module KELVANE  at address 0040:0101\r\n",
       62},
      {{"crash"}, "about to crash\r\nrun-time error R6003\r\n- integer divide by 0\r\n", 255},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.arguments[0]);
    const DetachedRun run = RunWithoutTerminal(testCase.arguments);
    EXPECT_EQ(run.exitCode, testCase.exitCode);
    EXPECT_EQ(Printable(run.output), Printable(testCase.output));
  }
}

TEST(ProcessEnds, RedirectedBreakWritesBreakAndEndsWithZero) {
  PtyOptions options = Driver({"break"});
  options.standardInput = StandardInput::kBytes;
  options.standardInputBytes = "abc\x03";
  options.captureStandardOutput = true;
  PtyProgram program(options);
  ExpectEnd(program, ExitStatus::Code(0));
  // Nothing of a reply is echoed when neither end is the terminal.
  EXPECT_EQ(program.StandardOutput(), "prompt>*Break*");
}

TEST(BreakStop, BreakStandsRightAfterTheReplyAndThePromptBelowIt) {
  PtyProgram program(Driver({"break"}));
  ASSERT_TRUE(program.WaitForRowText(1, "prompt>")) << program.Describe();
  program.Type("abc");
  ASSERT_TRUE(program.WaitForRowText(1, "prompt>abc")) << program.Describe();
  program.Type(keys::Ctrl('c'));
  ASSERT_TRUE(program.WaitForRowText(2, "Hit any key to return to system")) << program.Describe();
  EXPECT_EQ(Row(program, 1), "prompt>abc*Break*");
  AnswerThePrompt(program);
  ExpectEnd(program, ExitStatus::Code(0));
  EXPECT_EQ(program.Screen().CursorPosition(), (GridPosition{3, 1}));
}

TEST(ProcessEnds, ASignalDuringAReplyEndsWith128PlusItWithTheTerminalIntact) {
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    PtyProgram program(Driver({"reply"}));
    ASSERT_TRUE(program.WaitForRowText(1, "waiting")) << program.Describe();
    program.Type("ab");
    ASSERT_TRUE(program.WaitForRowText(2, "ab")) << program.Describe();
    program.Signal(signalNumber);
    ExpectEnd(program, ExitStatus::Code(128 + signalNumber));
    EXPECT_TRUE(program.Screen().CursorVisible());
    EXPECT_TRUE(WholeScreenScrolls(program));
  }
}

TEST(ProcessEnds, TheTerminalGoingAwayIsAHangUp) {
  PtyProgram program(Driver({"reply"}));
  ASSERT_TRUE(program.WaitForRowText(1, "waiting")) << program.Describe();
  program.CloseTerminal();
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(128 + SIGHUP));
}

TEST(ProcessEnds, NormalEndsGiveTheTerminalBackAsFound) {
  for (const char* status : {"0", "1"}) {
    SCOPED_TRACE(status);
    PtyProgram program(Driver({"normal", status}));
    ExpectEnd(program, ExitStatus::Code(std::stoi(status)));
  }
}

TEST(ProcessEnds, AFatalSignalRestoresTheTerminalAndReportsTheFault) {
  PtyProgram program(Driver({"crash"}));
  ExpectEnd(program, ExitStatus::Code(255));
  // The report comes after the terminal has its own settings back, which turn
  // each line ending into CR LF on the way.
  EXPECT_EQ(Row(program, 1), "about to crash");
  EXPECT_EQ(Row(program, 2), "run-time error R6003");
  EXPECT_EQ(Row(program, 3), "- integer divide by 0");
  EXPECT_TRUE(program.Screen().CursorVisible());
  EXPECT_TRUE(WholeScreenScrolls(program));
  EXPECT_EQ(program.Screen().DecPrivateMode(7), true) << "autowrap back on";
}

TEST(RunCommandLine, TheCommandsOutputStaysAndTheProgramContinuesWhereItLeftTheCursor) {
  PtyProgram program(Driver({"command", "printf cmd-out"}));
  ASSERT_TRUE(program.WaitForRowText(1, "before>cmd-out<after")) << program.Describe();
  program.Type(keys::kEnter);
  ExpectEnd(program, ExitStatus::Code(0));
}

TEST(RunCommandLine, OutputAfterACommandThatLeftTheCursorOnTheLastRowGoesOnThere) {
  // The first command leaves the cursor on the last row and the program's next
  // output continues there; the second one's line ending scrolls the whole
  // terminal (the program's scrolling region is not in force while a command
  // runs), and the program goes on at the start of the last row.
  PtyProgram program(Driver({"command", "printf '\\033[25;1Hbottom'", "printf 'x\\n'"}));
  ASSERT_TRUE(program.WaitForRowText(24, "bottom<afterbefore>x")) << program.Describe();
  ASSERT_TRUE(program.WaitForRowText(25, "<after")) << program.Describe();
  EXPECT_EQ(Row(program, 25), "<after");
  EXPECT_EQ(Row(program, 24), "bottom<afterbefore>x");
  program.Type(keys::kEnter);
  ExpectEnd(program, ExitStatus::Code(0));
}

TEST(RunCommandLine, CtrlCDuringACommandEndsTheCommandAlone) {
  PtyProgram program(Driver({"command", "sleep 20"}));
  ASSERT_TRUE(program.WaitForRowText(1, "before>")) << program.Describe();
  program.PumpFor(300ms);
  // The command runs in the program's process group with the terminal's signal
  // keys on: SIGINT reaches both, and only the command takes it.
  program.Type(keys::Ctrl('c'));
  ASSERT_TRUE(program.WaitForRowText(1, "<after", 5s)) << program.Describe();
  program.Type("q\r");
  ExpectEnd(program, ExitStatus::Code(0));
  EXPECT_EQ(program.Screen().Text().find("*Break*"), std::string::npos) << program.Describe();
}

TEST(RunCommandLine, ATerminationWhileACommandRunsEndsTheProgramOnceItHasEnded) {
  PtyProgram program(Driver({"command", "sleep 0.5; printf done"}));
  ASSERT_TRUE(program.WaitForRowText(1, "before>")) << program.Describe();
  program.Signal(SIGTERM);
  ExpectEnd(program, ExitStatus::Code(128 + SIGTERM));
  EXPECT_EQ(Row(program, 1).substr(0, 11), "before>done");
}

TEST(RunCommandLine, AnInteractiveShellRunsWithJobControlAndIsLeftWithItsOwnExit) {
  TempDirectory directory;
  directory.WriteFile("shell", "#!/bin/sh\nexec /bin/bash --norc --noprofile \"$@\"\n");
  chmod((directory.Path() / "shell").c_str(), 0755);
  PtyOptions options = Driver({"command", ""});
  options.environment["COMSPEC"] = (directory.Path() / "shell").string();
  options.environment["PS1"] = "bash$ ";
  options.environment["HOME"] = directory.Path().string();
  PtyProgram program(options);

  ASSERT_TRUE(program.WaitForText("bash$ ")) << program.Describe();
  program.Type("cat\r");
  ASSERT_TRUE(program.WaitForText("bash$ cat")) << program.Describe();
  program.PumpFor(200ms);
  // Ctrl-C ends cat alone: the shell has the terminal's signal keys and the
  // foreground, the program is neither stopped nor broken off.
  program.Type(keys::Ctrl('c'));
  ASSERT_TRUE(program.WaitFor([&] {
    const int row = program.Screen().CursorPosition().row;
    return row > 1 && Row(program, row) == "bash$";
  })) << program.Describe();
  program.Type("echo al''ive\r");
  ASSERT_TRUE(program.WaitFor([&] { return SomeRowIs(program, "alive"); })) << program.Describe();
  program.Type("exit\r");
  ASSERT_TRUE(program.WaitForText("<after")) << program.Describe();
  EXPECT_TRUE(program.Running());
  program.Type(keys::kEnter);
  ExpectEnd(program, ExitStatus::Code(0));
}

TEST(RunCommandLine, TheInterpreterGetsTheCommandLineTheEnvironmentAndTheTerminal) {
  TempDirectory directory;
  const std::string record = (directory.Path() / "record").string();
  PtyOptions options = Driver({"command", "go ", ""});
  options.environment["COMSPEC"] = kRecorder;
  options.environment["comspec"] = "/not/this/one";
  options.environment["KELVANE_RECORD"] = record;
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForRowText(1, "before><afterbefore><after")) << program.Describe();
  program.Type(keys::kEnter);
  ExpectEnd(program, ExitStatus::Code(0));

  const std::string recorded = directory.ReadFile("record");
  EXPECT_EQ(RecordedLines(recorded, "arg "),
            (std::vector<std::string>{kRecorder, "-c", "go ", kRecorder}));
  // The environment as the program has it, unchanged, for each command.
  std::vector<std::string> expected;
  for (int run = 0; run < 2; ++run) {
    for (const auto& [name, value] : options.environment) expected.push_back(name + "=" + value);
  }
  EXPECT_EQ(RecordedLines(recorded, "env "), expected);
  EXPECT_EQ(RecordedLines(recorded, "foreground "), (std::vector<std::string>{"yes", "yes"}));
  EXPECT_EQ(RecordedLines(recorded, "signal SIGINT "),
            (std::vector<std::string>{"default", "default"}));
}

TEST(RunCommandLine, AnInterpreterThatCannotBeStartedIsError5WithTheConsoleBack) {
  PtyOptions options = Driver({"command", "go kelvane"});
  options.environment["COMSPEC"] = "/no/such/interpreter";
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForText("Hit any key to return to system")) << program.Describe();
  EXPECT_EQ(Row(program, 2), "Illegal function call in module KELVANE  at address 0040:0101");
  EXPECT_EQ(program.TerminalSettings() == program.InitialTerminalSettings(), false)
      << "the program holds the terminal in raw mode again";
  AnswerThePrompt(program);
  ExpectEnd(program, ExitStatus::Code(5));
}

}  // namespace
}  // namespace kelvane::testing
