#include "console/posix/PosixTerminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Termination.h"
#include "console/posix/KittyKeyboardProtocol.h"
#include "console/posix/Signals.h"
#include "console/posix/WriteFully.h"
#include "console/screen/Cp437.h"

namespace kelvane {
namespace {

constexpr int kMaxDimension = 255;
constexpr ScreenSize kDefaultSize{80, 25};
constexpr int kCursorAnswerWaitMs = 1000;
// Drawing beyond this much is sent at once, so a huge redraw needs no huge buffer.
constexpr std::size_t kOutputHighWater = 1 << 16;

constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kRegionReset = "\x1b[r";
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kCursorShow = "\x1b[?25h";
constexpr std::string_view kShapeDefault = "\x1b[0 q";
constexpr std::string_view kShapeNormal = "\x1b[3 q";  // blinking underline
constexpr std::string_view kShapeInsert = "\x1b[1 q";  // blinking block
constexpr std::string_view kAttributeReset = "\x1b[0m";
constexpr std::string_view kCursorQuery = "\x1b[6n\x1b[c";

// The PC's 16 colours as the VGA shows them.
constexpr std::array<std::array<int, 3>, 16> kRgb = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

void AppendNumber(std::string& text, int number) { text += std::to_string(number); }

// The parameters of one colour: foreground (base 30, bright 90) or
// background (base 40). PC colour numbers are BGR, SGR's RGB.
void AppendColor(std::string& text, int color, bool foreground, bool trueColor) {
  if (trueColor) {
    text += foreground ? "38;2;" : "48;2;";
    const auto& rgb = kRgb[static_cast<std::size_t>(color)];
    AppendNumber(text, rgb[0]);
    text += ';';
    AppendNumber(text, rgb[1]);
    text += ';';
    AppendNumber(text, rgb[2]);
    return;
  }
  const int sgrColor = ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2);
  const int base = foreground ? ((color & 8) != 0 ? 90 : 30) : 40;
  AppendNumber(text, base + sgrColor);
}

std::string BuildCrashRestore() {
  // The scrolling region reset homes the cursor; saving and restoring it
  // around the reset keeps the cursor where the program left it.
  std::string bytes =
      "\x1b"
      "7";
  bytes += kRegionReset;
  bytes +=
      "\x1b"
      "8";
  bytes += kAutowrapOn;
  bytes += kAttributeReset;
  bytes += kShapeDefault;
  bytes += kCursorShow;
  return bytes;
}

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

// The answers to the cursor query inside the bytes that arrived: the DA1
// answer ESC [ ? digits-and-semicolons c, and the last position report
// ESC [ row ; column R before it.
struct Span {
  std::size_t begin;
  std::size_t end;
};

std::optional<Span> FindDa1(std::string_view bytes) {
  for (std::size_t start = bytes.find("\x1b[?"); start != std::string_view::npos;
       start = bytes.find("\x1b[?", start + 1)) {
    std::size_t i = start + 3;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i < bytes.size() && bytes[i] == 'c') return Span{start, i + 1};
  }
  return std::nullopt;
}

struct PositionReport {
  Span span;
  ScreenPosition position;
};

std::optional<PositionReport> FindLastPositionReport(std::string_view bytes) {
  std::optional<PositionReport> last;
  for (std::size_t start = bytes.find("\x1b["); start != std::string_view::npos;
       start = bytes.find("\x1b[", start + 1)) {
    std::size_t i = start + 2;
    int numbers[2] = {0, 0};
    bool valid = true;
    for (int n = 0; n < 2 && valid; ++n) {
      const std::size_t digitsStart = i;
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - digitsStart < 4) {
        numbers[n] = numbers[n] * 10 + (bytes[i] - '0');
        ++i;
      }
      valid = i > digitsStart && i < bytes.size() && bytes[i] == (n == 0 ? ';' : 'R');
      ++i;
    }
    if (valid)
      last = PositionReport{{start, i}, {std::max(numbers[0], 1), std::max(numbers[1], 1)}};
  }
  return last;
}

}  // namespace

