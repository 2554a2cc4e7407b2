#include "console/posix/terminal/PosixTerminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "common/Deadline.h"
#include "common/Termination.h"
#include "console/posix/WriteFully.h"
#include "console/posix/signals/Signals.h"
#include "console/posix/terminal/ConsoleFont.h"
#include "console/posix/terminal/KittyKeyboardProtocol.h"
#include "console/posix/terminal/TerminalAnswers.h"
#include "console/posix/terminal/TerminfoEntry.h"
#include "console/posix/terminal/TypedAhead.h"
#include "console/text/Cp437.h"

namespace kelvane {
namespace {

constexpr int kMaxDimension = 255;
constexpr ScreenSize kDefaultSize{80, 25};
constexpr int kCursorAnswerWaitMs = 1000;
// Drawing beyond this much is sent at once, so a huge redraw needs no huge buffer.
constexpr std::size_t kOutputHighWater = 1 << 16;

bool SameTerminal(int first, int second) {
  struct stat a {};
  struct stat b {};
  if (fstat(first, &a) != 0 || fstat(second, &b) != 0) return false;
  if (!S_ISCHR(a.st_mode) || !S_ISCHR(b.st_mode)) return false;
  if (a.st_rdev == b.st_rdev) return true;
  // A descriptor opened on /dev/tty shows that device, not the terminal behind
  // it; a terminal is the controlling terminal of one session only, so two
  // descriptors whose terminal has the same session are one terminal.
  const pid_t session = tcgetsid(first);
  return session != -1 && session == tcgetsid(second);
}

bool ContainsUtf8(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

bool LocaleIsUtf8() {
  // The character set of the user's locale, looked up without leaving the
  // program's own locale changed.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const bool utf8 = ContainsUtf8(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return ContainsUtf8(value);
  }
  return false;
}

// On the Linux console the font decides which glyphs can go as themselves.
TerminalEncoder::Options EncoderOptions(const PosixTerminal::Options& options, int fd) {
  const std::optional<ConsoleFontMap> font = ReadConsoleFontMap(fd);
  return {options.trueColor.value_or(false), options.glyphs,
          RouteGlyphs(options.glyphs, font ? &*font : nullptr, options.runsCsiByte),
          options.backColorErase, options.normalScreenByMode47};
}

}  // namespace

PosixTerminal::Options PosixTerminal::Options::FromEnvironment() {
  Options options;
  const char* colorTerm = std::getenv("COLORTERM");
  // COLORTERM says so where it can; ssh does not pass it on and xterm does not
  // set it, so elsewhere the terminal is asked.
  const bool says24Bit = colorTerm != nullptr && (std::strcmp(colorTerm, "truecolor") == 0 ||
                                                  std::strcmp(colorTerm, "24bit") == 0);
  options.trueColor = says24Bit ? std::optional<bool>(true) : std::nullopt;
  // vim's and neovim's :terminal read a 24-bit colour back as set, then show
  // it in the default colours; they say who they are in the environment of
  // what runs inside, COLORTERM being the outer terminal's.
  for (const char* variable : {"VIM_TERMINAL", "NVIM", "NVIM_LISTEN_ADDRESS"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') options.trueColor = false;
  }
  options.glyphs = LocaleIsUtf8() ? GlyphSet::kUtf8 : GlyphSet::kAscii;
  const char* terminalType = std::getenv("TERM");
  options.runsCsiByte = terminalType != nullptr && std::strncmp(terminalType, "linux", 5) == 0;
  options.emacsTerminal = terminalType != nullptr && std::strncmp(terminalType, "eterm", 5) == 0;
  const std::string type = terminalType != nullptr ? terminalType : "";
  const char* tmux = std::getenv("TMUX");
  options.normalScreenByMode47 =
      terminalType != nullptr &&
      (std::strncmp(terminalType, "rxvt", 4) == 0 || std::strncmp(terminalType, "Eterm", 5) == 0);
  options.backColorErase =
      ErasesInBackground(type, TerminfoBackColorErase(type), tmux != nullptr && *tmux != '\0');
  options.answersModes =
      terminalType != nullptr && std::strncmp(terminalType, "rxvt-unicode", 12) == 0;
  // Only this name: an unset TERM says nothing of the terminal.
  options.runsNoSequences = terminalType != nullptr && std::strcmp(terminalType, "dumb") == 0;
  return options;
}

std::unique_ptr<PosixTerminal> PosixTerminal::Open(Options options) {
  termios settings{};
  if (isatty(1) && tcgetattr(1, &settings) == 0) {
    return std::unique_ptr<PosixTerminal>(new PosixTerminal(1, false, settings, options));
  }
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return nullptr;
  if (tcgetattr(tty, &settings) != 0) {
    close(tty);
    return nullptr;
  }
  return std::unique_ptr<PosixTerminal>(new PosixTerminal(tty, true, settings, options));
}

std::unique_ptr<PosixTerminal> PosixTerminal::OnDescriptor(int fd, Options options) {
  termios settings{};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0) return nullptr;
  return std::unique_ptr<PosixTerminal>(new PosixTerminal(fd, false, settings, options));
}

PosixTerminal::PosixTerminal(int terminalFd, bool ownsTerminalFd, const termios& settings,
                             Options terminalOptions)
    : fd(terminalFd),
      ownsFd(ownsTerminalFd),
      inputFd(terminalFd),
      ownSettings(settings),
      encoder(EncoderOptions(terminalOptions, terminalFd), kDefaultSize),
      keysAsCp437Bytes(terminalOptions.glyphs == GlyphSet::kCp437) {
  learned.flags.Set(Learned::kEmacsTerminal, terminalOptions.emacsTerminal);
  learned.flags.Set(Learned::kAnswersModes, terminalOptions.answersModes);
  learned.flags.Set(Learned::kRunsNoSequences, terminalOptions.runsNoSequences);
  if (terminalOptions.trueColor) {
    learned.flags.Set(Learned::kColorsKnown);
    learned.flags.Set(Learned::kTrueColor, *terminalOptions.trueColor);
  }
  if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) inputFd = IsStandardInput() ? 0 : -1;
  Size();
}

