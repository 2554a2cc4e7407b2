#pragma once

// End-to-end harness: a program in a pseudo-terminal whose output is shown by
// a terminal emulator (libvterm), so tests assert what a person would see.
//
//   PtyOptions options;
//   options.arguments = {KELVANE_BINARY};
//   options.workingDirectory = fixture.Path();
//   options.size = {80, 25};                  // emulator and pty size
//   options.environment["COLORTERM"] = "truecolor";
//   PtyProgram program(options);              // starts it (throws if it cannot)
//   ASSERT_TRUE(program.WaitForRowText(1, "Night Owl>")) << program.Describe();
//   program.Type("Q");  program.Type(keys::kEnter);
//   auto status = program.WaitForExit();
//   ASSERT_TRUE(status);  EXPECT_EQ(*status, ExitStatus::Code(0));
//   EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
//
// - Environment: exactly options.environment; MinimalEnvironment() (the
//   default) holds PATH, TERM=xterm-256color, LANG=C.UTF-8 and the sanitizer
//   option variables of the test's own environment. Erase or set entries (TERM,
//   LANG, COLORTERM, COMSPEC, SHELL, ...); InheritedEnvironment() is the test's.
// - The emulator answers queries (cursor position report, DA1, ...) back to the
//   program unless options.answerQueries is false (a terminal that never answers).
//   Its answers to DECRQSS (the status strings, ESC P ... ESC \, such as the
//   colours in force or the cursor's shape) are held back, as from the many
//   terminals that do not have it, unless options.answerStatusStrings is true.
// - Standard input is the terminal, or bytes fed through a pipe that is closed
//   once they are written, or a file. Standard output and standard error can be
//   captured through pipes; the pty stays the controlling terminal (/dev/tty).
// - Waiting: every Wait* pumps the program's output into the emulator until the
//   condition holds or the deadline (default 10 s) passes, then returns false /
//   nullopt; assert on the result and print Describe() on failure, which then
//   begins with what the wait that gave up waited for and how long. A wait for
//   text gives up at once when the program has ended and its output is all
//   shown, since the screen cannot change any more. PumpFor only serves checks
//   that something does NOT happen.
// - Screen() reads cells (characters, RGB colours, blink), the cursor and the
//   emulator's modes; see VirtualScreen.h. Output() is every byte the program
//   wrote to the terminal, for byte-count and tail assertions.
// - TerminalSettings() is the pty's termios (stty -g form) as the program left
//   it; InitialTerminalSettings() as it was before the program started.
// - The destructor kills the program's process group if it still runs, reaps it
//   and closes every descriptor. One PtyProgram is used from one thread.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/VirtualScreen.h"

namespace kelvane::testing {

using Milliseconds = std::chrono::milliseconds;
inline constexpr Milliseconds kDefaultTimeout{10000};

struct TerminalSize {
  int columns = 80;
  int rows = 25;
};

// How the program ended.
struct ExitStatus {
  bool exited = true;     // by exit(); false: by a signal
  int code = 0;           // the exit code when exited
  int signal = 0;         // the signal that ended it otherwise
  double cpuSeconds = 0;  // user and system CPU time the program used; not compared

  static ExitStatus Code(int exitCode) { return {true, exitCode, 0, 0}; }
  static ExitStatus Signal(int signalNumber) { return {false, 0, signalNumber, 0}; }
  bool operator==(const ExitStatus& other) const {
    return exited == other.exited && code == other.code && signal == other.signal;
  }
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

enum class StandardInput { kTerminal, kBytes, kFile };

std::map<std::string, std::string> MinimalEnvironment();
std::map<std::string, std::string> InheritedEnvironment();

struct PtyOptions {
  // The program (a path, or a name looked up in the environment's PATH) and its arguments.
  std::vector<std::string> arguments;
  // Empty: the test's current directory.
  std::filesystem::path workingDirectory;
  TerminalSize size;
  // What the pty reports (TIOCGWINSZ) when it should differ from the emulated
  // screen, e.g. 0 by 0.
  std::optional<TerminalSize> reportedSize;
  std::map<std::string, std::string> environment = MinimalEnvironment();
  bool answerQueries = true;
  bool answerStatusStrings = false;
  // What the terminal was shown before the program started, as a shell before
  // it may have left it (a cursor shape, colours, ...).
  std::string shownBefore;
  StandardInput standardInput = StandardInput::kTerminal;
  std::string standardInputBytes;           // for kBytes
  std::filesystem::path standardInputFile;  // for kFile
  bool captureStandardOutput = false;
  bool captureStandardError = false;
  // The pty's erase character (VERASE); the pty's default is 0x7F.
  std::optional<unsigned char> eraseCharacter;
  // A resize wraps the screen's lines anew as Konsole or VTE does
  // (VirtualScreen::ResizeRewrappingLines), in place of libvterm's cutting.
  std::optional<VirtualScreen::Rewrap> rewrapLinesOnResize;
};

class PtyProgram {
 public:
  explicit PtyProgram(const PtyOptions& options);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t Pid() const { return pid; }
  VirtualScreen& Screen() { return screen; }

