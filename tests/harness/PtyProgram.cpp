/*
 * Runs a program on a pseudoterminal and plays the terminal for it: its output goes to an emulated
 * screen, and typed keys and the emulator's answers go back. No thread works in the background;
 * Pump does one short round of polling, reading, writing and reaping, and the waiting calls loop
 * over it, so a program may stall on a full terminal between them. Keys and answers share the
 * queue toTerminal, which keeps their order. Reaping sets exitStatus and closes the harness's
 * slave descriptor, after which the terminal can reach its end, marked by terminalEnded.
 */
#include "harness/PtyProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

// Declared outside the namespace so that it names the C library's variable.
extern char** environ;

namespace kelvane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so nothing that may change it belongs between the failing call and this one.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The termios in the form of GNU stty -g (the speeds are in c_cflag), so two
// settings compare as text and match what stty -g prints inside the terminal.
std::string SettingsText(const termios& settings) {
  std::string text;
  char part[16];
  std::snprintf(part, sizeof part, "%x:%x:%x:%x", settings.c_iflag, settings.c_oflag,
                settings.c_cflag, settings.c_lflag);
  text = part;
  for (cc_t c : settings.c_cc) {
    std::snprintf(part, sizeof part, ":%x", c);
    text += part;
  }
  return text;
}

// A descriptor that closes itself, for the child's ends while the program starts.
struct OwnedFd {
  // Negative means empty. Copying is disabled because two owners would close the same number
  // twice, the second time perhaps someone else's descriptor.
  int fd = -1;
  OwnedFd() = default;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() {
    if (fd >= 0) close(fd);
  }
};

// Moves a descriptor to 3 or above, so that placing the program's standard
// descriptors cannot overwrite it even when the test process runs with some
// of 0, 1 and 2 closed.
int AboveStandard(int fd) {
  // A negative descriptor passes through untouched, so the caller can still check for a failed
  // open. One from 0 to 2 is duplicated to the lowest free number from 3 up, and the original is
  // closed.
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

// The read and write loops below run until EAGAIN; on a blocking descriptor they would hang the
// test.
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Takes the variable by reference and leaves -1, the mark for closed, so that closing again does
// nothing.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
  // At most 20 ms at a time, so that callers look at their condition often: 500 ms left gives 20,
  // 7 gives 7, and a deadline already past gives 0.
  return static_cast<int>(std::clamp<long long>(left, 0, 20));
}

std::string FindProgram(const std::string& name, const std::map<std::string, std::string>& env) {
  if (name.find('/') != std::string::npos) return name;
  // The search uses the PATH of the program's environment, not the test's. When nothing matches,
  // the bare name is returned and the failure comes out at execve.
  auto path = env.find("PATH");
  std::stringstream dirs(path == env.end() ? "/usr/bin:/bin" : path->second);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

// Takes the status strings (ESC P ... ESC \\) out of the emulator's answers.
void DropStatusStrings(std::string& answers) {
  for (std::size_t start = answers.find("\x1bP"); start != std::string::npos;
       start = answers.find("\x1bP", start)) {
    const std::size_t end = answers.find("\x1b\\", start + 2);
    answers.erase(start, end == std::string::npos ? std::string::npos : end + 2 - start);
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.exited) return out << "exit code " << status.code;
  return out << "killed by signal " << status.signal << " (" << strsignal(status.signal) << ")";
}

std::map<std::string, std::string> InheritedEnvironment() {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    auto equals = text.find('=');
    // Splits at the first equals sign, so a value may contain more of them. Entries without one
    // are left out, and of duplicate names the first is kept.
    if (equals != std::string_view::npos) {
      env.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
  }
  return env;
}

std::map<std::string, std::string> MinimalEnvironment() {
  std::map<std::string, std::string> env = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
  };
  // A program built with sanitizers reads its options from these, so they are passed on where the
  // test process has them.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  return env;
}