PosixTerminal::~PosixTerminal() { Release(std::nullopt); }

bool PosixTerminal::IsStandardInput() const { return isatty(0) && SameTerminal(0, fd); }

void PosixTerminal::ApplySettings(const termios& settings) const {
  // A terminal that cannot take the settings any more has gone; writing
  // finds that out and says so.
  while (tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

void PosixTerminal::EnterRawMode() { TakeTerminal(); }

void PosixTerminal::TakeTerminal() {
  if (applied.Has(Applied::kReleased)) return;
  ApplyRawSettings();
  encoder.AutowrapOff();
  applied.Set(Applied::kTaken);
  PushKeyFlags();
}

void PosixTerminal::GiveBackTerminal(Handing to, std::optional<int> blankRow) {
  const bool command = to == Handing::kToCommand;
  if (!learned.flags.Has(Learned::kGone)) {
    if (!command) AwaitOverdueAnswer();
    if (command || applied.Has(Applied::kTaken)) {
      encoder.EmitPendingClear();
      if (command) {
        encoder.ResetRegion();
        encoder.AutowrapOn();
        encoder.PlaceCursor(displayCursor, CursorShape::kNormal);
      } else {
        GiveBackLooks(blankRow);
      }
      PopKeyFlags();
      WriteOut();
    }
  }
  LeaveRawSettings(!command);
  if (command) {
    applied.Set(Applied::kHandedOver);
    applied.Clear(Applied::kScreenAsked);
    // The command moves the cursor and may change colours and the cursor's look.
    lastKnownCursor = encoder.KnownCursor();
    encoder.Forget();
  }
}

void PosixTerminal::GiveBackSettings(bool inputSignalOff) const {
  if (inputSignalOff && applied.Has(Applied::kInputSignal)) TerminalInputSignal(inputFd, false);
  ApplySettings(ownSettings);
}

void PosixTerminal::LeaveRawSettings(bool inputSignalOff) {
  GiveBackSettings(inputSignalOff);
  if (inputSignalOff) applied.Clear(Applied::kInputSignal);
  applied.Clear(Applied::kRaw);
  encoder.SetRaw(false);
}

void PosixTerminal::ApplyRawSettings() {
  // Character size and parity stay as the line has them.
  termios settings = ownSettings;
  settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                             ICRNL | IXON | IXOFF | IXANY);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  ApplySettings(settings);
  applied.Set(Applied::kRaw);
  encoder.SetRaw(true);
}

void PosixTerminal::RestoreSettingsFromSignalHandler() const {
  if (applied.Has(Applied::kReleased)) return;
  if (!RunsSequences()) {
    GiveBackSettings(true);
    return;
  }
  const std::string_view shape = TerminalEncoder::CursorStyle(learned.cursorStyle.load());
  for (const std::string_view part :
       {TerminalEncoder::kCrashRestore, shape, TerminalEncoder::kCursorShow}) {
    [[maybe_unused]] const ssize_t written = write(fd, part.data(), part.size());
  }
  if (applied.Has(Applied::kKeyFlagsPushed)) {
    [[maybe_unused]] const ssize_t popped = write(fd, kitty::kPop.data(), kitty::kPop.size());
  }
  GiveBackSettings(true);
}

std::string PosixTerminal::CrashRestoreBytes() const {
  std::string bytes(TerminalEncoder::kCrashRestore);
  bytes += TerminalEncoder::CursorStyle(learned.cursorStyle.load());
  bytes += TerminalEncoder::kCursorShow;
  return bytes;
}

void PosixTerminal::SetInputSignal(bool on) {
  if (inputFd < 0 || applied.Has(Applied::kInputSignal) == on) return;
  TerminalInputSignal(inputFd, on);
  applied.Set(Applied::kInputSignal, on);
}

void PosixTerminal::PushKeyFlags() {
  if (!learned.flags.Has(Learned::kKeyProtocol) || applied.Has(Applied::kKeyFlagsPushed)) return;
  encoder.Append(kitty::kPush);
  applied.Set(Applied::kKeyFlagsPushed);
}

void PosixTerminal::PopKeyFlags() {
  if (!applied.Has(Applied::kKeyFlagsPushed)) return;
  encoder.Append(kitty::kPop);
  applied.Clear(Applied::kKeyFlagsPushed);
}

ScreenSize PosixTerminal::Size() {
  winsize window{};
  ScreenSize found = kDefaultSize;
  if (ioctl(fd, TIOCGWINSZ, &window) == 0) {
    if (window.ws_col > 0) found.columns = std::min<int>(window.ws_col, kMaxDimension);
    if (window.ws_row > 0) found.rows = std::min<int>(window.ws_row, kMaxDimension);
  }
  encoder.SetSize(found);
  return found;
}

std::optional<TerminalChange> PosixTerminal::TakeChange() {
  const bool resized = TakeResizeRequest();
  const bool continued = applied.Has(Applied::kRetakenAfterStop);
  applied.Clear(Applied::kRetakenAfterStop);
  if (!resized && !continued) return std::nullopt;
  const ScreenSize before = encoder.Size();
  const ScreenSize now = Size();
  if (now == before && !continued) return std::nullopt;
  TerminalChange change{now, continued, std::nullopt, std::nullopt};
  if (Usable() && applied.Has(Applied::kRaw)) {
    encoder.EmitPendingClear();
    if (!continued) change.cursorBefore = encoder.KnownCursor();
    // The terminal says where the change left its cursor; asked before the
    // scrolling region is reset, which homes the cursor.
    encoder.NoteCursor(std::nullopt);
    const std::optional<ScreenPosition> answer = AskCursor();
    if (encoder.KnownCursor()) change.cursor = answer;
    // Terminals differ in what a resize does to the scrolling region; after
    // a stop every mode may have been changed. The region is reset here and
    // set again when a scroll needs it.
    if (continued) {
      encoder.TakeModes();
    } else {
      encoder.ResetRegion();
    }
  } else {
    encoder.NoteCursor(std::nullopt);
  }
  return change;
}

void PosixTerminal::SetTextWindow(int, int) {
  // The scrolling region is set the moment a scroll needs it (ScrollUp names
  // its rows): setting it homes the cursor, which costs a move when nothing
  // scrolls.
}

void PosixTerminal::WriteCells(ScreenPosition at, std::span<const Cell> cells) {
  if (!Usable()) return;
  encoder.WriteCells(at, cells);
  if (encoder.Bytes().size() >= kOutputHighWater) WriteOut();
}

void PosixTerminal::ClearRows(int top, int bottom, std::uint8_t attribute) {
  if (Usable()) encoder.ClearRows(top, bottom, attribute);
}

void PosixTerminal::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  if (Usable()) encoder.ScrollUp(top, bottom, attribute);
}