PosixTerminal::Options PosixTerminal::Options::FromEnvironment() {
  Options options;
  const char* colorTerm = std::getenv("COLORTERM");
  options.trueColor = colorTerm != nullptr && (std::strcmp(colorTerm, "truecolor") == 0 ||
                                               std::strcmp(colorTerm, "24bit") == 0);
  options.utf8 = LocaleIsUtf8();
  return options;
}

std::unique_ptr<PosixTerminal> PosixTerminal::Open() {
  const Options options = Options::FromEnvironment();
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
      options(terminalOptions),
      crashRestore(BuildCrashRestore()) {
  if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) inputFd = IsStandardInput() ? 0 : -1;
  Size();
}

PosixTerminal::~PosixTerminal() { Release(); }

bool PosixTerminal::IsStandardInput() const { return isatty(0) && SameTerminal(0, fd); }

void PosixTerminal::ApplySettings(const termios& settings) {
  // A terminal that cannot take the settings any more has gone; writing
  // finds that out and says so.
  while (tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

void PosixTerminal::EnterRawMode() {
  if (released) return;
  ApplyRawSettings();
  out += kAutowrapOff;
  autowrapChanged = true;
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
  raw = true;
}

void PosixTerminal::RestoreSettingsFromSignalHandler() const {
  if (released.load()) return;
  [[maybe_unused]] const ssize_t written = write(fd, crashRestore.data(), crashRestore.size());
  if (keyFlagsPushed.load()) {
    [[maybe_unused]] const ssize_t popped = write(fd, kitty::kPop.data(), kitty::kPop.size());
  }
  if (inputSignalOn.load()) TerminalInputSignal(inputFd, false);
  tcsetattr(fd, TCSANOW, &ownSettings);
}

void PosixTerminal::SetInputSignal(bool on) {
  if (inputFd < 0 || inputSignalOn == on) return;
  TerminalInputSignal(inputFd, on);
  inputSignalOn = on;
}

void PosixTerminal::PushKeyFlags() {
  if (!keyProtocol || keyFlagsPushed) return;
  out += kitty::kPush;
  keyFlagsPushed = true;
}

void PosixTerminal::PopKeyFlags() {
  if (!keyFlagsPushed) return;
  out += kitty::kPop;
  keyFlagsPushed = false;
}

ScreenSize PosixTerminal::Size() {
  winsize window{};
  ScreenSize found = kDefaultSize;
  if (ioctl(fd, TIOCGWINSZ, &window) == 0) {
    if (window.ws_col > 0) found.columns = std::min<int>(window.ws_col, kMaxDimension);
    if (window.ws_row > 0) found.rows = std::min<int>(window.ws_row, kMaxDimension);
  }
  size = found;
  return size;
}

std::optional<ScreenSize> PosixTerminal::TakeResize() {
  const bool resized = TakeResizeRequest();
  const bool redraw = std::exchange(redrawOwed, false);
  if (!resized && !redraw) return std::nullopt;
  const ScreenSize before = size;
  if (Size() == before && !redraw) return std::nullopt;
  // Terminals differ in what a resize does to the scrolling region; it is
  // reset here and set again when a scroll needs it.
  if (Usable() && raw) {
    EmitPendingClear();
    ResetRegion();
  }
  realCursor.reset();
  return size;
}

void PosixTerminal::SetTextWindow(int, int) {
  // The scrolling region is set the moment a scroll needs it (ScrollUp names
  // its rows): setting it homes the cursor, which costs a move when nothing
  // scrolls.
}

void PosixTerminal::EmitPendingClear() {
  if (!pendingClear) return;
  const PendingClear clear = *pendingClear;
  pendingClear.reset();
  SetAttribute(clear.attribute);
  EmitClear(clear.top, clear.bottom);
}

void PosixTerminal::EmitClear(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, size.rows);
  if (top > bottom) return;
  if (top == 1 && bottom == size.rows) {
    out += "\x1b[2J";
  } else if (bottom == size.rows) {
    MoveCursor({top, 1});
    out += "\x1b[J";
  } else if (top == 1) {
    // Erase from the top to the cursor, then the rest of the cursor's row.
    MoveCursor({bottom, 1});
    out += "\x1b[1J\x1b[K";
  } else {
    for (int row = top; row <= bottom; ++row) {
      MoveCursor({row, 1});
      out += "\x1b[2K";
    }
  }
}

void PosixTerminal::MoveCursor(ScreenPosition to) {
  to.row = std::clamp(to.row, 1, size.rows);
  to.column = std::clamp(to.column, 1, size.columns);
  if (realCursor == to) return;
  // CUP always works; from a known position on the same row, in the same
  // column or on the next row a shorter sequence may do.
  std::string best = "\x1b[";
  if (to.row != 1 || to.column != 1) AppendNumber(best, to.row);
  if (to.column != 1) {
    best += ';';
    AppendNumber(best, to.column);
  }
  best += 'H';
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  // `move` followed by the move along a row from one column to another.
  auto onRow = [](std::string move, int from, int column) {
    if (column == from) return move;
    if (column == 1) {
      move += '\r';
    } else if (column == from - 1) {
      move += '\b';
    } else {
      move += "\x1b[";
      if (std::abs(column - from) != 1) AppendNumber(move, std::abs(column - from));
      move += column > from ? 'C' : 'D';
    }
    return move;
  };
  if (realCursor) {
    const ScreenPosition from = *realCursor;
    const int marginBottom = region ? region->second : size.rows;
    // Without output post-processing a line feed only moves down; it must not
    // meet the bottom margin, where it would scroll.
    const bool lineFeedMoves = raw && from.row != marginBottom && from.row < size.rows;
    if (to.row == from.row) {
      consider(onRow("", from.column, to.column));
      if (to.column > 1) consider(onRow("\r", 1, to.column));
    } else if (to.row == from.row + 1 && lineFeedMoves) {
      consider(onRow("\r\n", 1, to.column));
      consider(onRow("\n", from.column, to.column));
    } else if (to.column == from.column) {
      std::string vertical = "\x1b[";
      if (std::abs(to.row - from.row) != 1) AppendNumber(vertical, std::abs(to.row - from.row));
      vertical += to.row > from.row ? 'B' : 'A';
      consider(std::move(vertical));
    }
  }
  out += best;
  realCursor = to;
}

void PosixTerminal::SetAttribute(std::uint8_t attribute) {
  if (realAttribute == attribute) return;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool blink = (attribute & 0x80) != 0;
  std::string parameters;
  auto add = [&parameters](auto append) {
    if (!parameters.empty()) parameters += ';';
    append();
  };
  if (!realAttribute) {
    // The terminal's pen is unknown: reset it, then set everything.
    parameters = "0";
    add([&] { AppendColor(parameters, foreground, true, options.trueColor); });
    add([&] { AppendColor(parameters, background, false, options.trueColor); });
    if (blink) add([&] { parameters += '5'; });
  } else {
    const std::uint8_t before = *realAttribute;
    if ((before & 0x0F) != foreground) {
      add([&] { AppendColor(parameters, foreground, true, options.trueColor); });
    }
    if (((before >> 4) & 0x07) != background) {
      add([&] { AppendColor(parameters, background, false, options.trueColor); });
    }
    if (((before & 0x80) != 0) != blink) add([&] { parameters += blink ? "5" : "25"; });
  }
  realAttribute = attribute;
  attributeChanged = true;
  if (parameters.empty()) return;
  out += "\x1b[";
  out += parameters;
  out += 'm';
}

void PosixTerminal::SetRegion(int top, int bottom) {
  if (region == std::pair{top, bottom}) return;
  out += "\x1b[";
  AppendNumber(out, top);
  out += ';';
  AppendNumber(out, bottom);
  out += 'r';
  region = std::pair{top, bottom};
  // Setting the region homes the cursor.
  realCursor = ScreenPosition{1, 1};
}

void PosixTerminal::ResetRegion() {
  if (!region) return;
  out += kRegionReset;
  region.reset();
  realCursor = ScreenPosition{1, 1};
}

void PosixTerminal::WriteCells(ScreenPosition at, std::span<const Cell> cells) {
  if (!Usable()) return;
  EmitPendingClear();
  if (at.row < 1 || at.row > size.rows) return;
  int column = at.column;
  for (const Cell& cell : cells) {
    if (column > size.columns) break;
    if (column >= 1) {
      MoveCursor({at.row, column});
      SetAttribute(cell.attribute);
      if (options.utf8) {
        out += Cp437ToUtf8(cell.glyph);
      } else {
        out += Cp437ToAscii(cell.glyph);
      }
      // Autowrap is off: the last column keeps the cursor.
      realCursor = ScreenPosition{at.row, std::min(column + 1, size.columns)};
    }
    ++column;
  }
  if (out.size() >= kOutputHighWater) WriteOut();
}

void PosixTerminal::ClearRows(int top, int bottom, std::uint8_t attribute) {
  if (!Usable()) return;
  // Clearings of adjacent rows in one attribute become one erase, so that the
  // window and the soft-key line cleared one after the other erase the whole
  // screen at once.
  if (pendingClear && pendingClear->attribute == attribute && pendingClear->bottom + 1 == top) {
    pendingClear->bottom = bottom;
    return;
  }
  EmitPendingClear();
  pendingClear = PendingClear{top, bottom, attribute};
}

void PosixTerminal::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  if (!Usable()) return;
  EmitPendingClear();
  top = std::max(top, 1);
  bottom = std::min(bottom, size.rows);
  if (top > bottom) return;
  SetAttribute(attribute);
  if (top == bottom) {
    // A one-row window cannot be a scrolling region; scrolling it blanks it.
    EmitClear(top, bottom);
    return;
  }
  SetRegion(top, bottom);
  if (raw && realCursor && realCursor->row == bottom) {
    out += '\n';
  } else {
    out += "\x1b[S";
  }
}

