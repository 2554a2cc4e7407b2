/*
 * Starts a program on a kernel virtual console, types to it and reads back the cells it shows.
 * Open hands out an object only once the lock, typing and the screen devices have been tried with
 * success. Start then resets the console, notes the font map and the character mode, and forks the
 * program. FontHas and AsRead answer from those notes, and Read uses the font map to turn raw
 * cells into characters, so they need a Start before them. WaitFor polls Read, and WaitForExit
 * reaps the child.
 */
#include "harness/LinuxConsole.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "harness/Cp437Glyphs.h"
#include "harness/VirtualScreen.h"
#include "harness/WholeFile.h"

namespace kelvane::testing {
namespace {

// What a cell that the font draws as its replacement glyph reads as.
constexpr char32_t kReplacement = U'\uFFFD';

// The console font's Unicode map, as the kernel has it; empty where it does not tell.
std::vector<std::pair<char32_t, std::uint16_t>> ReadFontMap(int fd) {
  // The entry count goes in as the room available and comes back as the number of entries filled
  // in. When the call fails, the empty result makes CharacterAt fall back to code page 437.
  std::vector<unipair> pairs(4096);
  unimapdesc map{static_cast<unsigned short>(pairs.size()), pairs.data()};
  std::vector<std::pair<char32_t, std::uint16_t>> font;
  if (ioctl(fd, GIO_UNIMAP, &map) != 0) return font;
  // vcsa names a glyph by one byte; this harness reads consoles of 256 glyphs.
  for (std::size_t entry = 0; entry < map.entry_ct; ++entry) {
    if (pairs[entry].fontpos <= 0xFF) font.emplace_back(pairs[entry].unicode, pairs[entry].fontpos);
  }
  return font;
}

// The character that a font position draws: the first the map gives it, or
// the position's code page 437 glyph where the kernel says nothing of its font.
char32_t CharacterAt(const std::vector<std::pair<char32_t, std::uint16_t>>& font,
                     std::uint16_t position) {
  // The narrowing loses nothing: ReadFontMap keeps positions up to 0xFF only, and Read passes a
  // single byte.
  if (font.empty()) return Cp437Glyph(static_cast<std::uint8_t>(position));
  const auto entry = std::find_if(font.begin(), font.end(),
                                  [&](const auto& pair) { return pair.second == position; });
  // Characters that share a glyph are told apart by map order alone, the first one winning. AsRead
  // goes through this same function, so it names the same character as Read.
  return entry == font.end() ? kReplacement : entry->first;
}

using Clock = std::chrono::steady_clock;

// The vcs devices of console N: vcsu is 7, 64 + N; vcsa 7, 128 + N.
constexpr unsigned kVcsMajor = 7;

// Cooked settings as a login shell has them, whatever the last user left.
void SaneSettings(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return;
  // The control flags stay as tcgetattr gave them; the input, output and local flags are replaced
  // whole, so no raw mode of an earlier program survives.
  settings.c_iflag = ICRNL | IXON | IUTF8 | BRKINT;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
  settings.c_cc[VINTR] = 3;
  settings.c_cc[VERASE] = 0x7F;
  // These two count once a program turns ICANON off: a read then waits for at least one byte, with
  // no timer.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &settings);
  // Keys typed but not yet read are dropped, or the next program would get them as its own.
  tcflush(fd, TCIFLUSH);
}

}  // namespace

// The row is 1-based and must lie within the screen, since At does not check it: on 80 columns,
// row 2 starts at cell index 80.
std::string ConsoleScreen::RowText(int row) const {
  std::u32string text;
  for (int column = 1; column <= columns; ++column) text += At(row, column).character;
  return EncodeUtf8(text);
}

// Each failure path releases what was acquired before it, the lock included, and gives its reason
// in whyNot.
std::unique_ptr<LinuxConsole> LinuxConsole::Open(int number, std::string& whyNot) {
  const std::string device = "/dev/tty" + std::to_string(number);
  struct stat found {};
  if (stat(device.c_str(), &found) != 0 || !S_ISCHR(found.st_mode)) {
    whyNot = "no virtual console " + device + " on this machine";
    return nullptr;
  }
  if (geteuid() != 0) {
    whyNot = "the Linux console tests need root (mknod, TIOCSTI)";
    return nullptr;
  }
  const int lockFd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  char keyboardType = 0;
  if (lockFd < 0 || ioctl(lockFd, KDGKBTYPE, &keyboardType) != 0) {
    whyNot = device + " is no usable virtual console: " + std::strerror(errno);
    if (lockFd >= 0) close(lockFd);
    return nullptr;
  }
  // Waits without a time limit until another holder is done. The lock belongs to lockFd's open
  // file, which is close-on-exec, so the started program does not keep it held.
  flock(lockFd, LOCK_EX);
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    whyNot = "cannot open " + device + ": " + std::strerror(errno);
    close(lockFd);
    return nullptr;
  }
  // Typing needs TIOCSTI, which a kernel may refuse (dev.tty.legacy_tiocsti
  // off and no CAP_SYS_ADMIN): tried once with a byte that is then dropped.
  const char probe = 0;
  if (ioctl(fd, TIOCSTI, &probe) != 0) {
    whyNot = "cannot type on " + device + " (TIOCSTI): " + std::strerror(errno);
    close(fd);
    close(lockFd);
    return nullptr;
  }
  tcflush(fd, TCIFLUSH);
  // mkdtemp writes the chosen name into this array, so it must be writable, and the result points
  // into it.
  char pattern[] = "/tmp/kelvane-console-XXXXXX";
  const char* made = mkdtemp(pattern);
  const std::filesystem::path nodes = made != nullptr ? made : "";
  const auto minor = static_cast<unsigned>(number);
  // The order matters, as the nodes can be made only in an existing directory. Console 2 gets
  // minors 130 (vcsa) and 66 (vcsu). The trial read wants at least the four header bytes: rows,
  // columns, cursor column and cursor row.
  if (made == nullptr ||
      mknod((nodes / "vcsa").c_str(), S_IFCHR | 0600, makedev(kVcsMajor, 128 + minor)) != 0 ||
      mknod((nodes / "vcsu").c_str(), S_IFCHR | 0600, makedev(kVcsMajor, 64 + minor)) != 0 ||
      ReadWholeFile(nodes / "vcsa").size() < 4) {
    whyNot = "cannot read the screen of " + device + " through vcsa/vcsu: " + std::strerror(errno);
    if (made != nullptr) std::filesystem::remove_all(nodes);
    close(fd);
    close(lockFd);
    return nullptr;
  }
  // The constructor is private, so make_unique cannot reach it. Both descriptors and the directory
  // now belong to the object.
  return std::unique_ptr<LinuxConsole>(new LinuxConsole(lockFd, fd, device, nodes));
}