void PosixTerminal::SetCursor(ScreenPosition at, CursorShape shape) {
  displayCursor = at;
  displayShape = shape;
}

void PosixTerminal::Bell() {
  if (Usable()) encoder.Bell();
}

void PosixTerminal::StateColorsAnew() { encoder.StateColorsAnew(); }

void PosixTerminal::Flush() {
  if (!Usable()) return;
  encoder.EmitPendingClear();
  if (displayShape) encoder.PlaceCursor(displayCursor, *displayShape);
  WriteOut();
}

void PosixTerminal::WriteOut() {
  const std::string bytes = encoder.Take();
  if (learned.flags.Has(Learned::kGone) || !RunsSequences()) return;
  // EINTR: a termination came while the terminal took nothing. Any other
  // failure (EIO, EPIPE, ENXIO and the like) means the terminal went away.
  const int error = WriteFully(fd, bytes);
  if (error == EINTR) {
    AbandonOutput();
  } else if (error != 0) {
    NoteTerminalGone();
  }
}

void PosixTerminal::AbandonOutput() {
  tcflush(fd, TCOFLUSH);
  // CAN ends a control sequence that the terminal had only begun to take.
  std::string restore = std::string("\x18").append(CrashRestoreBytes());
  if (applied.Has(Applied::kKeyFlagsPushed)) restore += kitty::kPop;
  applied.Clear(Applied::kKeyFlagsPushed);
  WriteFully(fd, restore);
  learned.flags.Set(Learned::kGone);
}