void PosixTerminal::SetCursor(ScreenPosition at, CursorShape shape) {
  displayCursor = at;
  displayShape = shape;
}

void PosixTerminal::Bell() {
  if (!Usable()) return;
  out += '\a';
}

void PosixTerminal::ShowCursorShape(CursorShape shape) {
  if (cursorLook != shape) {
    out += shape == CursorShape::kInsert ? kShapeInsert : kShapeNormal;
    cursorLook = shape;
    cursorChanged = true;
  }
  if (cursorVisible != true) {
    out += kCursorShow;
    cursorVisible = true;
    cursorChanged = true;
  }
}

void PosixTerminal::HideCursor() {
  if (cursorVisible == false) return;
  out += kCursorHide;
  cursorVisible = false;
  cursorChanged = true;
}

void PosixTerminal::Flush() {
  if (!Usable()) return;
  EmitPendingClear();
  if (displayShape == CursorShape::kHidden) {
    // A hidden cursor is moved when it is shown again, not before.
    HideCursor();
  } else if (displayShape) {
    if (displayCursor) MoveCursor(*displayCursor);
    ShowCursorShape(*displayShape);
  }
  WriteOut();
}

void PosixTerminal::WriteOut() {
  // A failure (EIO, EPIPE, ENXIO and the like) means the terminal went away.
  if (!gone && WriteFully(fd, out) != 0) NoteTerminalGone();
  out.clear();
}

