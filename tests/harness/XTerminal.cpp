/*
 * Runs a terminal program on a private Xvfb server and reads the screen back as pixels. Start
 * launches the server, learns its display number through a pipe, then launches the terminal there.
 * Screen runs xwd for each picture and decodes its dump, and WaitFor repeats that until a
 * condition holds. Server and terminal are process groups owned by the XTerminal object, whose
 * destructor ends both.
 */
#include "harness/XTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "harness/WholeFile.h"

extern char** environ;

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t from = 0;
  while (from <= directories.size()) {
    // The last directory has no colon, so the end of the string stands in for it. With
    // "/usr/bin:/bin" the cuts fall at 8 and 13, then from becomes 14 and the loop ends.
    const std::size_t colon = std::min(directories.find(':', from), directories.size());
    const std::string candidate = directories.substr(from, colon - from) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    from = colon + 1;
  }
  return false;
}

// Starts a program with the test's environment and `extra` set; its standard
// output goes to `outputFd` (-1: /dev/null), standard input is /dev/null.
pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& extra,
            int outputFd, int keepFd = -1) {
  std::vector<std::string> environment(extra);
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  const pid_t child = fork();
  // The parent leaves here with the child's id, or -1 when fork failed, which StopGroup ignores.
  if (child != 0) return child;
  // A group of its own, numbered like the child, lets StopGroup reach whatever the program starts
  // in it as well.
  setpgid(0, 0);
  // putenv keeps the pointer instead of copying, so these strings must live until execvp.
  for (std::size_t i = 0; i < extra.size(); ++i) putenv(environment[i].data());
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(outputFd >= 0 ? outputFd : null, 1);
  dup2(null, 2);
  // Drops inherited descriptors below 256, among them pipe ends that would otherwise keep a reader
  // from seeing the end. keepFd survives for a program that is told its number.
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != keepFd) close(fd);
  }
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied from
  // the test process; Screen sees the 127 as a failed xwd.
  _exit(127);
}

void StopGroup(pid_t& leader) {
  // A leader of 0 would signal the test's own group, and -1 would turn into process 1.
  if (leader <= 0) return;
  kill(-leader, SIGTERM);
  // Allows about a second (50 times 20 ms) for a clean end before SIGKILL. Either way the child is
  // reaped and the id set to -1, so a second call does nothing.
  for (int tries = 0; tries < 50; ++tries) {
    if (waitpid(leader, nullptr, WNOHANG) == leader) {
      leader = -1;
      return;
    }
    std::this_thread::sleep_for(20ms);
  }
  kill(-leader, SIGKILL);
  waitpid(leader, nullptr, 0);
  leader = -1;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // The cast keeps bytes from 0x80 up from being sign-extended over the higher bits. Callers
    // make sure that four bytes exist at the offset.
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

// Counts the zero bits below the mask: 0xFF0000 gives 16. An empty mask gives 0 instead of looping
// forever.
int ShiftOf(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// An X window dump (XWD, as xwd writes it) of a 24-bit TrueColor screen.
std::optional<Pixels> ParseWindowDump(const std::string& dump) {
  // Covers the fixed header; the last field read below ends at byte 80.
  if (dump.size() < 100) return std::nullopt;
  const std::uint32_t headerSize = BigEndian32(dump, 0);
  const std::uint32_t width = BigEndian32(dump, 16);
  const std::uint32_t height = BigEndian32(dump, 20);
  const std::uint32_t byteOrder = BigEndian32(dump, 28);
  const std::uint32_t bitsPerPixel = BigEndian32(dump, 44);
  const std::uint32_t bytesPerLine = BigEndian32(dump, 48);
  const std::uint32_t masks[3] = {BigEndian32(dump, 56), BigEndian32(dump, 60),
                                  BigEndian32(dump, 64)};
  const std::uint32_t colours = BigEndian32(dump, 76);
  // Pixels follow the header, whose size includes the window name, and the colour map with 12
  // bytes an entry.
  const std::size_t data = headerSize + static_cast<std::size_t>(colours) * 12;
  if (bitsPerPixel != 32 || dump.size() < data + std::size_t{height} * bytesPerLine) {
    return std::nullopt;
  }
  Pixels shown;
  shown.width = static_cast<int>(width);
  shown.height = static_cast<int>(height);
  shown.pixels.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows are stepped by bytesPerLine, since a row may be padded beyond width * 4.
      const std::size_t at = data + std::size_t{y} * bytesPerLine + std::size_t{x} * 4;
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < 4; ++i) {
        // Byte order 0 means least significant first, so the bytes are taken from the end: 11 22
        // 33 00 reads as 0x00332211, and a red mask of 0xFF0000 picks 0x33.
        const auto byte = static_cast<std::uint8_t>(dump[at + (byteOrder == 0 ? 3 - i : i)]);
        value = (value << 8) | byte;
      }
      const auto channel = [&](int which) {
        return static_cast<std::uint8_t>((value & masks[which]) >> ShiftOf(masks[which]));
      };
      shown.pixels.push_back({channel(0), channel(1), channel(2)});
    }
  }
  return shown;
}