std::string Printable(std::string_view bytes) {
  std::string text;
  // Taken as unsigned, so bytes from 0x80 up do not count as below 0x20 and UTF-8 text stays
  // readable. The backslash is doubled to tell a real one from an escape written here; byte 7
  // becomes \x07.
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      text += "\\e";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\\') {
      text += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      text += code;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

PtyProgram::PtyProgram(const PtyOptions& options)
    : screen(options.size.columns, options.size.rows),
      answerQueries(options.answerQueries),
      answerStatusStrings(options.answerStatusStrings),
      rewrapLinesOnResize(options.rewrapLinesOnResize) {
  screen.Feed(options.shownBefore);
  // Whatever the earlier content asked is not answered: no program is there yet, and the answers
  // would reach it as keys.
  screen.TakeAnswers();
  try {
    Start(options);
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the child and the descriptors
    // are released here.
    Stop();
    throw;
  }
}

PtyProgram::~PtyProgram() { Stop(); }

void PtyProgram::Stop() {
  // A reaped process's number may already belong to another, so signals go out only without an
  // exitStatus. The negative number reaches the program's whole process group.
  if (!exitStatus && pid > 0) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    ReapIfEnded(true);
  }
  for (int* fd : {&master, &slave, &outputPipe, &errorPipe, &inputPipe}) CloseFd(*fd);
}

// Returns once execve has succeeded, and throws with the failed stage otherwise.
void PtyProgram::Start(const PtyOptions& options) {
  if (options.arguments.empty()) throw std::invalid_argument("no program to start");
  // The size told to the program can differ on purpose from the emulated screen's.
  const TerminalSize reported = options.reportedSize.value_or(options.size);
  winsize windowSize{};
  windowSize.ws_col = static_cast<unsigned short>(reported.columns);
  windowSize.ws_row = static_cast<unsigned short>(reported.rows);
  if (openpty(&master, &slave, nullptr, nullptr, &windowSize) != 0) Fail("openpty");
  // If the program inherited the master, closing the harness's copy would no longer hang up the
  // terminal.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios settings{};
  tcgetattr(slave, &settings);
  if (options.eraseCharacter) {
    settings.c_cc[VERASE] = *options.eraseCharacter;
    tcsetattr(slave, TCSANOW, &settings);
  }
  // Taken before the program runs, in the same form as TerminalSettings gives, so the two can be
  // compared.
  initialSettings = SettingsText(settings);

  // The child's ends, each dup2'ed onto 0, 1 or 2; none leaves the terminal there.
  slave = AboveStandard(slave);
  OwnedFd childInput;
  OwnedFd childOutput;
  OwnedFd childError;
  auto makePipe = [](int& parentEnd, OwnedFd& childEnd, bool parentReads) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe");
    parentEnd = parentReads ? ends[0] : ends[1];
    childEnd.fd = AboveStandard(parentReads ? ends[1] : ends[0]);
    // Only the harness's end is made non-blocking. Each end of a pipe has its own flags, so the
    // program still sees ordinary blocking input and output.
    SetNonBlocking(parentEnd);
  };
  if (options.standardInput == StandardInput::kBytes) {
    makePipe(inputPipe, childInput, false);
    inputBytes = options.standardInputBytes;
  } else if (options.standardInput == StandardInput::kFile) {
    childInput.fd = AboveStandard(open(options.standardInputFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (childInput.fd < 0) Fail("cannot open " + options.standardInputFile.string());
  }
  if (options.captureStandardOutput) makePipe(outputPipe, childOutput, true);
  if (options.captureStandardError) makePipe(errorPipe, childError, true);
  OwnedFd reportRead;
  OwnedFd reportWrite;
  {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe");
    // Tells whether the start worked: a successful execve closes the write end, and the read below
    // gets end of file; a failure sends two integers first. This end stays blocking, since Start
    // waits on it.
    reportRead.fd = ends[0];
    reportWrite.fd = AboveStandard(ends[1]);
  }

  // Everything the child needs is made before fork: after it only system calls.
  const std::string program = FindProgram(options.arguments[0], options.environment);
  std::vector<std::string> envText;
  for (const auto& [name, value] : options.environment) envText.push_back(name + "=" + value);
  std::vector<char*> argv;
  for (const auto& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string directory = options.workingDirectory.string();

  pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    // errno is copied before another call can change it. _exit avoids running the test process's
    // exit handlers and flushing its buffered output a second time.
    auto report = [&](int stage) {
      int codes[2] = {stage, errno};
      ssize_t ignored = write(reportWrite.fd, codes, sizeof codes);
      (void)ignored;
      _exit(127);
    };
    // Starts a new session with the slave as controlling terminal and puts it on 0, 1 and 2. It
    // comes before the dup2 calls, which then replace just the streams that were asked to be
    // pipes.
    if (login_tty(slave) != 0) report(0);
    if (childInput.fd >= 0 && dup2(childInput.fd, 0) < 0) report(1);
    if (childOutput.fd >= 0 && dup2(childOutput.fd, 1) < 0) report(1);
    if (childError.fd >= 0 && dup2(childError.fd, 2) < 0) report(1);
    if (!directory.empty() && chdir(directory.c_str()) != 0) report(2);
    // Ignored signals and the mask would pass through execve to the program.
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) signal(signalNumber, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Descriptors the test process holds without close-on-exec stay out of the program.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != reportWrite.fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    execve(program.c_str(), argv.data(), envp.data());
    report(3);
  }

  // The harness must drop its copies: an open report end would keep the read below waiting
  // forever, and an open output end would keep that pipe from ever ending. The slave stays open
  // until the program is reaped.
  for (OwnedFd* fd : {&reportWrite, &childInput, &childOutput, &childError}) CloseFd(fd->fd);
  int codes[2] = {0, 0};
  ssize_t got;
  do {
    got = read(reportRead.fd, codes, sizeof codes);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof codes)) {
    // The child exits right after its report, so this blocking wait is short. errno is set
    // afterwards, as reaping may change it.
    ReapIfEnded(true);
    const std::string stages[] = {"login_tty", "dup2", "chdir to " + directory, "execve"};
    errno = codes[1];
    const std::string& stage = stages[std::clamp(codes[0], 0, 3)];
    Fail("cannot start " + program + " (" + stage + ")");
  }
  SetNonBlocking(master);
}