void PosixTerminal::NoteTerminalGone() {
  gone = true;
  NoteTermination(SIGHUP);
}

void PosixTerminal::HandOver() {
  if (!Usable()) return;
  EmitPendingClear();
  ResetRegion();
  out += kAutowrapOn;
  if (displayCursor) MoveCursor(*displayCursor);
  ShowCursorShape(CursorShape::kNormal);
  PopKeyFlags();
  WriteOut();
  ApplySettings(ownSettings);
  raw = false;
  // The command moves the cursor and may change colours and the cursor's look.
  lastKnownCursor = realCursor;
  realCursor.reset();
  realAttribute.reset();
  cursorVisible.reset();
  cursorLook.reset();
}

std::optional<ScreenPosition> PosixTerminal::TakeBack() {
  if (!Usable()) return lastKnownCursor;
  // A command that was stopped and continued had the terminal meanwhile; it is
  // taken back here, and a redraw would wipe what the command left on the screen.
  TakeContinueNote();
  EnterRawMode();
  PushKeyFlags();
  const std::optional<ScreenPosition> position = AskCursor();
  out += kCursorHide;
  cursorVisible = false;
  displayShape = CursorShape::kHidden;
  return position;
}

std::optional<ScreenPosition> PosixTerminal::QueryCursor() {
  if (!Usable()) return lastKnownCursor;
  const bool wasRaw = raw;
  // The answer can only be read with echo and line editing off.
  if (!wasRaw) ApplyRawSettings();
  const std::optional<ScreenPosition> position = AskCursor();
  if (!wasRaw) {
    ApplySettings(ownSettings);
    raw = false;
  }
  return position;
}

