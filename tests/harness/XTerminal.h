#pragma once

// A real X terminal emulator (rxvt-unicode, st, Eterm, zutty) on a virtual X server (Xvfb) of
// its own, for what only the real terminal does: what it shows is read back as
// pixels (xwd). Where Xvfb, xwd or the terminal is missing, Start says why and
// the case says that it did not run.
//
//   std::string whyNot;
//   auto terminal = XTerminal::Start("urxvt", {"sh", "-c", "..."}, whyNot);
//   if (!terminal) GTEST_SKIP() << whyNot;
//   terminal->WaitFor([&](const Pixels& shown) { return shown.Count(IsBlue) > 0; });

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/PcColors.h"

namespace kelvane::testing {

// The X server's whole screen.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  int Count(const std::function<bool(Rgb)>& which) const;
};

class XTerminal {
 public:
  // Starts the X server, then the terminal (`urxvt`, `st`, `Eterm` or `zutty`) at 80 by 25
  // running `command`; nullptr with the reason where a program is missing or
  // the X server does not start.
  static std::unique_ptr<XTerminal> Start(const std::string& terminal,
                                          const std::vector<std::string>& command,
                                          std::string& whyNot);
  ~XTerminal();
  XTerminal(const XTerminal&) = delete;
  XTerminal& operator=(const XTerminal&) = delete;

  // The screen now; nullopt when it cannot be read.
  std::optional<Pixels> Screen() const;
  // Reads the screen until the condition holds or the deadline passes.
  bool WaitFor(const std::function<bool(const Pixels&)>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) const;

 private:
  XTerminal() = default;

  std::string display;
  pid_t server = -1;
  pid_t terminal = -1;
};

}  // namespace kelvane::testing