void PosixTerminal::NoteTerminalGone() {
  learned.flags.Set(Learned::kGone);
  NoteHostTermination(SIGHUP);
}

void PosixTerminal::HandOver() {
  if (Usable()) GiveBackTerminal(Handing::kToCommand, std::nullopt);
}

std::optional<ScreenPosition> PosixTerminal::TakeBack() {
  if (!Usable()) return lastKnownCursor;
  // A command that was stopped and continued had the terminal meanwhile; it is
  // taken back here, and a redraw would wipe what the command left on the screen.
  TakeContinueNote();
  // The command's settings, which turned what was typed while it ran.
  termios commandSettings = ownSettings;
  const bool commandSettingsKnown = tcgetattr(fd, &commandSettings) == 0;
  TakeTerminal();
  if (commandSettingsKnown) TakeTypedAhead(commandSettings.c_iflag);
  const std::optional<ScreenPosition> position = AskCursor();
  encoder.TakeModes();
  encoder.HideCursor();
  displayShape = CursorShape::kHidden;
  return position;
}

std::optional<ScreenPosition> PosixTerminal::QueryCursor() {
  if (!Usable()) return lastKnownCursor;
  const bool wasRaw = applied.Has(Applied::kRaw);
  // The answer can only be read with echo and line editing off.
  if (!wasRaw) ApplyRawSettings();
  const std::optional<ScreenPosition> position = AskCursor();
  if (wasRaw) {
    // The modes are set once the answer is in: setting them homes the cursor.
    encoder.TakeModes();
  } else {
    LeaveRawSettings(false);
  }
  return position;
}

