/*
 * Runs short shell scripts in a pseudo-terminal and compares what the harness reports with what
 * each script is known to do. Options are filled in first, since constructing PtyProgram starts
 * the script with them. A test that types, resizes, signals or closes the terminal first waits for
 * text from the script, so that the action cannot arrive too early. After the exit the screen, the
 * raw output, the captured streams and the terminal settings can still be read. Failing checks
 * print Describe() in many places to show the state reached.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

// Everything but the command keeps its default, so a test changes only the options it is about,
// before it constructs the program.
PtyOptions Shell(std::string script) {
  PtyOptions options;
  options.arguments = {"/bin/sh", "-c", std::move(script)};
  return options;
}

// Only line endings at the very end go; blanks and inner newlines stay.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The iterator's own descriptor is counted as well, so a single result is one too high and only
// the difference between two calls means anything.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST(PtyProgram, ShowsWhatTheProgramWritesAndItsExitCode) {
  PtyProgram program(Shell("printf 'plain\\n\\033[31;44mred\\033[0m'; exit 3"));
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(3));
  EXPECT_EQ(program.Screen().RowText(1).substr(0, 5), "plain");
  EXPECT_EQ(program.Screen().RowText(2).substr(0, 3), "red");
  // The two numberings differ: escape codes 31 and 44 are red and blue in ANSI order, 1 and 4,
  // while the PC palette has red at 4 and blue at 1.
  EXPECT_EQ(program.Screen().CellAt(2, 1).foreground, PcColorRgb(4));
  EXPECT_EQ(program.Screen().CellAt(2, 1).background, PcColorRgb(1));
  EXPECT_EQ(program.Screen().CursorPosition(), (GridPosition{2, 4}));
  // The raw output keeps the escape sequences, and the newline shows as CR LF because the terminal
  // converts it on the way.
  EXPECT_EQ(program.Output(), "plain\r\n\x1b[31;44mred\x1b[0m");
}

TEST(PtyProgram, TakesAllOutputOfAProgramThatEndsAtOnce) {
  // This is far more than a terminal buffers, so output must be read while the script runs and
  // drained to the end. It holds no newline, so no CR is added and the size stays exact.
  PtyOptions options = Shell("head -c 300000 /dev/zero | tr '\\0' x; exit 0");
  options.captureStandardOutput = false;
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  EXPECT_EQ(program.Output().size(), 300000u);
}

// A wait that gives up says what it waited for. A wait for text on the screen
// gives up as soon as the program has ended and shown all it wrote, since the
// screen can change no more; a wait for anything else waits its time.
TEST(PtyProgram, AWaitThatGivesUpSaysWhatItWaitedFor) {
  {
    PtyProgram program(Shell("printf 'shown'; exit 0"));
    ASSERT_TRUE(program.WaitForExit()) << program.Describe();
    EXPECT_FALSE(program.WaitForRowText(1, "never", Milliseconds(60000)));
    EXPECT_TRUE(program.Describe().starts_with("gave up after "));
    EXPECT_NE(program.Describe().find(
                  "waiting for row 1 to show \"never\": the program ended without showing it"),
              std::string::npos)
        << program.Describe();
  }
  {
    // The sleep keeps the program alive, so these waits run into their time limit instead of
    // ending early.
    PtyProgram program(Shell("printf 'shown'; sleep 30"));
    ASSERT_TRUE(program.WaitForText("shown")) << program.Describe();
    EXPECT_FALSE(program.WaitForText("never", Milliseconds(100)));
    EXPECT_NE(program.Describe().find("waiting for the text \"never\" on the screen\n"),
              std::string::npos)
        << program.Describe();
    // A condition given as a function cannot describe itself, so the caller supplies the words for
    // the report.
    EXPECT_FALSE(program.WaitFor([] { return false; }, Milliseconds(100), "a sign of life"));
    EXPECT_NE(program.Describe().find("ms waiting for a sign of life\n"), std::string::npos)
        << program.Describe();
  }
}

TEST(PtyProgram, AnswersTheCursorQueryOrNotAsAsked) {
  // The answer to DSR 6n comes back through the terminal; in the silent mode the
  // read times out after a second and nothing arrives.
  const std::string script =
      "stty raw -echo min 0 time 10 </dev/tty; printf '\\033[3;5H\\033[6n' >/dev/tty;"
      "dd bs=1 count=6 </dev/tty 2>/dev/null";
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "answering" : "silent");
    PtyOptions options = Shell(script);
    options.captureStandardOutput = true;
    options.answerQueries = answer;
    PtyProgram program(options);
    const auto status = program.WaitForExit();
    ASSERT_TRUE(status) << program.Describe();
    // Zero is expected in both modes: a read that times out returns no bytes, which dd takes as
    // the end of its input and not as an error.
    EXPECT_EQ(*status, ExitStatus::Code(0));
    // The reply names row 3, column 5, where the script put the cursor, and is six bytes long,
    // just what dd reads.
    EXPECT_EQ(program.StandardOutput(), answer ? "\x1b[3;5R" : "");
    // The reply is missing here because echo is off; otherwise the terminal would write it back
    // into the output.
    EXPECT_EQ(program.Output(), "\x1b[3;5H\x1b[6n");
  }
}

TEST(PtyProgram, TypesBytesAndKeysIntoTheTerminal) {
  // The mix covers a plain character, Enter, a control character and a multi-byte key sequence. In
  // raw mode Ctrl-C arrives as a byte and raises no SIGINT.
  const std::string typed = std::string("a") + std::string(keys::kEnter) + keys::Ctrl('c') +
                            keys::FunctionKey(5, keys::kCtrl);
  PtyOptions options =
      Shell("stty raw -echo; echo ready >/dev/tty; dd bs=1 count=" + std::to_string(typed.size()) +
            " 2>/dev/null");
  options.captureStandardOutput = true;
  PtyProgram program(options);
  // The script prints this after stty, so the bytes typed next meet the raw settings.
  ASSERT_TRUE(program.WaitForText("ready")) << program.Describe();
  program.Type(typed);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  EXPECT_EQ(program.StandardOutput(), typed);
}

TEST(PtyProgram, ResizesTheTerminalWithSigwinch) {
  // The shell runs a trap only once its foreground command has ended, so the short sleep bounds
  // the delay to about 0.05 seconds.
  PtyProgram program(Shell("trap 'stty size' WINCH; stty size; while :; do sleep 0.05; done"));
  ASSERT_TRUE(program.WaitForRowText(1, "25 80")) << program.Describe();
  // Columns come first here, while stty size prints rows first: 100 by 30 is shown as "30 100".
  program.Resize(100, 30);
  EXPECT_EQ(program.Screen().Columns(), 100);
  EXPECT_EQ(program.Screen().Rows(), 30);
  ASSERT_TRUE(program.WaitForText("30 100")) << program.Describe();
}

TEST(PtyProgram, ReportsASizeOtherThanTheScreensWhenAsked) {
  PtyOptions options = Shell("stty size");
  options.size = {40, 10};
  // The emulated screen stays 40 by 10 while the program is told 0 by 0.
  options.reportedSize = TerminalSize{0, 0};
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  EXPECT_EQ(program.Screen().Columns(), 40);
  EXPECT_EQ(program.Screen().RowText(1).substr(0, 3), "0 0");
}

TEST(PtyProgram, SignalsTheProgram) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    PtyProgram program(Shell("echo ready; exec sleep 60"));
    ASSERT_TRUE(program.WaitForText("ready")) << program.Describe();
    // The exec may not have happened yet; sleep announces nothing, so wait for
    // the shell to become it.
    ASSERT_TRUE(program.WaitFor([&] {
      // With an error code a failed lookup gives an empty path, so the wait tries again instead of
      // throwing.
      std::error_code error;
      auto target =
          std::filesystem::read_symlink("/proc/" + std::to_string(program.Pid()) + "/exe", error);
      return target.filename() == "sleep";
    }));
    program.Signal(signalNumber);
    const auto status = program.WaitForExit();
    ASSERT_TRUE(status) << program.Describe();
    // Death by a signal is kept apart from an exit code such as 128 plus the signal number.
    EXPECT_EQ(*status, ExitStatus::Signal(signalNumber));
  }
}

TEST(PtyProgram, ReadsTheTerminalSettingsAsTheProgramLeftThem) {
  PtyOptions options = Shell("stty -g; stty raw -echo; stty -g");
  options.captureStandardOutput = true;
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  const std::string printed = program.StandardOutput();
  // The first line was printed before stty raw, the second after it.
  const auto newline = printed.find('\n');
  ASSERT_NE(newline, std::string::npos) << printed;
  EXPECT_EQ(printed.substr(0, newline), program.InitialTerminalSettings());
  EXPECT_EQ(Trimmed(printed.substr(newline + 1)), program.TerminalSettings());
  // Without this the test would also pass if stty had changed nothing.
  EXPECT_NE(program.TerminalSettings(), program.InitialTerminalSettings());
}

TEST(PtyProgram, SetsTheEraseCharacter) {
  PtyOptions options = Shell("stty -a");
  // 0x08 is Ctrl-H, which stty prints as ^H.
  options.eraseCharacter = 0x08;
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  EXPECT_NE(program.Screen().Text().find("erase = ^H"), std::string::npos) << program.Describe();
}

TEST(PtyProgram, EndsTheProgramWhenTheTerminalCloses) {
  PtyProgram program(Shell("echo ready; while :; do sleep 1; done"));
  ASSERT_TRUE(program.WaitForText("ready")) << program.Describe();
  program.CloseTerminal();
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status);
  // The hang-up reaches the shell as SIGHUP, and with no trap set the shell dies of it.
  EXPECT_EQ(*status, ExitStatus::Signal(SIGHUP));
  EXPECT_THROW(program.Type("x"), std::runtime_error);
}

TEST(PtyProgram, RedirectsStandardInputAndCapturesTheOutputs) {
  // This exceeds what a pipe holds, so input must be fed and output drained in turn; writing all
  // the input first would block once cat could no longer write.
  const std::string big(200000, 'y');
  {
    // cat ends only when its input is closed after the last byte. The message goes to /dev/tty,
    // since standard output is captured.
    PtyOptions options = Shell("cat; echo oops >&2; test -t 1 || echo 'not a terminal' >/dev/tty");
    options.standardInput = StandardInput::kBytes;
    options.standardInputBytes = big;
    options.captureStandardOutput = true;
    options.captureStandardError = true;
    PtyProgram program(options);
    const auto status = program.WaitForExit();
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_EQ(*status, ExitStatus::Code(0));
    EXPECT_EQ(program.StandardOutput(), big);
    EXPECT_EQ(program.StandardError(), "oops\n");
    EXPECT_TRUE(program.WaitForRowText(1, "not a terminal")) << program.Describe();
  }
  {
    TempDirectory directory;
    directory.WriteFile("input.txt", "from a file\n");
    PtyOptions options = Shell("cat");
    options.standardInput = StandardInput::kFile;
    options.standardInputFile = directory.Path() / "input.txt";
    options.captureStandardOutput = true;
    PtyProgram program(options);
    ASSERT_TRUE(program.WaitForExit()) << program.Describe();
    EXPECT_EQ(program.StandardOutput(), "from a file\n");
  }
}

TEST(PtyProgram, GivesTheProgramOnlyTheEnvironmentAndDirectoryAsked) {
  TempDirectory directory;
  // PWD is dropped because the shell sets it itself, and sorting fixes the order. $$ is the
  // shell's process id, so ls lists the shell's descriptors and not its own; 0, 1 and 2 alone show
  // that none leaked in.
  PtyOptions options =
      Shell("pwd; env | grep -v '^PWD=' | grep -v '_OPTIONS=' | sort; ls /proc/$$/fd");
  options.workingDirectory = directory.Path();
  options.environment.erase("TERM");
  options.environment["COLORTERM"] = "truecolor";
  options.captureStandardOutput = true;
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForExit()) << program.Describe();
  EXPECT_EQ(
      program.StandardOutput(),
      std::filesystem::canonical(directory.Path()).string() +
          "\nCOLORTERM=truecolor\nLANG=C.UTF-8\nPATH=/usr/local/bin:/usr/bin:/bin\n0\n1\n2\n");
}

TEST(PtyProgram, ReportsAProgramThatCannotStart) {
  PtyOptions options;
  options.arguments = {"/nonexistent/program"};
  // A failed start is thrown by the constructor, so it cannot be mistaken for a program that ran
  // and exited with an error.
  EXPECT_THROW(PtyProgram program(options), std::runtime_error);
  options.arguments = {"/bin/sh"};
  options.workingDirectory = "/nonexistent/directory";
  EXPECT_THROW(PtyProgram program(options), std::runtime_error);
}

TEST(PtyProgram, LeavesNoProcessAndNoDescriptorBehind) {
  const int before = OpenDescriptors();
  pid_t pid = 0;
  {
    // Both captures and the fed input are on, so that the descriptors of each redirection are part
    // of the count.
    PtyOptions options = Shell("echo ready; exec sleep 60");
    options.captureStandardOutput = true;
    options.captureStandardError = true;
    options.standardInput = StandardInput::kBytes;
    options.standardInputBytes = "x";
    PtyProgram program(options);
    pid = program.Pid();
    ASSERT_TRUE(program.Running());
  }
  // Signal 0 only asks whether the process exists. A zombie still counts as existing, so the
  // destructor must both end the program and collect its status.
  EXPECT_NE(kill(pid, 0), 0) << "the program is still there, or a zombie";
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace kelvane::testing