LinuxConsole::LinuxConsole(int lockingFd, int consoleFd, std::string devicePath,
                           std::filesystem::path nodes)
    : lockFd(lockingFd),
      fd(consoleFd),
      device(std::move(devicePath)),
      nodeDirectory(std::move(nodes)) {}

LinuxConsole::~LinuxConsole() {
  // A positive pid means a child not yet reaped. Its setsid made it the leader of a group with its
  // own number; the second kill reaches it even if it had not got that far.
  if (pid > 0) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // The literal is split because \x1bc would be read as one hexadecimal escape.
  [[maybe_unused]] const ssize_t reset = write(fd,
                                               "\x1b"
                                               "c",
                                               2);
  SaneSettings(fd);
  std::error_code ignored;
  // The overload with an error code does not throw, which a destructor must not do.
  std::filesystem::remove_all(nodeDirectory, ignored);
  close(fd);
  close(lockFd);
}

// Returns right after the fork, without waiting for the program to run: a failed start shows only
// later, as exit status 126 or 127 from WaitForExit.
void LinuxConsole::Start(const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory,
                         const std::map<std::string, std::string>& environment,
                         ConsoleCharacters characters) {
  if (arguments.empty()) throw std::invalid_argument("no program to start");
  // A full reset: the screen blank, the cursor home, the modes and colours as
  // the console starts them, UTF-8 as the kernel's default.
  const std::string_view reset = characters == ConsoleCharacters::kUtf8 ? "\x1b"
                                                                          "c"
                                                                        : "\x1b"
                                                                          "c\x1b%@\x1b(U";
  if (write(fd, reset.data(), reset.size()) != static_cast<ssize_t>(reset.size()))
    throw std::runtime_error("cannot reset " + device);
  SaneSettings(fd);
  fontMap = ReadFontMap(fd);
  mode = characters;

  std::vector<std::string> envText;
  for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // Pointers are taken once envText is complete, since growing the vector could move the strings
  // they point to.
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string path = device;
  const std::string where = directory.string();

  pid = fork();
  if (pid < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  if (pid == 0) {
    // Only a session leader without a controlling terminal may take one, so setsid comes first.
    // The argument 1 of TIOCSCTTY takes the console even from another session, which needs root.
    setsid();
    const int tty = open(path.c_str(), O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 1) != 0) _exit(126);
    dup2(tty, 0);
    dup2(tty, 1);
    dup2(tty, 2);
    if (tty > 2) close(tty);
    // Ignored signals and the signal mask survive execve, so the test process's own would
    // otherwise reach the program.
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) signal(signalNumber, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(where.c_str()) != 0) _exit(126);
    // There is no PATH search, and a relative path is resolved after the chdir above.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

void LinuxConsole::Type(std::string_view bytes) {
  for (const char byte : bytes) {
    // The bytes pass through the terminal's line settings, so echo and Ctrl-C work as for real
    // keys. If one is refused, those before it have already been typed.
    if (ioctl(fd, TIOCSTI, &byte) != 0) {
      throw std::runtime_error("TIOCSTI on " + device + ": " + std::strerror(errno));
    }
  }
}

bool LinuxConsole::FontHas(char32_t character) const {
  // With no font map this is false for every character, which is why Read checks for an empty map
  // first.
  return std::any_of(fontMap.begin(), fontMap.end(),
                     [&](const auto& entry) { return entry.first == character; });
}

char32_t LinuxConsole::AsRead(char32_t character) const {
  if (mode == ConsoleCharacters::kUtf8) return character;
  const auto entry = std::find_if(fontMap.begin(), fontMap.end(),
                                  [&](const auto& pair) { return pair.first == character; });
  // If the map lists U+0041 and then U+0391 at position 65, asking for U+0391 in eight-bit mode
  // gives U+0041. A character not in the map comes back unchanged.
  return entry == fontMap.end() ? character : CharacterAt(fontMap, entry->second);
}

ConsoleScreen LinuxConsole::Read() const {
  const std::string attributes = ReadWholeFile(nodeDirectory / "vcsa");
  const std::string characters = ReadWholeFile(nodeDirectory / "vcsu");
  ConsoleScreen screen;
  // A result with zero rows means that the read failed; WaitFor skips it and tries again.
  if (attributes.size() < 4) return screen;
  screen.rows = static_cast<unsigned char>(attributes[0]);
  screen.columns = static_cast<unsigned char>(attributes[1]);
  screen.cursorColumn = static_cast<unsigned char>(attributes[2]) + 1;
  screen.cursorRow = static_cast<unsigned char>(attributes[3]) + 1;
  const auto count = static_cast<std::size_t>(screen.rows * screen.columns);
  // Outside UTF-8 mode vcsu has no data; the cells' font positions are all there is.
  const bool fontPositions = characters.empty();
  // The two devices are read one after the other and may disagree. An 80x25 screen has 2000 cells,
  // so vcsa must hold 4004 bytes and vcsu, which has no header, 8000.
  if (attributes.size() < 4 + 2 * count || (!fontPositions && characters.size() < 4 * count)) {
    screen.rows = 0;
    return screen;
  }
  for (std::size_t i = 0; i < count; ++i) {
    char32_t character = 0;
    if (fontPositions) {
      character = CharacterAt(fontMap, static_cast<std::uint8_t>(attributes[4 + 2 * i]));
    } else {
      std::uint32_t code = 0;
      // Copied bytewise because the buffer need not be aligned for a 32-bit read; the kernel
      // stores the codes in the machine's byte order.
      std::memcpy(&code, characters.data() + 4 * i, sizeof code);
      character = static_cast<char32_t>(code);
      if (!fontMap.empty() && !FontHas(character)) character = kReplacement;
    }
    screen.cells.push_back({character, static_cast<std::uint8_t>(attributes[4 + 2 * i + 1])});
  }
  return screen;
}

bool LinuxConsole::WaitFor(const std::function<bool(const ConsoleScreen&)>& condition,
                           std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const ConsoleScreen screen = Read();
    // The condition is tried before the deadline, so even a zero timeout gets one look.
    if (screen.rows > 0 && condition(screen)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::optional<int> LinuxConsole::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (pid > 0) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      // Once reaped, the number may go to another process; clearing it keeps the destructor from
      // killing that one. A later call returns nullopt.
      pid = -1;
      // Death by a signal is reported as a shell does it: SIGKILL, 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::string LinuxConsole::Describe() const {
  // This is a fresh read, so it may differ from the screen on which a wait gave up.
  const ConsoleScreen screen = Read();
  std::string text = device + " " + std::to_string(screen.columns) + "x" +
                     std::to_string(screen.rows) + ", cursor at " +
                     std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorColumn) +
                     ":\n";
  for (int row = 1; row <= screen.rows; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d|", row);
    text += number + screen.RowText(row) + "|\n";
  }
  return text;
}

}  // namespace kelvane::testing
