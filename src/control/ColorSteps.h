#pragma once

#include <cstdint>

#include "console/screen/TextScreen.h"
#include "control/EntryPoint.h"

namespace kelvane {

// Sets the screen colours from a colour set: the text colour as the
// foreground, the background and the border (kScreenColors), each rounded to
// an integer.
void SetScreenColors(TextScreen& screen, const ColorSet& colors);

// Sets the foreground alone to a colour number rounded to an integer: error 6
// when it does not fit 16 bits, error 5 when the screen refuses it.
void SetForeground(TextScreen& screen, float colour);

}  // namespace kelvane
