#pragma once

// A program on a virtual console of the Linux kernel: the kernel's own console
// driver, not an emulator. The program is started as the leader of a new
// session with the console as its controlling terminal (as a getty would),
// keys go in as if typed (TIOCSTI), and the screen is read back from the
// console's memory through its vcsa and vcsu devices, made with mknod in a
// directory of the harness's own.
//
//   std::string whyNot;
//   auto console = LinuxConsole::Open(2, whyNot);
//   if (!console) GTEST_SKIP() << whyNot;
//   console->Start({KELVANE_BINARY}, boardPath, environment);
//   ASSERT_TRUE(console->WaitFor([&](const ConsoleScreen& s) { ... }));
//   console->Type("Q\r");
//   auto status = console->WaitForExit();
//
// Open takes an exclusive lock on the console, so tests that run at the same
// time take their turns. Each Start resets the console (RIS) and gives it sane
// settings first. Running as root is needed (mknod, TIOCSTI on a terminal that
// is not the caller's, opening the console).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testing {

struct ConsoleCell {
  char32_t character = U' ';
  // The console's attribute byte, which is the PC's: foreground in bits 0-3
  // (bit 3 the intensity), background in bits 4-6, blink in bit 7.
  std::uint8_t attribute = 0;
};

struct ConsoleScreen {
  int rows = 0;
  int columns = 0;
  // 1-based.
  int cursorRow = 1;
  int cursorColumn = 1;
  std::vector<ConsoleCell> cells;

  const ConsoleCell& At(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
  // The row as UTF-8.
  std::string RowText(int row) const;
};

// How the console takes the bytes it is written: UTF-8, as the kernel starts
// it, or eight bits straight to its font (UTF-8 off, `ESC % @`, and the font's
// own order as the map, `ESC ( U`). In eight-bit mode the console keeps no
// Unicode of its cells: Read gives each cell's font position as the character
// that the loaded font's Unicode map gives that position.
//
// Read shows what the font draws: a cell whose character the font has no
// glyph for, which the console draws as the font's replacement glyph, reads
// as U+FFFD, whichever font is loaded (the kernel's own, console-data's
// default8x16 and console-setup's Uni2 fonts differ in that).
enum class ConsoleCharacters { kUtf8, kEightBitCodePage437 };

class LinuxConsole {
 public:
  // Console /dev/tty<number>; nullptr with the reason in whyNot when there is
  // no virtual console here or it cannot be used.
  static std::unique_ptr<LinuxConsole> Open(int number, std::string& whyNot);
  ~LinuxConsole();
  LinuxConsole(const LinuxConsole&) = delete;
  LinuxConsole& operator=(const LinuxConsole&) = delete;

  void Start(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
             const std::map<std::string, std::string>& environment,
             ConsoleCharacters characters = ConsoleCharacters::kUtf8);
  // Puts bytes into the console's input as if typed.
  void Type(std::string_view bytes);
  ConsoleScreen Read() const;
  // Whether the console's font, as it was at the last Start, has a glyph for a character.
  bool FontHas(char32_t character) const;
  // How Read gives a cell that shows a character the font has: the character
  // itself in UTF-8 mode; in eight-bit mode the first character that the
  // font maps to the same glyph (a font may draw two characters alike).
  char32_t AsRead(char32_t character) const;
  bool WaitFor(const std::function<bool(const ConsoleScreen&)>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // The exit status, or nullopt when the program still runs at the deadline.
  std::optional<int> WaitForExit(
      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // The screen as text, for failure messages.
  std::string Describe() const;

 private:
  LinuxConsole(int lockingFd, int consoleFd, std::string devicePath, std::filesystem::path nodes);

  // Holds the lock. The console is used through a descriptor opened once the lock
  // is held: the end of an earlier session on the console hangs up every
  // descriptor opened before it.
  int lockFd;
  int fd;
  std::string device;
  std::filesystem::path nodeDirectory;
  pid_t pid = -1;
  // The font's Unicode map: each character and the position of its glyph.
  std::vector<std::pair<char32_t, std::uint16_t>> fontMap;
  ConsoleCharacters mode = ConsoleCharacters::kUtf8;
};

}  // namespace kelvane::testing