std::optional<ScreenPosition> PosixTerminal::AskCursor() {
  // Also with a termination pending: the close-down leaves the cursor at the
  // print position, which after a command is where the command left it.
  if (learned.flags.Has(Learned::kNoCursorReports) || inputFd < 0 || !RunsSequences()) {
    return lastKnownCursor;
  }
  const bool starting = !applied.Has(Applied::kStartAsked);
  const TerminalQuestions asked{
      starting, starting && !learned.flags.Has(Learned::kColorsKnown), starting,
      !applied.Has(Applied::kScreenAsked) && learned.flags.Has(Learned::kAnswersModes)};
  applied.Set(Applied::kStartAsked);
  if (asked.alternateScreen) applied.Set(Applied::kScreenAsked);
  if (asked.trueColor) learned.flags.Set(Learned::kColorsKnown);
  encoder.Append(QueryBytes(asked));
  WriteOut();
  std::string got;
  const Deadline deadline = Deadline::After(kCursorAnswerWaitMs);
  // The answer is awaited even when a termination is pending: one left unread
  // would come in after the terminal has its own settings back, to be echoed
  // and read by whatever runs on the terminal next.
  while (Usable()) {
    const TerminalAnswers sofar = ScanAnswers(got, asked);
    if (sofar.complete || (learned.flags.Has(Learned::kNoDa1) && sofar.position)) break;
    if (deadline.Passed()) break;
    ReadInto(got, deadline.MillisecondsLeft());
  }
  const TerminalAnswers answers = ScanAnswers(got, asked, true);
  if (answers.keyProtocol) {
    learned.flags.Set(Learned::kKeyProtocol);
    PushKeyFlags();
  }
  if (answers.trueColor) {
    learned.flags.Set(Learned::kTrueColor);
    encoder.SetTrueColor(true);
  }
  if (answers.cursorStyle) learned.cursorStyle = *answers.cursorStyle;
  // A terminal that told which screen it shows and now does not (the answer
  // did not come in time, or typed answers took its place) is not taken at its
  // word of before: a command may have changed the screen since.
  if (asked.alternateScreen && !answers.alternateScreen) {
    learned.flags.Clear(Learned::kTellsScreen);
  }
  if (answers.statusReported) learned.flags.Set(Learned::kAnswersModes);
  if (answers.alternateScreen) {
    learned.flags.Set(Learned::kTellsScreen);
    learned.flags.Set(Learned::kAlternateScreen, *answers.alternateScreen);
    if (!applied.Has(Applied::kHandedOver)) {
      learned.flags.Set(Learned::kAlternateScreenAtStart, *answers.alternateScreen);
    }
  }
  // Whatever is not part of the answers was typed meanwhile and stays as keys.
  QueueKeys(answers.keys);
  if (answers.position) {
    if (!answers.complete && !learned.flags.Has(Learned::kNoDa1)) {
      learned.flags.Set(Learned::kNoDa1);
      applied.Set(Applied::kAnswerOutstanding);
    }
    lastKnownCursor = answers.position;
    encoder.NoteCursor(answers.position);
    // The first answers told that the terminal knows mode questions: which
    // screen it shows is asked at once, before anything else has it.
    if (starting && !asked.alternateScreen && learned.flags.Has(Learned::kAnswersModes)) {
      return AskCursor();
    }
    return answers.position;
  }
  learned.flags.Set(Learned::kNoCursorReports);
  if (!answers.complete) applied.Set(Applied::kAnswerOutstanding);
  encoder.NoteCursor(std::nullopt);
  return lastKnownCursor;
}

void PosixTerminal::DropLateAnswer(std::string& got) {
  if (DropLateAnswers(got)) applied.Clear(Applied::kAnswerOutstanding);
}

