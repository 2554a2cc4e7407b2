/*
 * Runs a program in a tmux pane and reads its screen by calling the tmux client. Every session has
 * a server of its own, reached through a unique socket name, and a record directory where the exit
 * recorder leaves the program's process number and how it ended. Refresh is the centre: it fills
 * the size, cursor, cells and exit status in one go, and the readers only return what it stored.
 * WaitFor calls it before each check of its condition.
 */
#include "harness/TmuxSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "harness/TmuxCapture.h"
#include "harness/WholeFile.h"

namespace kelvane::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr Milliseconds kPollInterval{20};
const std::string kExitRecorder = KELVANE_HARNESS_DRIVER_DIR "/exit_recorder";

std::string UniqueSocketName() {
  // The process number tells test processes apart and the counter tells sessions within one
  // process apart; it is atomic so that threads cannot draw the same number.
  static std::atomic<int> counter{0};
  return "kelvane-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Runs argv with its standard output read back; standard error goes along
// into the message when it fails.
std::string RunCapturing(const std::vector<std::string>& argv, int& status) {
  int ends[2];
  // Close-on-exec keeps the pipe's own descriptors out of tmux. The copies that dup2 makes do not
  // carry the flag, so output and errors stay connected.
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe: " + std::string(strerror(errno)));
  std::vector<char*> args;
  // The pointers lead into argv's strings, which must stay unchanged until the exec.
  for (const auto& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
  args.push_back(nullptr);
  // The tmux client, and the server it starts, get only what they need: the
  // program in the pane gets its own environment through env -i.
  char path[] = "PATH=/usr/local/bin:/usr/bin:/bin";
  char* environment[] = {path, nullptr};
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork: " + std::string(strerror(errno)));
  if (child == 0) {
    dup2(ends[1], 1);
    dup2(ends[1], 2);
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, 0);
    // Ignored signals stay ignored across exec, so the defaults are put back before tmux starts.
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) signal(signalNumber, SIG_DFL);
    execvpe(args[0], args.data(), environment);
    // Reached only when the exec fails; _exit skips the exit handlers and stream buffers copied
    // from the parent.
    _exit(127);
  }
  // While the parent holds a write end, the pipe never reaches end of file and the read below
  // could not finish.
  close(ends[1]);
  // Reading comes before waiting: a child with more output than the pipe holds would block, and
  // the wait would never return.
  std::string output = ReadToEnd(ends[0]);
  close(ends[0]);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return output;
}

std::filesystem::path NewRecordDirectory() {
  // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the X's.
  char pattern[] = "/tmp/kelvane-tmux-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    throw std::runtime_error("mkdtemp: " + std::string(strerror(errno)));
  }
  return pattern;
}

std::string Hex(unsigned char byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%02x", byte);
  return text;
}

}  // namespace

// Starts server, options and session with one tmux command line, whose parts are split by ";"
// arguments. The options come before new-session so that the pane is created under them:
// remain-on-exit keeps the last screen readable after the program ends, and with the status line
// off the pane has all the rows.
TmuxSession::TmuxSession(const PtyOptions& options)
    : socketName(UniqueSocketName()),
      recordDirectory(NewRecordDirectory()),
      record(recordDirectory / "ended"),
      columns(options.size.columns),
      rows(options.size.rows) {
  if (options.arguments.empty()) throw std::invalid_argument("no program to start");
  std::vector<std::string> command = {"start-server",
                                      ";",
                                      "set-option",
                                      "-g",
                                      "remain-on-exit",
                                      "on",
                                      ";",
                                      "set-option",
                                      "-g",
                                      "status",
                                      "off",
                                      ";",
                                      "set-option",
                                      "-g",
                                      "default-terminal",
                                      "tmux-256color",
                                      ";",
                                      "new-session",
                                      "-d",
                                      "-s",
                                      "kelvane",
                                      "-x",
                                      std::to_string(columns),
                                      "-y",
                                      std::to_string(rows)};
  if (!options.workingDirectory.empty()) {
    command.insert(command.end(), {"-c", options.workingDirectory.string()});
  }
  command.insert(command.end(), {"--", "/usr/bin/env", "-i"});
  for (const auto& [name, value] : options.environment) {
    // The caller's TERM is left out, as the pane's own value is added after the loop.
    if (name != "TERM") command.push_back(name + "=" + value);
  }
  command.push_back("TERM=tmux-256color");
  command.insert(command.end(), {kExitRecorder, record.string()});
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  Tmux(command);
  const auto deadline = Clock::now() + kDefaultTimeout;
  // new-session returns without waiting for the program, so the constructor waits for the process
  // number, which Signal and the destructor need.
  while (!std::filesystem::exists(record.string() + ".pid")) {
    if (Clock::now() >= deadline) throw std::runtime_error("the program in tmux did not start");
    std::this_thread::sleep_for(kPollInterval);
  }
  pid = std::stoi(ReadWholeFile(record.string() + ".pid"));
  Refresh();
}

