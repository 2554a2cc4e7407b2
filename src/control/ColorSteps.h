#pragma once

#include <cstdint>

#include "console/screen/TextScreen.h"
#include "control/EntryPoint.h"

namespace kelvane {

// The five read statements that fill a colour set from the colour file open on
// a channel, in the file's order (prompt, input, text, border, background).
// They are the steps firstStep to firstStep + 4 of the entry point.
void ReadColorSetSteps(ControlContext& context, EntryPoint entry, std::uint16_t firstStep,
                       int channel, ColorSet& target);

// Sets the foreground alone to a colour number rounded to an integer: error 6
// when it does not fit 16 bits, error 5 when the screen refuses it.
void SetForeground(TextScreen& screen, float colour);

}  // namespace kelvane