  // Sends bytes as typed keys (see TerminalKeys.h); waits until the terminal
  // took them. Throws when the terminal is gone or will not take them.
  void Type(std::string_view bytes);
  // Resizes the emulated screen and the pty; the kernel sends SIGWINCH.
  void Resize(int columns, int rows);
  // Sends a signal to the program (not to its children).
  void Signal(int signalNumber);
  // Closes the terminal under the program (the master side): it sees a hang-up
  // and end of file. The screen keeps what it showed.
  void CloseTerminal();
  void SetAnswerQueries(bool answer) { answerQueries = answer; }
  // A terminal that stops reading (a stuck connection, a paused terminal):
  // while off, nothing the program writes is taken, and once the pty's buffer
  // is full its writes block. Typing still goes in; Type and every Wait* go on.
  void SetReading(bool read) { reading = read; }

  // what names the condition in Describe() when the wait gives up.
  bool WaitFor(const std::function<bool()>& condition, Milliseconds timeout = kDefaultTimeout,
               std::string_view what = "the test's condition");
  // Text anywhere on the screen, or on one row.
  bool WaitForText(std::string_view text, Milliseconds timeout = kDefaultTimeout);
  bool WaitForRowText(int row, std::string_view text, Milliseconds timeout = kDefaultTimeout);
  // Waits for the program to end, then takes the rest of its output.
  std::optional<ExitStatus> WaitForExit(Milliseconds timeout = kDefaultTimeout);
  // Pumps output for a while; only for checking that something does not happen.
  void PumpFor(Milliseconds duration);
  bool Running();
  std::optional<ExitStatus> Exit() const { return exitStatus; }

  const std::string& Output() const { return output; }
  const std::string& StandardOutput() const { return standardOutput; }
  const std::string& StandardError() const { return standardError; }
  std::string TerminalSettings() const;
  const std::string& InitialTerminalSettings() const { return initialSettings; }

  // The screen, the cursor, the exit status and the tail of the output, for
  // failure messages.
  std::string Describe();

 private:
  void Start(const PtyOptions& options);
  // Kills the program if it still runs, reaps it and closes every descriptor.
  void Stop();
  // Waits up to timeoutMs for something to happen and handles it; true when
  // anything arrived from the program.
  bool Pump(int timeoutMs);
  // WaitFor, for a condition on the screen alone when screenOnly: that gives
  // up as soon as the screen cannot change any more.
  bool Await(const std::function<bool()>& condition, Milliseconds timeout, std::string_view what,
             bool screenOnly);
  void ReapIfEnded(bool wait);
  void TakeTerminalOutput();
  void SendToTerminal();
  void FeedStandardInput();
  static bool DrainPipe(int& fd, std::string& into);

  VirtualScreen screen;
  pid_t pid = -1;
  int master = -1;
  // The harness keeps the program's side of the terminal open while it runs,
  // as the shell that started a program does, so the terminal stays the
  // controlling terminal even when standard input, output and error are all
  // redirected.
  int slave = -1;
  int outputPipe = -1;
  int errorPipe = -1;
  int inputPipe = -1;
  bool terminalEnded = false;
  bool answerQueries = true;
  bool reading = true;
  bool answerStatusStrings = false;
  std::optional<VirtualScreen::Rewrap> rewrapLinesOnResize;
  std::string toTerminal;
  std::string inputBytes;
  std::size_t inputWritten = 0;
  std::string output;
  std::string standardOutput;
  std::string standardError;
  std::string initialSettings;
  std::optional<ExitStatus> exitStatus;
  // What the last wait that gave up waited for, and for how long; empty while
  // none has.
  std::string gaveUp;
};

// Bytes with control characters spelled out (\e, \r, \n, \xNN), for messages.
std::string Printable(std::string_view bytes);

}  // namespace kelvane::testing