// Ends the program if no exit has been seen, then the server, then removes the files.
TmuxSession::~TmuxSession() {
  if (!exitStatus && pid > 0) kill(pid, SIGKILL);
  int status = 0;
  // Called directly and not through Tmux, which throws when the command fails; an exception
  // leaving a destructor would end the test process.
  RunCapturing({"tmux", "-L", socketName, "-f", "/dev/null", "kill-server"}, status);
  // A server that is killed leaves its socket behind.
  unlink(("/tmp/tmux-" + std::to_string(getuid()) + "/" + socketName).c_str());
  std::error_code ignored;
  std::filesystem::remove_all(recordDirectory, ignored);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& arguments) {
  // The socket name keeps the tests away from a user's own tmux server, and the empty
  // configuration file keeps user settings out.
  std::vector<std::string> argv = {"tmux", "-L", socketName, "-f", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  int status = 0;
  std::string output = RunCapturing(argv, status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("tmux " + arguments.front() + " failed: " + output);
  }
  return output;
}

void TmuxSession::Type(std::string_view bytes) {
  if (bytes.empty()) return;
  std::vector<std::string> command = {"send-keys", "-t", "kelvane", "-H"};
  // Each byte is sent as two hex digits, so tmux does not take it for a key name: the Up key goes
  // as 1b 5b 41.
  for (const char byte : bytes) command.push_back(Hex(static_cast<unsigned char>(byte)));
  Tmux(command);
}

void TmuxSession::Resize(int newColumns, int newRows) {
  Tmux({"resize-window", "-t", "kelvane", "-x", std::to_string(newColumns), "-y",
        std::to_string(newRows)});
  Refresh();
}

void TmuxSession::Signal(int signalNumber) {
  // Once the program has ended, its process number may belong to another process.
  if (exitStatus) throw std::logic_error("the program has ended");
  if (kill(pid, signalNumber) != 0)
    throw std::runtime_error("kill: " + std::string(strerror(errno)));
}

void TmuxSession::Refresh() {
  // The size, the cursor and the pane's end first, then the cells, in one
  // command line, so that all of them show the same moment.
  const std::string printed =
      Tmux({"display-message", "-p", "-t", "kelvane",
            "#{window_width}|#{window_height}|#{cursor_x}|#{cursor_y}|#{cursor_flag}|", ";",
            "capture-pane", "-p", "-e", "-N", "-t", "kelvane"});
  const std::size_t lineEnd = std::min(printed.find('\n'), printed.size());
  std::vector<std::string> fields;
  std::stringstream state(printed.substr(0, lineEnd));
  for (std::string field; std::getline(state, field, '|');) fields.push_back(field);
  // The bar that closes the format makes getline deliver the fifth field even when it is empty.
  if (fields.size() < 5) throw std::runtime_error("tmux display-message: " + printed);
  auto number = [](const std::string& text) { return text.empty() ? 0 : std::stoi(text); };
  columns = number(fields[0]);
  rows = number(fields[1]);
  cursor = {number(fields[3]) + 1, number(fields[2]) + 1};
  cursorVisible = fields[4] != "0";
  // The record is read once and the status then stays. "signal 9" gives a signal; any other first
  // word makes the number an exit code.
  if (!exitStatus && std::filesystem::exists(record)) {
    std::istringstream ended(ReadWholeFile(record));
    std::string how;
    int value = 0;
    ended >> how >> value;
    exitStatus = how == "signal" ? ExitStatus::Signal(value) : ExitStatus::Code(value);
  }
  // This view points into printed, which must outlive the parse.
  const std::string_view capture =
      lineEnd < printed.size() ? std::string_view(printed).substr(lineEnd + 1) : std::string_view{};
  cells = ParseTmuxCapture(capture, columns, rows);
}

// The condition is checked at least once, even with a zero timeout. On failure the reason is kept
// in gaveUp for Describe.
bool TmuxSession::WaitFor(const std::function<bool()>& condition, Milliseconds timeout,
                          std::string_view what) {
  const auto start = Clock::now();
  for (;;) {
    Refresh();
    if (condition()) return true;
    if (Clock::now() >= start + timeout) {
      const auto waited = std::chrono::duration_cast<Milliseconds>(Clock::now() - start);
      gaveUp = "gave up after " + std::to_string(waited.count()) + " ms waiting for " +
               std::string(what);
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::optional<ExitStatus> TmuxSession::WaitForExit(Milliseconds timeout) {
  // The result can be dropped, because after a timeout exitStatus is still empty and says the
  // same.
  WaitFor([&] { return exitStatus.has_value(); }, timeout, "the program to end");
  return exitStatus;
}

ScreenCell TmuxSession::CellAt(int row, int column) {
  // Rows and columns count from 1 up to the size found by the last Refresh, which is also the size
  // of cells.
  if (row < 1 || row > rows || column < 1 || column > columns) {
    throw std::out_of_range("no such cell on the tmux pane");
  }
  return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::string TmuxSession::Describe() {
  std::ostringstream text;
  if (!gaveUp.empty()) text << gaveUp << "\n";
  text << "tmux pane " << columns << "x" << rows << ":\n";
  // Prints the stored screen without a refresh, so a failure message shows what the last check
  // saw.
  for (int row = 1; row <= rows; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d|", row);
    text << number << RowText(row) << "|\n";
  }
  text << "cursor " << cursor << (cursorVisible ? " shown" : " hidden") << "\n";
  if (exitStatus) {
    text << "ended: " << *exitStatus << "\n";
  } else {
    text << "still running\n";
  }
  return text.str();
}

}  // namespace kelvane::testing
