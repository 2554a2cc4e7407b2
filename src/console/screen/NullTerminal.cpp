/*
 * Gives the screen model fixed answers and drops all drawing, so the model keeps its cells and
 * print position as usual; nothing is remembered between calls.
 */
#include "console/screen/NullTerminal.h"

namespace kelvane {

ScreenSize NullTerminal::Size() { return ScreenSize{80, 25}; }

std::optional<TerminalChange> NullTerminal::TakeChange() { return std::nullopt; }

// Without a position, StartScreen begins at row 1, column 1, so no scroll is due at first use.
std::optional<ScreenPosition> NullTerminal::QueryCursor() { return std::nullopt; }

void NullTerminal::SetTextWindow(int, int) {}

void NullTerminal::WriteCells(ScreenPosition, std::span<const Cell>) {}

void NullTerminal::ClearRows(int, int, std::uint8_t) {}

void NullTerminal::ScrollUp(int, int, std::uint8_t) {}

void NullTerminal::SetCursor(ScreenPosition, CursorShape) {}

void NullTerminal::Bell() {}

void NullTerminal::StateColorsAnew() {}

void NullTerminal::Flush() {}

void NullTerminal::HandOver() {}

// Without a position, TakeBackCursor keeps the print position from before the command.
std::optional<ScreenPosition> NullTerminal::TakeBack() { return std::nullopt; }

void NullTerminal::Release(std::optional<int>) {}

}  // namespace kelvane
