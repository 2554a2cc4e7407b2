#pragma once

#include "console/screen/Terminal.h"

namespace kelvane {

// The display when the program has no terminal at all: 80 by 25, knows no
// cursor position, and draws nothing. The screen model still runs on it.
class NullTerminal final : public Terminal {
 public:
  ScreenSize Size() override;
  std::optional<TerminalChange> TakeChange() override;
  std::optional<ScreenPosition> QueryCursor() override;
  void SetTextWindow(int top, int bottom) override;
  void WriteCells(ScreenPosition at, std::span<const Cell> cells) override;
  void ClearRows(int top, int bottom, std::uint8_t attribute) override;
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override;
  void SetCursor(ScreenPosition at, CursorShape shape) override;
  void Bell() override;
  void StateColorsAnew() override;
  void Flush() override;
  void HandOver() override;
  std::optional<ScreenPosition> TakeBack() override;
  void Release(std::optional<int> blankRow) override;
};

}  // namespace kelvane