// How each terminal is told its size in cells.
std::string GeometryOption(const std::string& terminal) {
  return terminal == "st" || terminal == "Eterm" ? "-g" : "-geometry";
}

}  // namespace

int Pixels::Count(const std::function<bool(Rgb)>& which) const {
  int count = 0;
  for (const Rgb& pixel : pixels) count += which(pixel) ? 1 : 0;
  return count;
}

std::unique_ptr<XTerminal> XTerminal::Start(const std::string& terminal,
                                            const std::vector<std::string>& command,
                                            std::string& whyNot) {
  for (const std::string& program : {std::string("Xvfb"), std::string("xwd"), terminal}) {
    if (!OnPath(program)) {
      whyNot = program + " is not installed";
      return nullptr;
    }
  }
  // The constructor is private, which rules out make_unique. From here on an early return destroys
  // the object and so stops the server.
  std::unique_ptr<XTerminal> started(new XTerminal);
  // The server says which display it took once it is ready.
  int ready[2];
  if (pipe(ready) != 0) {
    whyNot = std::string("pipe: ") + std::strerror(errno);
    return nullptr;
  }
  // Given no display number, Xvfb picks a free one and writes it to the descriptor with a newline,
  // so servers running side by side don't collide.
  started->server = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                           "640x400x24", "-nolisten", "tcp"},
                          {}, -1, ready[1]);
  // With the parent's write end closed, a server that dies ends the read below instead of leaving
  // it to time out.
  close(ready[1]);
  std::string number;
  pollfd readable{ready[0], POLLIN, 0};
  // The 10 seconds apply to each byte, not to the whole number.
  while (number.find('\n') == std::string::npos && poll(&readable, 1, 10000) > 0) {
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) break;
    number += byte;
  }
  close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    whyNot = "Xvfb did not start";
    return nullptr;
  }
  started->display = ":" + number.substr(0, number.find('\n'));
  std::vector<std::string> line = {terminal, GeometryOption(terminal), "80x25", "-e"};
  line.insert(line.end(), command.begin(), command.end());
  // Returns without waiting for a window, and a terminal that fails to start goes unnoticed here;
  // callers find out through WaitFor.
  started->terminal = Spawn(line, {"DISPLAY=" + started->display}, -1);
  return started;
}

XTerminal::~XTerminal() {
  // The terminal goes first, while its display still exists.
  StopGroup(terminal);
  StopGroup(server);
}

std::optional<Pixels> XTerminal::Screen() const {
  int output[2];
  if (pipe(output) != 0) return std::nullopt;
  pid_t dumper = Spawn({"xwd", "-root", "-silent", "-display", display}, {}, output[1]);
  // ReadToEnd sees the end only once every write end is closed, this one included.
  close(output[1]);
  // Read before waitpid: a 640x400 dump at 4 bytes a pixel is over 1,000,000 bytes, more than a
  // pipe usually holds, so xwd would block on writing while the test waited for it.
  const std::string dump = ReadToEnd(output[0]);
  close(output[0]);
  int status = 0;
  waitpid(dumper, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return ParseWindowDump(dump);
}

bool XTerminal::WaitFor(const std::function<bool(const Pixels&)>& condition,
                        std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Looks at least once, even with a zero timeout. A failed read counts as not yet, and the
  // deadline is checked only between looks, so the call may overrun it.
  do {
    const std::optional<Pixels> shown = Screen();
    if (shown && condition(*shown)) return true;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace kelvane::testing