std::optional<ScreenPosition> PosixTerminal::AskCursor() {
  // Also with a termination pending: the close-down leaves the cursor at the
  // print position, which after a command is where the command left it.
  if (!askCursor || inputFd < 0) return lastKnownCursor;
  const bool askingKeyProtocol = std::exchange(askKeyProtocol, false);
  if (askingKeyProtocol) out += kitty::kQuery;
  out += kCursorQuery;
  WriteOut();
  std::string got;
  std::optional<Span> da1;
  std::optional<PositionReport> report;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorAnswerWaitMs);
  // The answer is awaited even when a termination is pending: one left unread
  // would come in after the terminal has its own settings back, to be echoed
  // and read by whatever runs on the terminal next.
  while (Usable()) {
    da1 = FindDa1(got);
    report = FindLastPositionReport(da1 ? std::string_view(got).substr(0, da1->begin) : got);
    if (da1 || (!answersDa1 && report)) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    ReadInto(got, static_cast<int>(left.count()) + 1);
  }
  // A terminal with the kitty keyboard protocol answers its query before DA1.
  std::vector<Span> answers;
  if (askingKeyProtocol) {
    const std::string_view beforeDa1 =
        std::string_view(got).substr(0, da1 ? da1->begin : got.size());
    if (const auto flags = kitty::FindFlagsAnswer(beforeDa1)) {
      answers.push_back({flags->first, flags->second});
      keyProtocol = true;
      PushKeyFlags();
    }
  }
  // Whatever is not part of the answers was typed meanwhile and stays as keys.
  if (da1) answers.push_back(*da1);
  if (report) answers.push_back(report->span);
  std::sort(answers.begin(), answers.end(),
            [](const Span& a, const Span& b) { return a.begin > b.begin; });
  std::string typed = got;
  for (const Span& answer : answers) typed.erase(answer.begin, answer.end - answer.begin);
  queued.insert(queued.end(), typed.begin(), typed.end());
  if (report) {
    if (!da1 && answersDa1) {
      answersDa1 = false;
      answerOverdue = true;
    }
    lastKnownCursor = report->position;
    realCursor = ScreenPosition{std::min(report->position.row, size.rows),
                                std::min(report->position.column, size.columns)};
    return report->position;
  }
  askCursor = false;
  if (!da1) answerOverdue = true;
  realCursor.reset();
  return lastKnownCursor;
}

void PosixTerminal::DropLateAnswer(std::string& got) {
  const std::optional<Span> da1 = FindDa1(got);
  if (!da1) return;
  std::size_t begin = da1->begin;
  // The position report, when there is one, comes right before the DA1 answer.
  const std::optional<PositionReport> report =
      FindLastPositionReport(std::string_view(got).substr(0, begin));
  if (report && report->span.end == begin) begin = report->span.begin;
  got.erase(begin, da1->end - begin);
  answerOverdue = false;
}

