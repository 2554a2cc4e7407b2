#pragma once

#include <string>

#include "harness/VirtualScreen.h"

namespace kelvane::screenshots {

// The emulated screen as an SVG picture: every cell in its exact colours, on a
// grid of 8 by 16 pixel cells (the PC's text mode), the characters in a
// monospace font stretched to the grid. The block elements that code page 437
// draws as solid shapes (full, half and shaded blocks) are drawn as
// rectangles, so they fill their cells whatever the font; blinking cells
// blink; a visible cursor is drawn in its shape. Cells in the terminal's own
// default colours show as the PC's light grey on black.
std::string ScreenSvg(const testing::VirtualScreen& screen, const std::string& title);

}  // namespace kelvane::screenshots
