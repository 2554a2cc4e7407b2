// Runs the real screen stack (PosixTerminal in raw mode under TextScreen) through
// a script of screen operations given as arguments, one operation per argument:
//
//   clear | newline | beep | flush
//   softkeys on|off
//   colors F B R        each a number or - for absent
//   print TEXT | line TEXT | putchar N
//                       TEXT takes \xNN for any byte and \\ for a backslash
//   glyph N             draws byte N as its glyph (the line editor's echo)
//   direct TEXT         writes TEXT as the system's own console output does
//   cursor normal|insert|hidden
//   command CMD         hands the cursor over, runs CMD with /bin/sh, takes it back
//   resize-wait         waits (10 s at most) for a terminal resize and takes it in
//   dump PATH           writes the model to PATH (atomically: PATH appears whole)
//   wait-key            waits for one key
//
// Then the screen is ended (EndScreen gives the terminal back) and the driver
// exits 0. A termination signal or the loss of the terminal ends it through the
// same close-down with 128 + the signal number; a refused operation (error 5)
// exits 2 after the close-down, naming the error on standard error.
//
// The dump holds "size COLUMNS ROWS", "position ROW COLUMN" (the print
// position), "softkeys 0|1", "attribute HH", then one line per row of
// space-separated cells, each the glyph byte and the attribute in hex (GGAA),
// or "-" for a cell the model does not know (the terminal's own content).

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/KelvaneError.h"
#include "common/Termination.h"
#include "console/posix/FdOutputStream.h"
#include "console/posix/signals/Signals.h"
#include "console/posix/terminal/PosixTerminal.h"
#include "console/screen/NullTerminal.h"
#include "console/screen/TextScreen.h"

namespace kelvane {
namespace {

constexpr int kResizeWaitMs = 10000;

std::string Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      bytes += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::optional<std::int16_t> ColourArgument(const std::string& word) {
  if (word == "-") return std::nullopt;
  return static_cast<std::int16_t>(std::stoi(word));
}

void Dump(const TextScreen& screen, const std::string& path) {
  std::ostringstream text;
  char hex[8];
  text << "size " << screen.Columns() << " " << screen.Rows() << "\n";
  text << "position " << screen.PrintPosition().row << " " << screen.PrintPosition().column << "\n";
  text << "softkeys " << (screen.SoftKeysShown() ? 1 : 0) << "\n";
  std::snprintf(hex, sizeof hex, "%02X", screen.Attribute());
  text << "attribute " << hex << "\n";
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int column = 1; column <= screen.Columns(); ++column) {
      const Cell cell = screen.CellAt({row, column});
      std::snprintf(hex, sizeof hex, "%02X%02X", cell.glyph, cell.attribute);
      text << (column > 1 ? " " : "") << (screen.CellKnown({row, column}) ? hex : "-");
    }
    text << "\n";
  }
  const std::string partial = path + ".partial";
  std::ofstream(partial, std::ios::binary) << text.str();
  std::rename(partial.c_str(), path.c_str());
}

// Waits until the screen has taken in a resize; false when none came in time.
bool WaitForResize(TextScreen& screen) {
  const int columns = screen.Columns();
  const int rows = screen.Rows();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kResizeWaitMs);
  for (;;) {
    ThrowIfTerminationPending();
    screen.ApplyResize();
    if (screen.Columns() != columns || screen.Rows() != rows) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wake{SignalWakeFd(), POLLIN, 0};
    if (poll(&wake, 1, static_cast<int>(left.count())) > 0) DrainSignalWakeFd();
  }
}

void WaitForKey(TextScreen& screen, PosixTerminal* terminal) {
  screen.Flush();
  if (terminal == nullptr) return;
  while (terminal->Next(-1).status != InputBytes::Status::kByte) screen.ApplyResize();
}

void Run(TextScreen& screen, PosixTerminal* terminal, const std::string& command) {
  std::istringstream words(command);
  std::string verb;
  words >> verb;
  const std::string rest = command.size() > verb.size() ? command.substr(verb.size() + 1) : "";
  if (verb == "clear") {
    screen.ClearScreen();
  } else if (verb == "newline") {
    screen.NewLine();
  } else if (verb == "beep") {
    screen.Beep();
  } else if (verb == "flush") {
    screen.Flush();
  } else if (verb == "softkeys") {
    screen.SetSoftKeyLine(rest == "on");
  } else if (verb == "colors") {
    std::string f, b, r;
    words >> f >> b >> r;
    screen.SetColors(ColourArgument(f), ColourArgument(b), ColourArgument(r));
  } else if (verb == "print") {
    screen.PrintText(Unescape(rest));
  } else if (verb == "line") {
    screen.PrintLine(Unescape(rest));
  } else if (verb == "putchar") {
    screen.PutChar(static_cast<std::uint8_t>(std::stoi(rest)));
  } else if (verb == "glyph") {
    screen.PutGlyph(static_cast<std::uint8_t>(std::stoi(rest)));
  } else if (verb == "direct") {
    screen.WriteDirect(Unescape(rest));
  } else if (verb == "cursor") {
    screen.ShowCursor(rest == "normal"   ? CursorShape::kNormal
                      : rest == "insert" ? CursorShape::kInsert
                                         : CursorShape::kHidden);
  } else if (verb == "command") {
    screen.HandOverCursor();
    if (std::system(rest.c_str()) != 0) throw std::runtime_error("the command failed: " + rest);
    screen.TakeBackCursor();
  } else if (verb == "resize-wait") {
    if (!WaitForResize(screen)) throw std::runtime_error("no resize came");
  } else if (verb == "dump") {
    screen.Flush();
    Dump(screen, rest);
  } else if (verb == "wait-key") {
    WaitForKey(screen, terminal);
  } else {
    throw std::invalid_argument("unknown operation: " + command);
  }
}

int Main(int argc, char** argv) {
  InstallSignalHandlers();
  std::unique_ptr<PosixTerminal> posix = PosixTerminal::Open();
  NullTerminal none;
  Terminal& terminal = posix ? static_cast<Terminal&>(*posix) : none;
  if (posix) posix->EnterRawMode();
  FdOutputStream standardOutput(1);
  TextScreen screen(terminal, standardOutput,
                    posix && posix->IsStandardOutput() && posix->RunsSequences());
  int status = 0;
  try {
    screen.StartScreen();
    for (int i = 1; i < argc; ++i) Run(screen, posix.get(), argv[i]);
  } catch (const TerminationRequested& termination) {
    status = 128 + termination.signalNumber;
  } catch (const KelvaneError& error) {
    std::fprintf(stderr, "screen_driver: error %d\n", static_cast<int>(error.Key()));
    status = 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "screen_driver: %s\n", error.what());
    status = 3;
  }
  screen.EndScreen();
  return status;
}

}  // namespace
}  // namespace kelvane

int main(int argc, char** argv) { return kelvane::Main(argc, argv); }