void PosixTerminal::AwaitOverdueAnswer() {
  if (!answerOverdue || inputFd < 0 || !raw) return;
  std::string got;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorAnswerWaitMs);
  while (Usable() && answerOverdue) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    ReadInto(got, static_cast<int>(left.count()) + 1);
    DropLateAnswer(got);
  }
  // An answer that has not come by now is not awaited again.
  answerOverdue = false;
  queued.insert(queued.end(), got.begin(), got.end());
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
  if (gone || released || inputFd < 0) {
    NoteTermination(SIGHUP);
    ThrowIfTerminationPending();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string got;
  while (got.empty()) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() < 0) return {Status::kTimedOut, 0};
      wait = static_cast<int>(left.count());
    }
    const bool waitGoesOn = ReadInto(got, wait);
    if (answerOverdue) DropLateAnswer(got);
    // A signal ended the wait: a termination ends the program, a stop stops
    // it here, and a break, a resize or the redraw after a stop are for the
    // caller to look at.
    ThrowIfTerminationPending();
    if (!waitGoesOn) {
      queued.insert(queued.end(), got.begin(), got.end());
      ActOnJobControl();
      return {Status::kTimedOut, 0};
    }
    if (got.empty() && timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) {
      return {Status::kTimedOut, 0};
    }
  }
  queued.insert(queued.end(), got.begin() + 1, got.end());
  return {Status::kByte, static_cast<std::uint8_t>(got.front())};
}

void PosixTerminal::Discard() {
  queued.clear();
  if (inputFd >= 0) tcflush(inputFd, TCIFLUSH);
}

std::uint8_t PosixTerminal::EraseCharacter() const {
  const cc_t erase = ownSettings.c_cc[VERASE];
  return erase == _POSIX_VDISABLE ? 127 : static_cast<std::uint8_t>(erase);
}

void PosixTerminal::GiveBackLooks() {
  AwaitOverdueAnswer();
  EmitPendingClear();
  ResetRegion();
  if (autowrapChanged) out += kAutowrapOn;
  if (attributeChanged) out += kAttributeReset;
  // Between HandOver and TakeBack the cursor is where the command left it.
  if (displayCursor && raw) MoveCursor(*displayCursor);
  if (cursorChanged || displayShape) {
    out += kShapeDefault;
    out += kCursorShow;
  }
  PopKeyFlags();
  WriteOut();
}

bool PosixTerminal::ActOnJobControl() {
  const bool stop = TakeStopRequest();
  const bool continuedAlone = TakeContinueNote() && !stop;
  if (!stop && !continuedAlone) return false;
  if (!Usable() || !raw) {
    if (stop) StopForJobControl();
    TakeContinueNote();
    return false;
  }
  const bool flagsWerePushed = keyFlagsPushed;
  const bool signalWasOn = inputSignalOn;
  if (stop) {
    GiveBackLooks();
    SetInputSignal(false);
    ApplySettings(ownSettings);
    raw = false;
    StopForJobControl();
    TakeContinueNote();
  }
  // Whatever ran meanwhile may have changed anything on the terminal: it is
  // set to a known state, and the screen is drawn anew over it.
  ApplyRawSettings();
  out += kRegionReset;
  out += kAutowrapOff;
  autowrapChanged = true;
  region.reset();
  realCursor.reset();
  realAttribute.reset();
  cursorVisible.reset();
  cursorLook.reset();
  if (flagsWerePushed) PushKeyFlags();
  SetInputSignal(signalWasOn);
  redrawOwed = true;
  return true;
}

void PosixTerminal::Release() {
  if (released) return;
  if (!gone) GiveBackLooks();
  SetInputSignal(false);
  ApplySettings(ownSettings);
  raw = false;
  released = true;
  if (ownsFd) close(fd);
}

}  // namespace kelvane
