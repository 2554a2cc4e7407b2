#include "control/ColorSteps.h"

#include <array>
#include <optional>

#include "control/BoardColors.h"
#include "datafiles/NumberText.h"

namespace kelvane {

void SetScreenColors(TextScreen& screen, const ColorSet& colors) {
  // Rounded one after the other, so the first colour that does not fit is the
  // one that stops the program.
  std::array<std::int16_t, kScreenColors.size()> rounded{};
  for (std::size_t index = 0; index < kScreenColors.size(); ++index) {
    rounded[index] = RoundToInteger(colors.*kColorFields[kScreenColors[index]].value);
  }
  screen.SetColors(rounded[0], rounded[1], rounded[2]);
}

void SetForeground(TextScreen& screen, float colour) {
  screen.SetColors(RoundToInteger(colour), std::nullopt, std::nullopt);
}

}  // namespace kelvane