void PosixTerminal::AwaitOverdueAnswer() {
  if (!applied.Has(Applied::kAnswerOutstanding) || inputFd < 0 || !applied.Has(Applied::kRaw)) {
    return;
  }
  std::string got;
  const Deadline deadline = Deadline::After(kCursorAnswerWaitMs);
  while (Usable() && applied.Has(Applied::kAnswerOutstanding) && !deadline.Passed()) {
    ReadInto(got, deadline.MillisecondsLeft());
    DropLateAnswer(got);
  }
  // An answer that has not come by now is not awaited again.
  applied.Clear(Applied::kAnswerOutstanding);
  QueueKeys(got);
}

void PosixTerminal::TakeTypedAhead(tcflag_t commandInputModes) {
  if (inputFd < 0) return;
  // Raw mode is set without flushing: what waits now was queued under the
  // command's settings (a cooked terminal's unfinished line included).
  int waiting = 0;
  if (ioctl(inputFd, FIONREAD, &waiting) != 0 || waiting <= 0) return;
  const auto count = static_cast<std::size_t>(waiting);
  std::string got;
  while (got.size() < count) {
    // Never a wait: what another reader of the terminal took meanwhile is gone.
    pollfd readable{inputFd, POLLIN, 0};
    if (poll(&readable, 1, 0) != 1 || (readable.revents & POLLIN) == 0) break;
    std::array<char, 256> bytes{};
    const ssize_t read = ::read(inputFd, bytes.data(), std::min(bytes.size(), count - got.size()));
    // Cut short (a signal): the rest comes in as keys of their own.
    if (read <= 0) break;
    got.append(bytes.data(), static_cast<std::size_t>(read));
  }
  QueueKeys(KeysAsTyped(got, commandInputModes));
}

void PosixTerminal::QueueKeys(std::string_view bytes) {
  if (!keysAsCp437Bytes) {
    queued.insert(queued.end(), bytes.begin(), bytes.end());
    return;
  }
  // A terminal whose font is code page 437 sends what is typed as those
  // bytes; the key decoder reads UTF-8, and takes each glyph back to its byte.
  for (const char byte : bytes) {
    const std::string_view typed = static_cast<unsigned char>(byte) >= 0x80
                                       ? Cp437ToUtf8(static_cast<std::uint8_t>(byte))
                                       : std::string_view(&byte, 1);
    queued.insert(queued.end(), typed.begin(), typed.end());
  }
}

