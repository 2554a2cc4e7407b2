#include "control/ColorSteps.h"

#include <optional>

#include "datafiles/NumberText.h"

namespace kelvane {

void SetScreenColors(TextScreen& screen, const ColorSet& colors) {
  // Rounded one after the other, so the first colour that does not fit is the
  // one that stops the program.
  const std::int16_t foreground = RoundToInteger(colors.text);
  const std::int16_t background = RoundToInteger(colors.background);
  const std::int16_t border = RoundToInteger(colors.border);
  screen.SetColors(foreground, background, border);
}

void SetForeground(TextScreen& screen, float colour) {
  screen.SetColors(RoundToInteger(colour), std::nullopt, std::nullopt);
}

}  // namespace kelvane