void PtyProgram::ReapIfEnded(bool wait) {
  // Waiting again after the child is reaped could hit an unrelated process, so the first status is
  // final.
  if (exitStatus || pid <= 0) return;
  int status = 0;
  rusage usage{};
  pid_t got;
  do {
    got = wait4(pid, &status, wait ? 0 : WNOHANG, &usage);
  } while (got < 0 && errno == EINTR);
  // Without blocking, wait4 gives 0 while the program still runs.
  if (got != pid) return;
  ExitStatus ended;
  ended.exited = WIFEXITED(status);
  ended.code = ended.exited ? WEXITSTATUS(status) : 0;
  ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // User and system time together: 1 s and 250000 us plus 0 s and 500000 us make 1.75.
  ended.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  exitStatus = ended;
  // Now the terminal's end of file tells when the rest of the output is read.
  CloseFd(slave);
}

void PtyProgram::TakeTerminalOutput() {
  char buffer[65536];
  for (;;) {
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      std::string_view bytes(buffer, static_cast<std::size_t>(got));
      output += bytes;
      screen.Feed(bytes);
      // Answers are taken out of the emulator even when they are not to be sent, so that they do
      // not pile up there.
      std::string answers = screen.TakeAnswers();
      if (!answerStatusStrings) DropStatusStrings(answers);
      if (answerQueries) toTerminal += answers;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    // End of file, or EIO once every descriptor of the program's side is closed.
    terminalEnded = true;
    toTerminal.clear();
    return;
  }
}

