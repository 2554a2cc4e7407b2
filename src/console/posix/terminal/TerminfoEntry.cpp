#include "console/posix/terminal/TerminfoEntry.h"

#include <algorithm>

// The terminfo library's header defines macros named after every capability
// (columns, lines, ...): it comes last, and nothing here uses those names.
#include <term.h>

namespace kelvane {
namespace {

// Longer names are no terminal type; ncurses takes no more either.
constexpr std::size_t kLongestName = 128;

// A name that can only be looked up as an entry's name, not taken for a path.
bool PlainEntryName(const std::string& name) {
  return !name.empty() && name.size() <= kLongestName && name.front() != '.' &&
         std::none_of(name.begin(), name.end(), [](char c) {
           return c == '/' || c == '\\' || static_cast<unsigned char>(c) <= ' ';
         });
}

}  // namespace

std::optional<bool> TerminfoBackColorErase(const std::string& terminalType) {
  if (!PlainEntryName(terminalType)) return std::nullopt;
  int status = 0;
  // With a place for the status, a missing entry is reported there, not on
  // the terminal; the descriptor is only looked at, never written.
  if (setupterm(terminalType.c_str(), 1, &status) != 0 || status != 1) return std::nullopt;
  char capability[] = "bce";
  const int flag = tigetflag(capability);
  del_curterm(cur_term);
  if (flag < 0) return std::nullopt;
  return flag == 1;
}

bool ErasesInBackground(const std::string& terminalType, std::optional<bool> entrySaysBce,
                        bool insideTmux) {
  if (insideTmux || terminalType.starts_with("tmux") || terminalType == "xterm-kitty") return true;
  return entrySaysBce.value_or(true);
}

}  // namespace kelvane