bool PosixTerminal::ReadInto(std::string& got, int timeoutMs) {
  std::array<pollfd, 2> waits{{{inputFd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}}};
  const int ready = poll(waits.data(), waits[1].fd >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  if ((waits[1].revents & POLLIN) != 0) {
    DrainSignalWakeFd();
    return false;
  }
  if (waits[0].revents == 0) return true;
  std::array<char, 256> bytes{};
  const ssize_t count = read(inputFd, bytes.data(), bytes.size());
  if (count > 0) {
    got.append(bytes.data(), static_cast<std::size_t>(count));
    return true;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // End of file or EIO: the terminal hung up.
  NoteTerminalGone();
  return false;
}

InputBytes::Result PosixTerminal::Next(int timeoutMs) {
  ThrowIfTerminationPending();
  if (!queued.empty()) {
    const std::uint8_t byte = queued.front();
    queued.pop_front();
    return {Status::kByte, byte};
  }
  if (!Usable() || inputFd < 0) {
    NoteHostTermination(SIGHUP);
    ThrowIfTerminationPending();
  }
  const Deadline deadline = Deadline::After(timeoutMs);
  std::string got;
  while (got.empty()) {
    const bool waitGoesOn = ReadInto(got, deadline.MillisecondsLeft());
    if (applied.Has(Applied::kAnswerOutstanding)) DropLateAnswer(got);
    // A signal ended the wait: a termination ends the program, a stop stops
    // it here, and a break, a resize or the redraw after a stop are for the
    // caller to look at.
    ThrowIfTerminationPending();
    if (!waitGoesOn) {
      QueueKeys(got);
      ActOnJobControl();
      return {Status::kTimedOut, 0};
    }
    if (got.empty() && deadline.Passed()) return {Status::kTimedOut, 0};
  }
  QueueKeys(got);
  const std::uint8_t byte = queued.front();
  queued.pop_front();
  return {Status::kByte, byte};
}

void PosixTerminal::Discard() {
  queued.clear();
  if (inputFd >= 0) tcflush(inputFd, TCIFLUSH);
}

KeyDialect PosixTerminal::Dialect() const {
  SequenceDialect sequences = SequenceDialect::kCommon;
  if (HasKeyProtocol()) {
    sequences = SequenceDialect::kKeyProtocol;
  } else if (learned.flags.Has(Learned::kEmacsTerminal)) {
    sequences = SequenceDialect::kEmacsTerm;
  } else if (!RunsSequences()) {
    sequences = SequenceDialect::kPlainText;
  }
  return {EraseCharacter(), sequences};
}

std::uint8_t PosixTerminal::EraseCharacter() const {
  const cc_t erase = ownSettings.c_cc[VERASE];
  return erase == _POSIX_VDISABLE ? 127 : static_cast<std::uint8_t>(erase);
}

void PosixTerminal::GiveBackLooks(std::optional<int> blankRow) {
  // While a command runs, a terminal that says which screen it shows was last
  // asked before the command: the command gives its own screen back. Once the
  // terminal is back, a screen not asked since (the terminal no longer answers
  // where its cursor is, and the question goes with that one) is not known.
  const TerminalFlags<Learned>& known = learned.flags;
  const bool screenUnasked = applied.Has(Applied::kRaw) && !applied.Has(Applied::kScreenAsked);
  using NormalScreen = TerminalEncoder::NormalScreen;
  NormalScreen normalScreen = NormalScreen::kShown;
  if (applied.Has(Applied::kHandedOver) && !known.Has(Learned::kAlternateScreenAtStart)) {
    if (!known.Has(Learned::kTellsScreen)) {
      normalScreen = NormalScreen::kAlternateMaybeOn;
    } else if (known.Has(Learned::kAlternateScreen) || screenUnasked) {
      normalScreen = NormalScreen::kAlternateOn;
    }
  }
  const int cursorStyle = learned.cursorStyle;
  // Between HandOver and TakeBack the cursor is where the command left it.
  if (applied.Has(Applied::kRaw)) {
    encoder.GiveBack(displayCursor, cursorStyle, normalScreen, blankRow);
  } else {
    encoder.GiveBack(std::nullopt, cursorStyle, normalScreen, std::nullopt);
  }
}

bool PosixTerminal::ActOnJobControl() {
  const bool stop = TakeStopRequest();
  const bool continuedAlone = TakeContinueNote() && !stop;
  if (!stop && !continuedAlone) return false;
  if (!Usable() || !applied.Has(Applied::kRaw)) {
    if (stop) StopForJobControl();
    TakeContinueNote();
    return false;
  }
  const bool signalWasOn = applied.Has(Applied::kInputSignal);
  if (stop) {
    // What the screen shows stays for the shell, the soft-key line included:
    // it is drawn again at the continue.
    GiveBackTerminal(Handing::kForStop, std::nullopt);
    StopForJobControl();
    TakeContinueNote();
  }
  // Whatever ran meanwhile may have changed anything on the terminal: its
  // modes are set to a known state; what it shows stays. The modes (insert,
  // origin, the scrolling region) are set by TakeChange once it has asked
  // where the cursor is, since setting them homes it.
  applied.Set(Applied::kHandedOver);
  applied.Clear(Applied::kScreenAsked);
  TakeTerminal();
  encoder.Forget();
  SetInputSignal(signalWasOn);
  applied.Set(Applied::kRetakenAfterStop);
  return true;
}

void PosixTerminal::Release(std::optional<int> blankRow) {
  if (applied.Has(Applied::kReleased)) return;
  GiveBackTerminal(Handing::kAtEnd, blankRow);
  applied.Set(Applied::kReleased);
  if (ownsFd) close(fd);
}

}  // namespace kelvane
