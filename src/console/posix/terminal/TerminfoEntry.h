#pragma once

#include <optional>
#include <string>

namespace kelvane {

// What the terminfo database, read through the system's terminfo library,
// says of a terminal type (TERM): whether its terminals fill erased cells with
// the current background colour (bce). nullopt where no type is named, the
// name is no plain entry name, or the database has no entry for it.
std::optional<bool> TerminfoBackColorErase(const std::string& terminalType);

// Whether the terminal erases in the background colour set: as its terminfo
// entry says, where there is one; else, with no TERM or one the database does
// not know, as most terminals do. Two terminals erase so though their entries
// leave bce out, for what scrolling brings in: tmux (tmux and its variants,
// and any TERM with `insideTmux`) and kitty (xterm-kitty). Both also wrap
// lines anew on a resize, taking written blanks for text, so painting would
// wrap into rows of its own. The entry decides only this,
// never how many colours are used: vt100, which many serial lines say, lists
// none.
bool ErasesInBackground(const std::string& terminalType, std::optional<bool> entrySaysBce,
                        bool insideTmux);

}  // namespace kelvane