void PtyProgram::SendToTerminal() {
  while (!toTerminal.empty()) {
    ssize_t put = write(master, toTerminal.data(), toTerminal.size());
    if (put > 0) {
      // The kernel may take only a part; the rest stays at the front of the queue, in order, for
      // the next round.
      toTerminal.erase(0, static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN) {
      return;
    } else {
      terminalEnded = true;
      toTerminal.clear();
      return;
    }
  }
}

void PtyProgram::FeedStandardInput() {
  // A reader that is gone must not kill the test with SIGPIPE: block it around
  // the write and take away one that arrived.
  sigset_t pipeSignal;
  sigset_t previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  while (inputWritten < inputBytes.size()) {
    ssize_t put =
        write(inputPipe, inputBytes.data() + inputWritten, inputBytes.size() - inputWritten);
    if (put > 0) {
      inputWritten += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN) {
      break;
    } else {
      if (errno == EPIPE) {
        // A zero timeout only picks up a signal that is already pending. Left there, it would
        // strike when the old mask is restored below.
        timespec zero{};
        sigtimedwait(&pipeSignal, nullptr, &zero);
      }
      // With no reader left, the remaining bytes count as written, which ends the loop and closes
      // the pipe.
      inputWritten = inputBytes.size();
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // Closing is what gives the program its end of file. With no bytes to send, this happens at the
  // first call.
  if (inputWritten == inputBytes.size()) CloseFd(inputPipe);
}

bool PtyProgram::DrainPipe(int& fd, std::string& into) {
  char buffer[65536];
  bool any = false;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      any = true;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // End of file and real errors close the pipe, which tells WaitForExit that it is finished;
      // EAGAIN just means nothing more for now.
      if (got == 0 || errno != EAGAIN) CloseFd(fd);
      return any;
    }
  }
}

bool PtyProgram::Pump(int timeoutMs) {
  pollfd fds[4];
  nfds_t count = 0;
  // An ended terminal is left out, as poll would report its hang-up at once and turn each wait
  // into a busy loop.
  const bool terminalOpen = master >= 0 && !terminalEnded;
  if (terminalOpen) {
    // Writability is asked for only with something queued; a terminal that can take input would
    // otherwise end each poll at once. With reading off, output stays in the kernel.
    const short events =
        static_cast<short>((reading ? POLLIN : 0) | (toTerminal.empty() ? 0 : POLLOUT));
    fds[count++] = {master, events, 0};
  }
  if (outputPipe >= 0) fds[count++] = {outputPipe, POLLIN, 0};
  if (errorPipe >= 0) fds[count++] = {errorPipe, POLLIN, 0};
  if (inputPipe >= 0) fds[count++] = {inputPipe, POLLOUT, 0};
  // Even with nothing to watch the wait is short, so an exit is seen soon.
  poll(fds, count, std::min(timeoutMs, 20));

  bool arrived = false;
  if (terminalOpen) {
    const std::size_t before = output.size();
    if (reading) TakeTerminalOutput();
    arrived = output.size() != before;
    // Comes after reading, so answers to queries just read leave in the same round.
    if (!terminalEnded) SendToTerminal();
  }
  // The drain stands first in the expression because the short circuit would skip it once arrived
  // is true.
  if (outputPipe >= 0) arrived = DrainPipe(outputPipe, standardOutput) || arrived;
  if (errorPipe >= 0) arrived = DrainPipe(errorPipe, standardError) || arrived;
  if (inputPipe >= 0) FeedStandardInput();
  ReapIfEnded(false);
  return arrived;
}

void PtyProgram::Type(std::string_view bytes) {
  if (master < 0 || terminalEnded) throw std::runtime_error("the terminal is closed");
  // Queued behind any answers still waiting. Returning means that the terminal took the bytes, not
  // that the program has read them.
  toTerminal += bytes;
  const auto deadline = Clock::now() + kDefaultTimeout;
  while (!toTerminal.empty()) {
    if (terminalEnded) throw std::runtime_error("the terminal closed while typing");
    if (Clock::now() >= deadline)
      throw std::runtime_error("the program does not read its terminal");
    Pump(RemainingMs(deadline));
  }
}

void PtyProgram::Resize(int columns, int rows) {
  if (rewrapLinesOnResize) {
    // The screen as the program left it, before it is moved.
    TakeTerminalOutput();
    screen.ResizeRewrappingLines(columns, rows, *rewrapLinesOnResize);
  } else {
    screen.Resize(columns, rows);
  }
  winsize windowSize{};
  windowSize.ws_col = static_cast<unsigned short>(columns);
  windowSize.ws_row = static_cast<unsigned short>(rows);
  // The kernel tells the program of the new size with SIGWINCH. The emulated screen has been
  // resized by then, so the redraw meets the right dimensions.
  if (master < 0 || ioctl(master, TIOCSWINSZ, &windowSize) != 0) Fail("resize");
}

void PtyProgram::Signal(int signalNumber) {
  // After reaping, the number may belong to another process. The signal goes to the program alone,
  // not to its group.
  if (exitStatus) throw std::logic_error("the program has ended");
  if (kill(pid, signalNumber) != 0) Fail("kill");
}

void PtyProgram::CloseTerminal() {
  // Closing the master hangs up the terminal, as when a terminal window is closed.
  CloseFd(master);
  CloseFd(slave);
  terminalEnded = true;
  toTerminal.clear();
}

bool PtyProgram::Await(const std::function<bool()>& condition, Milliseconds timeout,
                       std::string_view what, bool screenOnly) {
  const auto start = Clock::now();
  const auto deadline = start + timeout;
  for (;;) {
    // Tested before the deadline, so a zero timeout still gets one look.
    if (condition()) return true;
    // The program is reaped and its terminal read to the end, so the screen cannot change any
    // more. Waits on the screen alone give up here early; other conditions run to their deadline.
    const bool screenFinal = exitStatus && (master < 0 || terminalEnded);
    if (Clock::now() >= deadline || (screenOnly && screenFinal)) {
      const auto waited = std::chrono::duration_cast<Milliseconds>(Clock::now() - start);
      gaveUp = "gave up after " + std::to_string(waited.count()) + " ms waiting for " +
               std::string(what) +
               (screenOnly && screenFinal ? ": the program ended without showing it" : "");
      return false;
    }
    Pump(RemainingMs(deadline));
  }
}

bool PtyProgram::WaitFor(const std::function<bool()>& condition, Milliseconds timeout,
                         std::string_view what) {
  return Await(condition, timeout, what, false);
}

bool PtyProgram::WaitForText(std::string_view text, Milliseconds timeout) {
  return Await([&] { return screen.Text().find(text) != std::string::npos; }, timeout,
               "the text \"" + Printable(text) + "\" on the screen", true);
}

bool PtyProgram::WaitForRowText(int row, std::string_view text, Milliseconds timeout) {
  return Await(
      [&] { return row <= screen.Rows() && screen.RowText(row).find(text) != std::string::npos; },
      timeout, "row " + std::to_string(row) + " to show \"" + Printable(text) + "\"", true);
}

std::optional<ExitStatus> PtyProgram::WaitForExit(Milliseconds timeout) {
  if (!Await([&] { return exitStatus.has_value(); }, timeout, "the program to end", false)) {
    return std::nullopt;
  }
  // The rest of the output: until the terminal and the pipes reach their end,
  // which children that outlive the program may delay; then stop after a quiet spell.
  constexpr auto kQuiet = Milliseconds(200);
  // Each arrival moves the quiet deadline 200 ms on, but the 2 s limit stands: a surviving child
  // that writes every 100 ms holds this up for 2 s, a silent one for 200 ms.
  const auto limit = Clock::now() + Milliseconds(2000);
  auto quietUntil = Clock::now() + kQuiet;
  auto open = [&] { return (master >= 0 && !terminalEnded) || outputPipe >= 0 || errorPipe >= 0; };
  while (open() && Clock::now() < quietUntil && Clock::now() < limit) {
    if (Pump(RemainingMs(quietUntil))) quietUntil = Clock::now() + kQuiet;
  }
  return exitStatus;
}

void PtyProgram::PumpFor(Milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) Pump(RemainingMs(deadline));
}

