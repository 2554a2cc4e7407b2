#include "control/ColorSteps.h"

#include <optional>

#include "control/ReadStatement.h"
#include "datafiles/NumberText.h"

namespace kelvane {

void ReadColorSetSteps(ControlContext& context, EntryPoint entry, std::uint16_t firstStep,
                       int channel, ColorSet& target) {
  float* const fields[] = {&target.prompt, &target.input, &target.text, &target.border,
                           &target.background};
  std::uint16_t step = firstStep;
  for (float* field : fields) {
    BeginStep(entry, step++);
    ReadNumberStatement(context.files, channel, *field);
  }
}

void SetForeground(TextScreen& screen, float colour) {
  screen.SetColors(RoundToInteger(colour), std::nullopt, std::nullopt);
}

}  // namespace kelvane
