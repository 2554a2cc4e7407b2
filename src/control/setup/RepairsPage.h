#pragma once

#include "control/setup/SetupContext.h"

namespace kelvane {

// The sure repairs of what the check found when the board was read
// (BoardDraft::Repairs), each shown with what it does; one is made only when
// the sysop picks it and then says yes to it once more. A repair reads the
// board again, so none is made while changes are not written.
void RepairsPage(SetupContext& setup);

}  // namespace kelvane