bool PtyProgram::Running() {
  // One round without waiting, so that a program that has just ended is reaped before the answer.
  Pump(0);
  return !exitStatus;
}

std::string PtyProgram::TerminalSettings() const {
  termios settings{};
  // Asked through the master, which works also after the slave has been closed on reaping; after
  // CloseTerminal this throws.
  if (master < 0 || tcgetattr(master, &settings) != 0) Fail("tcgetattr");
  return SettingsText(settings);
}

std::string PtyProgram::Describe() {
  std::ostringstream text;
  if (!gaveUp.empty()) text << gaveUp << "\n";
  text << "screen " << screen.Columns() << "x" << screen.Rows() << ":\n";
  for (int row = 1; row <= screen.Rows(); ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d|", row);
    text << number << screen.RowText(row) << "|\n";
  }
  text << "cursor " << screen.CursorPosition() << (screen.CursorVisible() ? " shown" : " hidden")
       << "\n";
  if (exitStatus) {
    text << "ended: " << *exitStatus << "\n";
  } else {
    text << "still running\n";
  }
  auto tail = [](std::string_view name, const std::string& bytes) {
    constexpr std::size_t kTail = 600;
    // Cut before the bytes are made printable, so no written escape is split: of 1000 bytes, those
    // from 400 on are shown.
    const std::size_t from = bytes.size() > kTail ? bytes.size() - kTail : 0;
    return std::string(name) + " (" + std::to_string(bytes.size()) +
           " bytes), last: " + Printable(std::string_view(bytes).substr(from)) + "\n";
  };
  text << tail("output", output);
  if (!standardOutput.empty()) text << tail("standard output", standardOutput);
  if (!standardError.empty()) text << tail("standard error", standardError);
  return text.str();
}

}  // namespace kelvane::testing
