#pragma once

#include "control/setup/SetupContext.h"

namespace kelvane {

// The screens of the board's parts, each in the colour editor's style: the
// values, what the check says of those that have problems, the menu, and a
// reply that picks a field to edit (EditField) or goes back with Q. Each
// returns to the main screen.

// The ten utilities, by their numbers, as the menu E lists them.
void UtilitiesPage(SetupContext& setup);
// The seven settings, each with what it does.
void SettingsPage(SetupContext& setup);
// The five colours as the colour editor's swatches, picked by its letters.
void ColorsPage(SetupContext& setup);

// The fields of a part that have problems, one row each: the field's label
// and the check's first sentence about it, in its colour; at most maxRows.
// Returns how many were shown.
std::size_t ProblemRows(SetupContext& setup, SetupLook& look, std::size_t first, std::size_t count,
                        int maxRows);

}  // namespace kelvane
