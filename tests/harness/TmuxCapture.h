#pragma once

#include <string_view>
#include <vector>

#include "harness/VirtualScreen.h"

namespace kelvane::testing {

// The cells of a tmux pane from what `capture-pane -p -e -N` prints: one line
// per row, text with SGR sequences that carry on from cell to cell and from
// row to row. Colours are read as VirtualScreen reads them: SGR 30-37/90-97
// and 40-47/100-107 in the PC colours, 24-bit colours as sent, the terminal's
// default colours as #D0D0D0 on #101010 with the default flags set. Rows are
// padded with default blanks to `columns`, and missing rows added, to `rows`.
std::vector<std::vector<ScreenCell>> ParseTmuxCapture(std::string_view capture, int columns,
                                                      int rows);

}  // namespace kelvane::testing
