#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// What the check needs from the host it runs on.
struct BoardCheckHost {
  // Bytes of a board file as the screen shows them (its code page 437 glyphs
  // in the terminal's character set).
  std::function<std::string(std::string_view bytes)> shown;
  // Whether a program name (the first word of a command line) names a program
  // the command interpreter would find: an executable file on PATH, or at that
  // path when the name has a slash.
  std::function<bool(const std::string& program)> foundOnPath;
  // The environment a run would hand its commands, which names the
  // interpreter that runs them.
  std::vector<std::string> environment;
};

}  // namespace kelvane
